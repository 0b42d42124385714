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
