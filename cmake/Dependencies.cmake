# External libraries, all from Debian packages (scripts/install-deps).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)

if(ZEPLOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZEPLOR_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
