# Packs Lua modules into a zip archive whose entries are named by module path: SOURCE/ui/main.lua is the entry
# "ui.main", the name `require` asks the client's loader for.
# Inputs: SOURCE (folder), MODULES (paths relative to SOURCE), STAGING (scratch folder), OUTPUT (archive file).
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING})
set(entries)
foreach(module IN LISTS MODULES)
    string(REGEX REPLACE "\\.lua$" "" entry "${module}")
    string(REPLACE "/" "." entry "${entry}")
    configure_file(${SOURCE}/${module} ${STAGING}/${entry} COPYONLY)
    list(APPEND entries ${entry})
endforeach()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip ${entries}
                WORKING_DIRECTORY ${STAGING} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Packing ${OUTPUT} failed: ${result}")
endif()
