# The page: ringboard.html with its .js, .wasm and .data (the assets and a Chinese font, packed), in one folder that
# the development server's web door serves.
set(RB_WEB_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH "Chinese font packed with the page")
if(NOT EXISTS "${RB_WEB_FONT}")
    message(FATAL_ERROR "The page packs ${RB_WEB_FONT} (fonts-wqy-microhei): scripts/install-deps installs it")
endif()

add_executable(ringboard WebMain.cpp)
target_link_libraries(ringboard PRIVATE rb_app)
set_target_properties(ringboard PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/page")
set(RB_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}")
target_link_options(ringboard PRIVATE
    -fexceptions
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sFETCH=1
    -lwebsocket.js
    -lidbfs.js
    -sMINIFY_HTML=0
    # SDL's browser audio calls them from its own JavaScript (a file: CMake and ninja would eat the '$').
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${RB_WEB_DIR}/library-functions.json"
    "SHELL:--shell-file ${RB_WEB_DIR}/shell.html"
    "SHELL:--pre-js ${RB_WEB_DIR}/pre.js"
    # Each language's MainFont.ttf is a link to the system's Chinese font: packed once, linked again by pre.js.
    "SHELL:--exclude-file *MainFont.ttf"
    "SHELL:--preload-file ${RB_ASSET_ROOT}@/Assets"
    "SHELL:--preload-file ${RB_WEB_FONT}@/fonts/wqy-microhei.ttc")
set_property(TARGET ringboard APPEND PROPERTY LINK_DEPENDS "${RB_WEB_DIR}/shell.html" "${RB_WEB_DIR}/pre.js"
                                                         "${RB_WEB_DIR}/library-functions.json")
add_dependencies(ringboard rb_lua_archive)
