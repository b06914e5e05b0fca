# The libraries form a ladder: each names the folders it is built from and the libraries below it
# that it may use. A source file's layer is decided here and nowhere else; the layer check at build
# time reads the same records.

set_property(GLOBAL PROPERTY VARNEL_LIBRARIES "")

# Sources of the given folders (with their subfolders), less the excluded subfolders.
function(varnel_collect out)
    cmake_parse_arguments(arg "" "" "FOLDERS;EXCLUDE_FOLDERS" ${ARGN})
    set(all)
    foreach(dir IN LISTS arg_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.inc
            ${CMAKE_SOURCE_DIR}/${dir}/*.def)
        list(APPEND all ${found})
    endforeach()
    foreach(dir IN LISTS arg_EXCLUDE_FOLDERS)
        list(FILTER all EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
    endforeach()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# varnel_library(name SOURCES ... USES <varnel libraries below> LINKS <other libraries> PCH <header>
#                [WIDGETS] [ROOMS <folder> ...])
# A library without sources yet is left out, and so are the uses of it.
# ROOMS cuts one library into folders (relative to src, with their subfolders) that stand on each
# other, lowest first: a file may include the files of its own room and of the rooms before it. Every
# file of such a library lies in one of its rooms.
function(varnel_library name)
    cmake_parse_arguments(arg "WIDGETS" "PCH" "SOURCES;USES;LINKS;ROOMS" ${ARGN})
    set(uses)
    set(allowed ${name})
    foreach(lib IN LISTS arg_USES)
        if(TARGET ${lib})
            list(APPEND uses ${lib})
            get_property(below GLOBAL PROPERTY VARNEL_ALLOWED_${lib})
            list(APPEND allowed ${below})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set(cpp ${arg_SOURCES})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
        return()
    endif()
    set(sources ${arg_SOURCES})
    if(CMAKE_UNITY_BUILD AND VARNEL_UNITY_ORDER STREQUAL "shuffled")
        set(keyed)
        foreach(file IN LISTS sources)
            # Relative, so every clone gets the same order wherever it lies.
            file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
            string(MD5 key "${rel}")
            list(APPEND keyed "${key}|${file}")
        endforeach()
        list(SORT keyed)
        list(TRANSFORM keyed REPLACE "^[^|]*\\|" "")
        set(sources ${keyed})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${uses} ${arg_LINKS})
    if(VARNEL_SHARED_PCH)
        varnel_use_shared_pch(${name} LINKS ${arg_LINKS})
    elseif(arg_PCH)
        target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${arg_PCH})
    endif()
    set_property(GLOBAL PROPERTY VARNEL_ALLOWED_${name} ${allowed})
    set_property(GLOBAL PROPERTY VARNEL_SOURCES_${name} ${arg_SOURCES})
    set_property(GLOBAL PROPERTY VARNEL_WIDGETS_${name} ${arg_WIDGETS})
    set_property(GLOBAL PROPERTY VARNEL_ROOMS_${name} ${arg_ROOMS})
    set_property(GLOBAL APPEND PROPERTY VARNEL_LIBRARIES ${name})
endfunction()

# Writes the records the layer check reads: per library its allowed libraries, whether it may use
# widgets, and its rooms; per file its library and room (0 where the library has no rooms).
function(varnel_write_layer_map path)
    get_property(libs GLOBAL PROPERTY VARNEL_LIBRARIES)
    set(text "")
    foreach(lib IN LISTS libs)
        get_property(allowed GLOBAL PROPERTY VARNEL_ALLOWED_${lib})
        get_property(widgets GLOBAL PROPERTY VARNEL_WIDGETS_${lib})
        get_property(sources GLOBAL PROPERTY VARNEL_SOURCES_${lib})
        get_property(rooms GLOBAL PROPERTY VARNEL_ROOMS_${lib})
        string(APPEND text "library ${lib} ${widgets} ${allowed}\n")
        set(rank 0)
        foreach(room IN LISTS rooms)
            string(APPEND text "room ${lib} ${rank} ${room}\n")
            math(EXPR rank "${rank} + 1")
        endforeach()
        foreach(file IN LISTS sources)
            file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${file})
            set(room_of_file 0)
            if(rooms)
                set(room_of_file -1)
                set(rank 0)
                foreach(room IN LISTS rooms)
                    string(FIND "${rel}" "${room}/" at)
                    if(at EQUAL 0)
                        set(room_of_file ${rank})
                    endif()
                    math(EXPR rank "${rank} + 1")
                endforeach()
                if(room_of_file EQUAL -1)
                    string(REPLACE ";" ", " room_list "${rooms}")
                    message(FATAL_ERROR "src/${rel} lies in none of the rooms of ${lib} (${room_list}): move it into the room it belongs to")
                endif()
            endif()
            string(APPEND text "file ${lib} ${room_of_file} ${rel}\n")
        endforeach()
    endforeach()
    file(WRITE ${path} "${text}")
endfunction()

# tests/<folder>/**/*_test.cpp -> one program test_<folder> linking the library of its folder; ctest
# lists every test of it by name and the program as a whole.
function(varnel_add_test_program folder lib)
    file(GLOB_RECURSE test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
    if(NOT test_files OR NOT TARGET ${lib})
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${test_files})
    # Tests declare no QObject subclasses of their own; skipping moc saves work.
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PRIVATE varnel_test_main ${lib})
    if(VARNEL_SHARED_PCH)
        varnel_use_shared_pch(${target})
    else()
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/test.h)
    endif()
    # The program's own code is checked for undefined behaviour; the tests only for memory errors.
    # Undefined-behaviour checks in the heavily templated test code cost a third of a cold build.
    if(VARNEL_SANITIZE)
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
    # The test main sets the environment the tests need, so the program runs the same from ctest, a
    # debugger or the shell.
    # Every test by name (label "single"), for running one or a few: ctest -L single -R <name>.
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS single TIMEOUT 600)
    # The whole program in one process (label "program"): what the test command runs. A sanitized
    # program takes about a second to start, which one process per test would pay hundreds of times.
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES LABELS program TIMEOUT 1800)
endfunction()

