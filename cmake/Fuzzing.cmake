# Fuzz build (-DTABULON_FUZZ=ON, clang only): every library is compiled with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage
# instrumentation; the targets of fuzz/ link libFuzzer's driver.
# scripts/fuzz.sh configures such a build in build-fuzz and runs the targets.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TABULON_FUZZ needs clang and libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
add_subdirectory(fuzz)
