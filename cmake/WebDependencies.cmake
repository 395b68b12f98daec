# The browser build's libraries: built by scripts/build-web-deps from Debian's sources into RB_WEB_PREFIX, under the
# same target names as the desktop's, so the areas' CMakeLists.txt link them unchanged. protoc is the host's.
set(RB_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Libraries built for the browser")
if(NOT EXISTS "${RB_WEB_PREFIX}/lib/libprotobuf.a")
    message(FATAL_ERROR "No browser libraries in ${RB_WEB_PREFIX}: scripts/build-web-deps builds them (make web runs it)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${RB_WEB_PREFIX}")

function(rb_web_library target file)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${RB_WEB_PREFIX}/lib/${file}"
                                               INTERFACE_INCLUDE_DIRECTORIES "${RB_WEB_PREFIX}/include")
    if(ARGN)
        set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${ARGN})
    endif()
endfunction()

# One thread in the page: the channel and the web request take the browser's own callbacks instead.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
rb_web_library(ZLIB::ZLIB libz.a)
rb_web_library(rb_web_md libmd.a)
rb_web_library(fmt::fmt libfmt.a)
rb_web_library(pugixml::pugixml libpugixml.a)
rb_web_library(PkgConfig::LUA liblua5.4.a)
rb_web_library(PkgConfig::LIBZIP libzip.a ZLIB::ZLIB)
rb_web_library(rb_web_freetype libfreetype.a)
rb_web_library(SDL2::SDL2 libSDL2.a)
rb_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 rb_web_freetype)
rb_web_library(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2)
rb_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${RB_WEB_PREFIX}/include/SDL2")

# Header-only: the host's headers, linked one by one into the prefix by the script.
foreach(target nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RB_WEB_PREFIX}/include")
endforeach()
add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RB_WEB_PREFIX}/include"
                                                INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL"
                                                INTERFACE_LINK_LIBRARIES fmt::fmt)

add_library(rb_asio INTERFACE)
target_include_directories(rb_asio SYSTEM INTERFACE "${RB_WEB_PREFIX}/include")
target_compile_definitions(rb_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)

# The schema's code comes from the host's protoc, the same 3.21 as the library built for the page; the library's
# own CMake package brings protobuf_generate and protobuf::libprotobuf.
find_program(RB_HOST_PROTOC protoc PATHS /usr/bin NO_DEFAULT_PATH REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_executable(protobuf::protoc IMPORTED GLOBAL)
set_target_properties(protobuf::protoc PROPERTIES IMPORTED_LOCATION "${RB_HOST_PROTOC}")
find_package(protobuf CONFIG REQUIRED PATHS "${RB_WEB_PREFIX}/lib/cmake/protobuf" NO_DEFAULT_PATH)
