# The project version, set once by project(VERSION) in the top CMakeLists.txt,
# handed to the code as a generated header: #include "quillon_version.h" gives
# quillon::Version. Every program prints it for --version, and the package
# name carries it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/quillon_version.h @ONLY)
add_library(quillon_version INTERFACE)
add_library(Quillon::version ALIAS quillon_version)
target_include_directories(quillon_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
