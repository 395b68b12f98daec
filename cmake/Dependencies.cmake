# Every third-party library, found once for the whole tree (see shared notes on how each is found).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(Protobuf REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(benchmark CONFIG QUIET)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The cluster: PostgreSQL storage and NATS between processes.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
# Its CMake file names a static library the package does not ship.
pkg_check_modules(LIBNATS REQUIRED IMPORTED_TARGET libnats)

# Asio ships no CMake or pkg-config file.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(rb_asio INTERFACE)
target_include_directories(rb_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(rb_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(rb_asio INTERFACE Threads::Threads)

# The front-end is optional so that a machine without SDL still builds and tests the rest.
find_package(SDL2 CONFIG QUIET)
find_package(SDL2_ttf CONFIG QUIET)
find_package(SDL2_mixer CONFIG QUIET)
# Its version file is broken: no version argument.
find_package(SDL2_image CONFIG QUIET)
# The front-end asks it at run time which installed font covers Chinese.
find_package(Fontconfig QUIET)
