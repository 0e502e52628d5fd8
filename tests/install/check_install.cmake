cmake_minimum_required(VERSION 3.25)

# Installs the components `program` and `desktop` into folders of its own and checks what
# they leave behind. Needs BUILD_DIR (a built tree) and WORK_DIR (scratch, wiped first).

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

function(install_component component prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component}
                            --prefix "${prefix}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fail("installing ${component} into ${prefix} failed: ${output}")
    endif()
endfunction()

# Every file below a folder with its SHA-256, one per line, sorted.
function(fingerprint folder out)
    file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
    list(SORT files)
    set(lines "")
    foreach(file ${files})
        if(IS_DIRECTORY ${folder}/${file})
            string(APPEND lines "${file}/\n")
        else()
            file(SHA256 ${folder}/${file} hash)
            string(APPEND lines "${file} ${hash}\n")
        endif()
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(folder ${WORK_DIR}/program)

# A program folder in use: a list file in code page 932 with CR LF, memos among them one
# named like the program, an empty memo, and a folder inside the memo folder.
file(MAKE_DIRECTORY ${folder}/memo/sub)
string(ASCII 130 160 130 162 13 10 97 98 99 13 10 list_bytes)
file(WRITE ${folder}/list "${list_bytes}")
file(WRITE ${folder}/memo/pennroy "{\\rtf1\\ansi\\ansicpg932 a memo named like the program\\par\r\n}")
file(WRITE ${folder}/memo/abc "")
file(WRITE ${folder}/memo/sub/kept "kept")
fingerprint(${folder} before)

foreach(round first second)
    install_component(program ${folder})
    if(NOT EXISTS ${folder}/pennroy OR IS_DIRECTORY ${folder}/pennroy)
        fail("the ${round} install left no program in the folder")
    endif()
    fingerprint(${folder} after)
    # Only the executable is new; everything else is byte for byte what it was.
    string(REGEX REPLACE "(^|\n)pennroy [0-9a-f]+\n" "\\1" others "${after}")
    if(NOT others STREQUAL before)
        fail("the ${round} install changed the program folder:\nbefore:\n${before}after:\n${after}")
    endif()
endforeach()

# Into an empty folder the program comes alone: no memo folder, no list file.
install_component(program ${WORK_DIR}/empty)
fingerprint(${WORK_DIR}/empty fresh)
string(REGEX REPLACE " [0-9a-f]+\n" "\n" fresh "${fresh}")
if(NOT fresh STREQUAL "pennroy\n")
    fail("an install into an empty folder left more than the program:\n${fresh}")
endif()

# The menu entry names the program in the prefix it was installed into, and its icon.
set(desktop "${WORK_DIR}/desktop prefix")
install_component(desktop "${desktop}")
if(NOT EXISTS "${desktop}/share/icons/hicolor/scalable/apps/pennroy.svg")
    fail("the icon was not installed")
endif()
file(STRINGS "${desktop}/share/applications/pennroy.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${desktop}/pennroy\"")
    fail("the menu entry starts '${exec}', not the installed program")
endif()
file(READ "${desktop}/share/applications/pennroy.desktop" entry)
foreach(line "Name=Pennroy" "Icon=pennroy" "Categories=Utility\\;TextEditor\\;")
    string(REPLACE "\\;" ";" line "${line}")
    string(FIND "${entry}" "\n${line}\n" found)
    if(found EQUAL -1)
        fail("the menu entry lacks ${line}")
    endif()
endforeach()
