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

option(QUILLON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUILLON_SANITIZE)
  target_compile_options(quillon_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillon_options INTERFACE -fsanitize=address,undefined)
endif()
