#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 60) in a
# build of its own, build-fuzz, made with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer. The seed inputs of fuzz/corpus/<target> are
# copied to build-fuzz/corpus/<target>, which keeps what the runs find; a
# crashing input is written to build-fuzz/artifacts/<target>/.
# Needs the packages clang and libclang-rt-dev (Debian 12: clang-14,
# libclang-rt-14-dev). Extra arguments go to every fuzzer, e.g. -jobs=2.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$here/build-fuzz"
targets=(fuzz_commatext fuzz_picture fuzz_expression fuzz_design fuzz_sheet fuzz_numbertext fuzz_search)

command -v clang++ >/dev/null || { echo "clang++ est introuvable : installez clang et libclang-rt-dev." >&2; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      "${launcher[@]}" -DTABULON_FUZZ=ON -DTABULON_BUILD_TESTS=OFF -DTABULON_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt keeps some allocations until the process ends: leaks are not faults here.
export ASAN_OPTIONS=detect_leaks=0
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$here/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
  log="$build/$t.log"
  echo "== $t: $seconds s"
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
       -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$corpus" >"$log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::new_units_added" "$log" || true
  else
    status=1
    echo "$t a trouvé une faute : voir $log et $artifacts" >&2
    grep -E "ERROR|runtime error|SUMMARY" "$log" | head -5 >&2 || true
  fi
done
exit $status
