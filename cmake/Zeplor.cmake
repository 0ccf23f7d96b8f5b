# Helpers shared by every subsystem's CMakeLists.

set(ZEPLOR_WARNINGS -Wall -Wextra)

# zeplor_add_library(NAME LAYER n [DIR folder] [LINKS lib...] [SYSTEM_LINKS lib...])
# A static library built from every source below src/<DIR> (default: NAME).
# LAYER is its row in the table of docs/architecture.md; LINKS are
# subsystems of lower layers; SYSTEM_LINKS are external libraries.
# scripts/check-layers holds the layers and links to the table.
function(zeplor_add_library NAME)
  cmake_parse_arguments(ARG "" "DIR;LAYER" "LINKS;SYSTEM_LINKS;EXCLUDE" ${ARGN})
  if(NOT ARG_LAYER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "zeplor_add_library(${NAME}): LAYER n is missing")
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR "${NAME}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(${NAME} PRIVATE ${ZEPLOR_WARNINGS})
  target_link_libraries(${NAME} PUBLIC ${ARG_LINKS} ${ARG_SYSTEM_LINKS})
  set_target_properties(${NAME} PROPERTIES ZEPLOR_LAYER ${ARG_LAYER})
endfunction()

# zeplor_add_test(NAME [DIR folder] [GL] LINKS lib... [PROPERTIES prop value...]
#                  [INCLUDE regex...] [EXCLUDE regex...])
# One GoogleTest program per subsystem from every test source below test/<DIR>;
# each test case is registered with CTest on its own.  INCLUDE keeps only the
# sources matching one of the patterns, EXCLUDE drops matching ones.
# GL: the tests need an X display and an OpenGL ES context.  Each runs through
# cmake/RunWithXvfb.sh (a private Xvfb server, or the one named by
# ZEPLOR_TEST_DISPLAY), which also sets SDL's dummy audio, SDL's X11 video,
# Mesa's software renderer and turns leak detection off (Mesa's driver is
# unloaded before the leak check, so its leaks cannot be suppressed by name);
# they get the label "xvfb".
function(zeplor_add_test NAME)
  cmake_parse_arguments(ARG "GL" "DIR" "LINKS;PROPERTIES;ENVIRONMENT;INCLUDE;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${NAME}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/test/${ARG_DIR}/*.cpp")
  if(ARG_INCLUDE)
    set(kept "")
    foreach(source IN LISTS sources)
      foreach(pattern IN LISTS ARG_INCLUDE)
        if(source MATCHES "${pattern}")
          list(APPEND kept "${source}")
          break()
        endif()
      endforeach()
    endforeach()
    set(sources ${kept})
  endif()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(target ${NAME}Tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/test" "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(${target} PRIVATE ${ZEPLOR_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    ZEPLOR_SHARED_DATA_DIR="${ZEPLOR_SHARED_DATA_DIR}"
    ZEPLOR_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/test")
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} TestPrivateHome GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties ${ARG_PROPERTIES})
  if(ARG_GL)
    # the wrapper sets the environment: gtest_discover_tests() passes only
    # the first entry of a list-valued ENVIRONMENT on
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/cmake/RunWithXvfb.sh")
    list(APPEND properties LABELS xvfb)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=UTC;${ARG_ENVIRONMENT}" TIMEOUT 120 ${properties})
endfunction()

# zeplor_add_benchmark(NAME SOURCES... LINKS lib...)
function(zeplor_add_benchmark NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_compile_options(${NAME} PRIVATE ${ZEPLOR_WARNINGS})
  target_link_libraries(${NAME} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  # absolute: the compiler cache may make __FILE__ relative
  target_compile_definitions(${NAME} PRIVATE
    ZEPLOR_SHARED_DATA_DIR="${ZEPLOR_SHARED_DATA_DIR}")
  set_property(GLOBAL APPEND PROPERTY ZEPLOR_BENCHMARKS ${NAME})
endfunction()
