# Compiler settings of the project's own targets, carried by an interface
# target that each of them links rather than by global flags, so that nothing
# compiled from outside the project (GoogleTest's sources, a consumer of the
# installed programs) gets them.
add_library(quillon_options INTERFACE)
add_library(Quillon::options ALIAS quillon_options)

# Warnings are errors only where the compiler is known: CI turns this on; an
# ordinary build with another compiler version warns and goes on.
option(QUILLON_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)

target_compile_options(quillon_options INTERFACE -Wall -Wextra)
if(QUILLON_WERROR)
  target_compile_options(quillon_options INTERFACE -Werror)
endif()

# The numbers are binding: no fused multiply-add, no value-changing
# optimisation anywhere, whatever the warning settings.
target_compile_options(quillon_options INTERFACE
  -ffp-contract=off
  -fno-fast-math)

# GCC 12 reports -Wrestrict on std::string concatenation where no overlap is
# possible (GCC bug 105329, optimised builds only); it is noise, and with
# warnings as errors it would stop ordinary code from building.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quillon_options INTERFACE -Wno-restrict)
endif()

option(QUILLON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUILLON_SANITIZE)
  target_compile_options(quillon_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillon_options INTERFACE -fsanitize=address,undefined)
endif()