# varnel_add_threads_test_program(target LINKS <libraries> SOURCES <program sources> TESTS <test files>):
# one program of test files from several folders, for the ThreadSanitizer build, which builds nothing
# else. Its files are given by name: the tests of the code that runs on several threads.
function(varnel_add_threads_test_program target)
    cmake_parse_arguments(arg "" "" "LINKS;SOURCES;TESTS" ${ARGN})
    list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
    list(TRANSFORM arg_TESTS PREPEND ${CMAKE_SOURCE_DIR}/)
    add_executable(${target} ${arg_TESTS} ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PRIVATE varnel_test_main ${arg_LINKS} Qt6::Widgets)
    if(VARNEL_SHARED_PCH)
        varnel_use_shared_pch(${target})
    else()
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/test.h)
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES LABELS threads TIMEOUT 1800)
endfunction()

# bench/<name>_bench.cpp -> executable bench_<name>.
function(varnel_add_benchmarks root lib)
    file(GLOB bench_files CONFIGURE_DEPENDS ${root}/*_bench.cpp)
    foreach(file IN LISTS bench_files)
        get_filename_component(name ${file} NAME_WE)
        string(REGEX REPLACE "_bench$" "" name ${name})
        # Every benchmark runs on the allocator settings of the program.
        add_executable(bench_${name} ${file} ${root}/program_allocator.cpp)
        set_target_properties(bench_${name} PROPERTIES AUTOMOC OFF)
        target_link_libraries(bench_${name} PRIVATE ${lib} benchmark::benchmark benchmark::benchmark_main)
    endforeach()
endfunction()

# One precompiled header for every library and test program of a build (VARNEL_SHARED_PCH): the
# headers of cmake/pch/test.h, compiled once by a target of its own (varnel_add_shared_pchs, before
# the libraries) instead of once per target or batch. It is compiled with the definitions and
# search paths of every outside library a target links, which varnel_use_shared_pch hands to it.
set_property(GLOBAL PROPERTY VARNEL_SHARED_PCHS "")

# The system headers cmake/pch/<header> includes, with those of the headers of that folder it
# includes. Listed as <...>, the generated header names no path of the source tree, so that a clone
# elsewhere compiles the same header and finds it, and every file compiled with it, in the compiler
# cache.
function(varnel_pch_system_headers out header)
    set(found)
    file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/pch/${header} lines REGEX "^#include ")
    foreach(line IN LISTS lines)
        if(line MATCHES "^#include \"([^\"]+)\"")
            varnel_pch_system_headers(inner ${CMAKE_MATCH_1})
            list(APPEND found ${inner})
        elseif(line MATCHES "^#include (<[^>]+>)")
            list(APPEND found ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# varnel_add_shared_pchs([FLAVOUR <name> <compile options>...]...): the target varnel_pch that
# compiles the shared header, and a target varnel_pch_<name> per flavour that compiles it with
# more options. A target compiled with other sanitizer or coverage options than the rest takes a
# flavour compiled with these options: clang refuses a header compiled otherwise.
function(varnel_add_shared_pchs)
    set(names varnel_pch)
    set(options_varnel_pch "")
    set(current "")
    foreach(word IN LISTS ARGN)
        if(word STREQUAL "FLAVOUR")
            set(current FLAVOUR)
        elseif(current STREQUAL "FLAVOUR")
            set(current varnel_pch_${word})
            list(APPEND names ${current})
            set(options_${current} "")
        else()
            list(APPEND options_${current} ${word})
        endif()
    endforeach()
    varnel_pch_system_headers(headers test.h)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/varnel_pch.cpp CONTENT "// Compiles the shared precompiled header.\n")
    foreach(name IN LISTS names)
        add_library(${name} STATIC ${CMAKE_BINARY_DIR}/varnel_pch.cpp)
        set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
        target_link_libraries(${name} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
        # Without time stamps the compiled header is the same in every clone, as the compiler cache
        # needs to reuse it.
        target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp" ${options_${name}})
        target_precompile_headers(${name} PRIVATE ${headers})
    endforeach()
    set_property(GLOBAL PROPERTY VARNEL_SHARED_PCHS ${names})
endfunction()

# varnel_use_shared_pch(target [FLAVOUR <name>] [LINKS <outside libraries of the target>])
function(varnel_use_shared_pch target)
    cmake_parse_arguments(arg "" "FLAVOUR" "LINKS" ${ARGN})
    set(pch varnel_pch)
    if(arg_FLAVOUR)
        set(pch varnel_pch_${arg_FLAVOUR})
    endif()
    # A target left out (VARNEL_WITHOUT_SHARED_PCH) is compiled without a precompiled header; it still
    # hands the header its outside libraries, which the others may read through it.
    if(target IN_LIST VARNEL_WITHOUT_SHARED_PCH)
        set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    else()
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${pch})
    endif()
    # The compiler cache reads a file's includes through the preprocessor, which includes the shared
    # header as text: every target needs the header's search paths, widget headers' included. (The
    # layer check still keeps widget includes out of the widget-free libraries.)
    target_include_directories(${target} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:GTest::gtest,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:GTest::gmock,INTERFACE_INCLUDE_DIRECTORIES>)
    if(arg_LINKS)
        get_property(pchs GLOBAL PROPERTY VARNEL_SHARED_PCHS)
        foreach(each IN LISTS pchs)
            target_link_libraries(${each} PRIVATE ${arg_LINKS})
        endforeach()
    endif()
endfunction()
