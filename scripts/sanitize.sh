#!/usr/bin/env bash
# Builds the whole program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan (gcc), then runs every test as
# scripts/test.sh does; any undefined behaviour stops the test that meets it.
# Leak detection is off by default, so that memory Qt keeps until the process
# ends is never taken for a fault: ASAN_OPTIONS=detect_leaks=1 turns it on.
# Extra arguments go to CTest, e.g. scripts/sanitize.sh -R tst_report.
# It takes a long time: run it niced on a shared machine (nice -n 10 ...).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-asan"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
      >/dev/null
ninja -C "$build"
"$here/scripts/pg-start.sh"
export TABULON_PG_HOST=127.0.0.1 TABULON_PG_PORT=${TABULON_PG_PORT:-55432} TABULON_PG_REQUIRED=1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd "$build"
ctest --output-on-failure --timeout 1200 "$@"
