# External libraries, all from Debian packages (scripts/install-deps).
# Each is exposed as an imported target that subsystems list in SYSTEM_LINKS.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)                                    # fmt::fmt
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS json)     # Boost::headers Boost::json

pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)         # PkgConfig::ZLIB
pkg_check_modules(ZZIP REQUIRED IMPORTED_TARGET zziplib)      # PkgConfig::ZZIP
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)         # PkgConfig::SDL2
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2 egl)   # PkgConfig::GLES
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2) # PkgConfig::FREETYPE
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)        # PkgConfig::PNG
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)      # PkgConfig::JPEG
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)    # PkgConfig::TIFF
pkg_check_modules(PROJ REQUIRED IMPORTED_TARGET proj)         # PkgConfig::PROJ
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)    # PkgConfig::SQLITE
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)      # PkgConfig::CURL
pkg_check_modules(CARES REQUIRED IMPORTED_TARGET libcares)    # PkgConfig::CARES
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)        # PkgConfig::LUA
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)     # PkgConfig::NETCDF
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)   # PkgConfig::OPENSSL

# libgeotiff ships no pkg-config file on Debian 12.
find_path(GEOTIFF_INCLUDE_DIR geotiff.h PATH_SUFFIXES geotiff REQUIRED)
find_library(GEOTIFF_LIBRARY geotiff REQUIRED)
add_library(Zeplor::GeoTIFF INTERFACE IMPORTED)
target_include_directories(Zeplor::GeoTIFF SYSTEM INTERFACE "${GEOTIFF_INCLUDE_DIR}")
target_link_libraries(Zeplor::GeoTIFF INTERFACE "${GEOTIFF_LIBRARY}" PkgConfig::TIFF PkgConfig::PROJ)

if(ZEPLOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZEPLOR_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
