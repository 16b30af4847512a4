# Compiler settings of the project's own targets, as an interface target that
# each of them links privately; nothing here is global.

add_library(settle_build_flags INTERFACE)
target_compile_features(settle_build_flags INTERFACE cxx_std_20)
target_compile_options(settle_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion
  # GCC 12 at -O3 reports a false -Wrestrict in std::string's operator+.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  $<$<BOOL:${SETTLE_WERROR}>:-Werror>)
if(SETTLE_SANITIZE)
  target_compile_options(settle_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(settle_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(SETTLE_FUZZERS)
  target_compile_options(settle_build_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_link_options(settle_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# The arithmetic of the computation: fused multiply-adds and reassociation
# change last bits, and the three- and five-decimal truncations turn last bits
# into visible digits. Linked by every target that compiles the computation.
add_library(settle_exact_arithmetic INTERFACE)
target_compile_options(settle_exact_arithmetic INTERFACE -ffp-contract=off -fno-fast-math)

set(CMAKE_CXX_EXTENSIONS OFF)
