# Compiler and linker settings shared by every target of the project.

# Linker: mold, else lld, else the default.
include(CheckCXXSourceCompiles)
foreach(ld mold lld)
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${ld}")
  check_cxx_source_compiles("int main() { return 0; }" MIRT_HAVE_LD_${ld})
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(MIRT_HAVE_LD_${ld})
    add_link_options("-fuse-ld=${ld}")
    break()
  endif()
endforeach()

# Floats stay as written: no contraction into FMA, no fast-math, no -march=native.
add_compile_options(-ffp-contract=off)

if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Debug info with enough optimisation for the tests to run quickly.
  add_compile_options(-Og)
endif()

if(MIRT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# Precompiled standard library headers: every C++ source of a project target
# starts from one compiled image of them instead of parsing them again. Only
# headers from outside the project belong here, so that editing the project's
# own headers never rebuilds the image. MIRT_PCH=OFF builds without it (which
# also shows a missing #include of a standard header).
option(MIRT_PCH "Precompile the common standard library headers" ON)
set(MIRT_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <cstring>
  <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <string> <string_view> <system_error> <thread> <type_traits> <utility> <variant> <vector>)
if(MIRT_PCH AND CMAKE_HOST_UNIX AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  # ccache caches compilations that use a precompiled header only with these.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Targets of one kind share one image: the first target of the kind compiles
# it, the later ones reuse it. Kinds differ in flags (libraries are
# position-independent code, executables not) or in headers.
#   mirt_precompile(target KIND kind [HEADERS extra ...])
function(mirt_precompile target)
  cmake_parse_arguments(P "" "KIND" "HEADERS" ${ARGN})
  if(NOT MIRT_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY MIRT_PCH_OWNER_${P_KIND})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set_property(GLOBAL PROPERTY MIRT_PCH_OWNER_${P_KIND} ${target})
  foreach(header IN LISTS MIRT_PCH_HEADERS P_HEADERS)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()

# Warnings for the project's own targets.
function(mirt_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wdouble-promotion -Wfloat-conversion>)
endfunction()

# Adds a GoogleTest executable and registers each of its tests with CTest.
#   mirt_test(NAME name SOURCES ... LIBS ... [LABELS ...] [PROPERTIES ...] [LAUNCHER ...])
# LAUNCHER is a command that runs the executable, both to list and to run its tests.
function(mirt_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES;LAUNCHER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  mirt_warnings(${T_NAME})
  mirt_precompile(${T_NAME} KIND tests HEADERS <gtest/gtest.h>)
  if(T_LAUNCHER)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${T_LAUNCHER}")
  endif()
  set(props "")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  list(APPEND props ${T_PROPERTIES})
  if(props)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
