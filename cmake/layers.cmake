# The program's layers, one static library each, linked only to the layers below it:
#
#   qvz_app -> qvz_fields -> qvz_console -> qvz_pc <- qvz_scripted_host
#                                            qvz_pc <- qvz_terminal <- qvz_terminal_host
#
# Every file includes headers by their path from the repository root ("pc/machine.h"). A
# layer may include its own headers and those of the layers it is linked to (or, where it
# names them, only those of their headers it SEES), nothing else:
# each target gets a private include directory, searched before the root, in which every
# other header of the program is a stub that stops the build with an #error naming the
# offending include. So an include that runs upward, or sideways between the two hosts,
# fails to compile.
#
# Used by the top-level project and by the fuzz project (fuzz/), which builds the same
# libraries with its own instrumentation. Before including this file set QVZ_ROOT (the
# repository root) and QVZ_WARNINGS (compile options for the program's own code).

set(QVZ_LAYER_GUARDS ${CMAKE_BINARY_DIR}/layer_guards)
file(REMOVE_RECURSE ${QVZ_LAYER_GUARDS})

# Every header of the program, as paths from the root.
file(GLOB QVZ_ALL_HEADERS CONFIGURE_DEPENDS RELATIVE ${QVZ_ROOT}
     ${QVZ_ROOT}/app/*.h ${QVZ_ROOT}/fields/*.h ${QVZ_ROOT}/console/*.h ${QVZ_ROOT}/pc/*.h
     ${QVZ_ROOT}/host/*.h ${QVZ_ROOT}/program/*.h)

# The headers `target` may include: its own and, recursively, those of its layers, or only
# the ones it sees of them.
function(qvz_allowed_headers target out)
    get_target_property(own ${target} QVZ_OWN_HEADERS)
    get_target_property(below ${target} QVZ_LAYERS_BELOW)
    get_target_property(sees ${target} QVZ_SEES)
    set(allowed ${own})
    if(sees)
        list(APPEND allowed ${sees})
    elseif(below)
        foreach(layer ${below})
            qvz_allowed_headers(${layer} more)
            list(APPEND allowed ${more})
        endforeach()
    endif()
    list(REMOVE_DUPLICATES allowed)
    set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Gives `target` its guard directory: a stub for every header it may not include.
function(qvz_guard_includes target)
    qvz_allowed_headers(${target} allowed)
    set(dir ${QVZ_LAYER_GUARDS}/${target})
    foreach(header ${QVZ_ALL_HEADERS})
        if(NOT header IN_LIST allowed)
            file(WRITE ${dir}/${header}
                 "#error \"${target} may not include ${header}: a layer includes only its own headers and those of the layers below it (cmake/layers.cmake)\"\n")
        endif()
    endforeach()
    # A layer without system calls: the headers of the system's calls stop its build too.
    get_target_property(pure ${target} QVZ_NO_SYSTEM_CALLS)
    if(pure)
        foreach(header ${QVZ_SYSTEM_CALL_HEADERS})
            file(WRITE ${dir}/${header}
                 "#error \"${target} makes no system calls: <${header}> belongs in the shell around it (cmake/layers.cmake)\"\n")
        endforeach()
    endif()
    file(MAKE_DIRECTORY ${dir})
    target_include_directories(${target} BEFORE PRIVATE ${dir})
endfunction()

# The headers of the operating system's own calls (descriptors, terminals, signals, processes).
# (Not those that the C and C++ libraries' own headers include, such as sys/types.h.)
set(QVZ_SYSTEM_CALL_HEADERS unistd.h poll.h fcntl.h termios.h pty.h langinfo.h sys/ioctl.h
    sys/wait.h)

# qvz_layer(NAME SOURCES <globs> HEADERS <globs> [BELOW <layers>] [SEES <headers>]
#           [EXCLUDE <regexes>] [EXCEPT <files>] [NO_SYSTEM_CALLS])
# A static library of the sources, owning the headers, linked to the layers below; with
# SEES it may include only those headers of theirs; sources matching an EXCLUDE regex and
# the EXCEPT files (sources and headers) are left out; with NO_SYSTEM_CALLS it may include
# none of the system's call headers.
function(qvz_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_SYSTEM_CALLS" "" "SOURCES;HEADERS;BELOW;SEES;EXCLUDE;EXCEPT")
    set(source_globs ${arg_SOURCES})
    list(TRANSFORM source_globs PREPEND ${QVZ_ROOT}/)
    file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
    foreach(pattern ${arg_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    set(header_globs ${arg_HEADERS})
    list(TRANSFORM header_globs PREPEND ${QVZ_ROOT}/)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${QVZ_ROOT} ${header_globs})
    foreach(file ${arg_EXCEPT})
        list(REMOVE_ITEM sources ${QVZ_ROOT}/${file})
        list(REMOVE_ITEM headers ${file})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${QVZ_ROOT})
    target_compile_options(${name} PRIVATE ${QVZ_WARNINGS})
    if(arg_BELOW)
        target_link_libraries(${name} PUBLIC ${arg_BELOW})
    endif()
    set_target_properties(${name} PROPERTIES QVZ_OWN_HEADERS "${headers}"
                                             QVZ_LAYERS_BELOW "${arg_BELOW}"
                                             QVZ_SEES "${arg_SEES}"
                                             QVZ_NO_SYSTEM_CALLS "${arg_NO_SYSTEM_CALLS}")
    qvz_guard_includes(${name})
endfunction()

# Its file write is the one part that differs between POSIX systems and Windows.
if(WIN32)
  qvz_layer(qvz_pc SOURCES pc/*.cpp HEADERS pc/*.h EXCLUDE "/pc/dos_file\\.cpp$")
else()
  qvz_layer(qvz_pc SOURCES pc/*.cpp HEADERS pc/*.h EXCLUDE "/pc/[^/]*_windows\\.cpp$")
endif()
qvz_layer(qvz_console SOURCES console/*.cpp HEADERS console/*.h BELOW qvz_pc)
qvz_layer(qvz_fields SOURCES fields/*.cpp HEADERS fields/*.h BELOW qvz_console)
qvz_layer(qvz_app SOURCES app/*.cpp HEADERS app/*.h BELOW qvz_fields)
# The two hosts sit beside each other on the PC and know nothing of each other. They see the
# PC only through its host interface and its picture, besides its character set, its
# keyboard layout and, for the way out of a signal, its file writer (a save cut short is
# removed); host/host.h takes the interface's names into the host namespace.
set(QVZ_PC_SURFACE pc/host.h pc/picture.h pc/cp437.h pc/keyboard_layout.h pc/dos_file.h)
qvz_layer(qvz_scripted_host SOURCES host/scripted_*.cpp HEADERS host/scripted_*.h host/host.h
          BELOW qvz_pc SEES ${QVZ_PC_SURFACE})
# What a typed character becomes in a field (the fold table) and what the Windows console's
# input records mean: pure, so built (and tested) everywhere, and shared by both real hosts.
qvz_layer(qvz_text_fold SOURCES host/terminal_fold.cpp HEADERS host/terminal_fold.h)
qvz_layer(qvz_windows_keys SOURCES host/windows_keys.cpp HEADERS host/windows_keys.h
          BELOW qvz_pc qvz_text_fold SEES ${QVZ_PC_SURFACE} host/terminal_fold.h)
if(WIN32)
  # The Windows console host (instead of the terminal host), with the terminal host's pure
  # presenter and its tables; it also sees the Windows file writer's hold for its way out.
  qvz_layer(qvz_windows_host
            SOURCES host/windows_console_host.cpp host/terminal_presenter.cpp
                    host/terminal_colour.cpp
            HEADERS host/windows_console_host.h host/host.h host/terminal_presenter.h
                    host/terminal_caps.h host/terminal_colour.h
            BELOW qvz_windows_keys qvz_pc
            SEES ${QVZ_PC_SURFACE} pc/dos_file_windows.h host/windows_keys.h host/terminal_fold.h)
  target_link_libraries(qvz_windows_host PUBLIC winmm)
else()
# The terminal host is a pure part, the rules of waiting, presenting and input, which also
# runs on a virtual terminal (tests, benchmarks), and the shell of system calls around it:
# raw mode and its restoration, signals, poll, read and write, the terminal's description.
set(QVZ_TERMINAL_SHELL host/terminal_host.cpp host/terminal_host.h host/terminal_restore.cpp
    host/terminal_restore.h host/terminal_caps.cpp host/terminal_terminfo.cpp)
qvz_layer(qvz_terminal SOURCES host/terminal_*.cpp HEADERS host/terminal_*.h host/host.h
          EXCEPT ${QVZ_TERMINAL_SHELL} host/terminal_fold.cpp host/terminal_fold.h
          BELOW qvz_pc qvz_text_fold SEES ${QVZ_PC_SURFACE} host/terminal_fold.h NO_SYSTEM_CALLS)
qvz_layer(qvz_terminal_host SOURCES ${QVZ_TERMINAL_SHELL} HEADERS ${QVZ_TERMINAL_SHELL}
          BELOW qvz_terminal)

# The terminal host reads the terminal's terminfo entry through the ncurses terminfo library
# (libtinfo) when it is there; without it the host goes by its rules on TERM alone.
option(QVZ_TERMINFO "Read the terminal's capabilities from terminfo (ncurses' libtinfo)" ON)
if(QVZ_TERMINFO)
  find_path(QVZ_TERMINFO_INCLUDE_DIR term.h PATH_SUFFIXES ncursesw ncurses)
  find_library(QVZ_TERMINFO_LIBRARY NAMES tinfo tinfow ncursesw ncurses curses)
endif()
if(QVZ_TERMINFO AND QVZ_TERMINFO_INCLUDE_DIR AND QVZ_TERMINFO_LIBRARY)
  target_include_directories(qvz_terminal_host SYSTEM PRIVATE ${QVZ_TERMINFO_INCLUDE_DIR})
  target_link_libraries(qvz_terminal_host PUBLIC ${QVZ_TERMINFO_LIBRARY})
  target_compile_definitions(qvz_terminal_host PRIVATE QVZ_HAVE_TERMINFO=1)
else()
  if(QVZ_TERMINFO)
    message(STATUS "The ncurses terminfo library was not found (Debian: apt-get install libncurses-dev): capabilities come from TERM alone")
  endif()
  target_compile_definitions(qvz_terminal_host PRIVATE QVZ_HAVE_TERMINFO=0)
endif()
endif()

# qvz_layer_probe(<target> <header> FAILS|BUILDS)
# A test that compiles one include of `header` as `target` compiles its own files, and
# passes when the build stops on that include's guard (FAILS) or succeeds (BUILDS).
function(qvz_layer_probe target header expect)
    string(MAKE_C_IDENTIFIER "${target}_${header}" id)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${id}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    add_library(probe_${id} OBJECT EXCLUDE_FROM_ALL ${source})
    target_include_directories(probe_${id} PRIVATE
                               $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    set(test layering.${target}.${header})
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${id})
    # The probes build in the one build tree, so one at a time.
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK qvz_build_tree LABELS layering)
    if(expect STREQUAL "FAILS")
        string(REPLACE "." "\\." pattern
               "${target} (may not include ${header}|makes no system calls: <${header}>)")
        set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}")
    endif()
endfunction()

# qvz_layer_header_check(<target>)
# A test that compiles each of the target's own headers alone, as the target compiles its
# files: every header is whole by itself, and its includes meet its own layer's guard, even
# where only files of a higher layer include it.
function(qvz_layer_header_check target)
    get_target_property(headers ${target} QVZ_OWN_HEADERS)
    list(FILTER headers INCLUDE REGEX "\\.h$")
    if(NOT headers)
        return()
    endif()
    set(sources)
    foreach(header ${headers})
        string(MAKE_C_IDENTIFIER "${header}" id)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/layer_headers/${target}/${id}.cpp)
        file(WRITE ${source} "#include \"${header}\"\n")
        list(APPEND sources ${source})
    endforeach()
    add_library(headers_${target} OBJECT EXCLUDE_FROM_ALL ${sources})
    target_include_directories(headers_${target} PRIVATE
                               $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_options(headers_${target} PRIVATE ${QVZ_WARNINGS})
    set(test layering.${target}.headers)
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target headers_${target} -j 4)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK qvz_build_tree LABELS layering)
endfunction()
