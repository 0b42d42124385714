# Each library takes every source below its folder except tests/ and bench/;
# the tests/*_test.cpp of a folder form one test executable, and each
# bench/<name>_bench.cpp one benchmark executable (built, never timed by CI).

function(mirt_library name)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench|fuzz)/")
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    # A library whose first sources are still to come.
    set(srcs "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(CONFIGURE OUTPUT "${srcs}" CONTENT "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  mirt_warnings(${name})
  mirt_precompile(${name} KIND libraries)
endfunction()

# One test executable for every *_test.cpp of a folder; CTest still runs and
# reports each test case on its own.
#   mirt_tests(NAME core_tests LIBS ... [DIR tests] [LABELS ...] [PROPERTIES ...] [LAUNCHER ...])
function(mirt_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS;LABELS;PROPERTIES;LAUNCHER" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR tests)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*_test.cpp")
  mirt_test(NAME ${T_NAME} SOURCES ${tests} LIBS ${T_LIBS}
            LABELS ${T_LABELS} PROPERTIES ${T_PROPERTIES} LAUNCHER ${T_LAUNCHER})
endfunction()

function(mirt_benches)
  cmake_parse_arguments(B "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*_bench.cpp")
  foreach(src IN LISTS benches)
    get_filename_component(stem "${src}" NAME_WE)
    add_executable(${B_PREFIX}_${stem} "${src}")
    target_link_libraries(${B_PREFIX}_${stem} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
    mirt_warnings(${B_PREFIX}_${stem})
    add_dependencies(mirt_benchmarks ${B_PREFIX}_${stem})
  endforeach()
endfunction()
