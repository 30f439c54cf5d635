# Compiler settings shared by every target of the project, carried by an
# interface target rather than global flags.
add_library(quillon_options INTERFACE)
add_library(Quillon::options ALIAS quillon_options)

target_compile_options(quillon_options INTERFACE
  -Wall -Wextra -Werror
  # The numbers are binding: no fused multiply-add, no value-changing
  # optimisation anywhere.
  -ffp-contract=off
  -fno-fast-math)

# GCC 12 reports -Wrestrict on std::string concatenation where no overlap is
# possible (GCC bug 105329, optimised builds only); with warnings as errors
# that would stop ordinary code from building.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quillon_options INTERFACE -Wno-restrict)
endif()

option(QUILLON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUILLON_SANITIZE)
  target_compile_options(quillon_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillon_options INTERFACE -fsanitize=address,undefined)
endif()
