# Helpers that keep every folder's CMakeLists short: sources are found by globbing,
# so adding a file never needs an edit here.

# pelta_precompile_std(<target>): the standard headers most sources include, precompiled once
# for the target (about a third of a library source's compile time went to parsing them).
# ccache cannot cache through a precompiled header without extra settings, so builds through a
# compiler launcher parse them as before.
function(pelta_precompile_std target)
    if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
        target_precompile_headers(${target} PRIVATE
            <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <string>
            <unordered_map> <utility> <vector>)
    endif()
endfunction()

# pelta_library(<name> [DEPS <targets or libraries>...] [EXCLUDE <folders>...])
# A static library from every .cpp below the current folder but the EXCLUDE folders (relative to
# it: code built into another target); include root is src/.
function(pelta_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(folder ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        pelta_precompile_std(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# pelta_module(<target> <file name> SOURCES <sources>... DEPS <libraries>...): one of the
# player's own shared modules (kit/system/module_loader.h), the only code that links DEPS, so
# that a start maps none of them until the kit loads the module at its first use. Its file
# (<file name>.so) goes next to the player in the build tree, where the kit looks first; only its
# entry point is exported.
set(PELTA_MODULE_FOLDER ${PROJECT_BINARY_DIR}/src/app)
function(pelta_module target file_name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file_name} SUFFIX .so
                          LIBRARY_OUTPUT_DIRECTORY ${PELTA_MODULE_FOLDER}
                          CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
    if(NOT PELTA_SANITIZE AND NOT PELTA_FUZZ)
        # Everything it uses comes from its own libraries, never from the program that loads it
        # (the sanitizers' runtimes, though, live in the program).
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(GLOBAL APPEND PROPERTY PELTA_MODULES ${target})
endfunction()

# pelta_module_digests(<target>): a static library holding the SHA-256 of every module file and
# the packages holding the modules' libraries (kit/system/built_modules.h), written anew
# whenever a module is linked anew, so that each program linking it is linked anew too. Declared
# after every module; modules never link it.
function(pelta_module_digests target)
    get_property(modules GLOBAL PROPERTY PELTA_MODULES)
    set(files "")
    foreach(module ${modules})
        list(APPEND files $<TARGET_FILE:${module}>)
    endforeach()
    # Where the install step puts the modules, relative to where it puts the player.
    file(RELATIVE_PATH installed_folder ${CMAKE_INSTALL_FULL_BINDIR}
         ${CMAKE_INSTALL_FULL_LIBDIR}/pelta)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/built_modules.cpp)
    set(script ${PROJECT_SOURCE_DIR}/cmake/PeltaModuleDigests.cmake)
    # The packages holding the modules' libraries, named when one is missing.
    set(packages ${PROJECT_SOURCE_DIR}/scripts/runtime-packages.txt)
    add_custom_command(OUTPUT ${source}
        COMMAND ${CMAKE_COMMAND} -D OUTPUT=${source} -D INSTALLED_FOLDER=${installed_folder}
                -D PACKAGES=${packages} -P ${script} ${files}
        DEPENDS ${modules} ${script} ${packages}
        COMMENT "Writing the digests of the modules" VERBATIM)
    add_library(${target} STATIC ${source})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()

# pelta_install_player(<executable>): the install step puts the player in the binaries' folder
# and the modules, byte for byte as built (their digests are in the player, so they are copied
# as files: an install with --strip leaves them as they are), in lib/pelta/ of the libraries'
# folder, where the player looks for them (kit/system/module_loader.h). The list of the Debian
# packages the player needs goes to share/pelta/, so that a player shipped with a game carries
# what its receivers install.
function(pelta_install_player target)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    get_property(modules GLOBAL PROPERTY PELTA_MODULES)
    foreach(module ${modules})
        install(FILES $<TARGET_FILE:${module}> DESTINATION ${CMAKE_INSTALL_LIBDIR}/pelta)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/scripts/runtime-packages.txt
            DESTINATION ${CMAKE_INSTALL_DATADIR}/pelta)
endfunction()

# pelta_builds_modules(<target>): building the target builds every module (they are made in
# src/, before any program that needs them is declared).
function(pelta_builds_modules target)
    get_property(modules GLOBAL PROPERTY PELTA_MODULES)
    add_dependencies(${target} ${modules})
endfunction()

# pelta_finds_modules(<executable>): the executable, run in the build tree, finds the modules
# through its run path, and building it builds them. Not for the player: it looks next to itself,
# and a run path would make the dynamic linker search one more folder for each of its libraries.
function(pelta_finds_modules target)
    set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH ${PELTA_MODULE_FOLDER})
    pelta_builds_modules(${target})
endfunction()

# The longest a suite's entry may run before CTest stops it as hung. Generous: the slowest suites
# take a few minutes on a loaded two-core machine, and several times that under the sanitizers.
if(PELTA_SANITIZE)
    set(PELTA_SUITE_TIMEOUT 1500)
else()
    set(PELTA_SUITE_TIMEOUT 600)
endif()

# pelta_test(<folder> [DEPS ...] [TIMEOUT seconds]): one GoogleTest executable from
# tests/<folder>/*.cpp. TIMEOUT, for a suite whose run on a busy machine comes near the default,
# is used only where it is the longer.
function(pelta_test folder)
    cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
    set(timeout ${PELTA_SUITE_TIMEOUT})
    if(ARG_TIMEOUT AND ARG_TIMEOUT GREATER timeout)
        set(timeout ${ARG_TIMEOUT})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        PELTA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
        PELTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        PELTA_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # A test's own code is compiled without optimisation: what it checks runs in the libraries,
    # which keep the build's optimisation, and the tests' tables of cases take most of the
    # build's time to optimise (about half of it went there) for no gain when they run once.
    target_compile_options(${target} PRIVATE -O0)
    pelta_finds_modules(${target})
    # The headers every test parses come precompiled, once per executable. ccache cannot cache
    # through a precompiled header without extra settings, so builds through a compiler launcher
    # parse them as before.
    if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
        target_precompile_headers(${target} PRIVATE
            <gtest/gtest.h> <nlohmann/json.hpp> <algorithm> <cstdint> <filesystem> <fstream>
            <functional> <map> <memory> <string> <utility> <vector>)
    endif()
    # One CTest test per GoogleTest suite (cmake/PeltaTestSuites.cmake): every start of a test
    # executable loads the runtime's hundred and more shared libraries (and, under the
    # sanitizers, sets up their shadow memory), which cost more than most tests themselves.
    # Run one test alone with `test_<folder> --gtest_filter=Suite.Name`.
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
                -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D LABEL=${folder}
                -D TIMEOUT=${timeout} -D CTEST_FILE=${suites_file} -P ${PROJECT_SOURCE_DIR}/cmake/PeltaTestSuites.cmake
        BYPRODUCTS ${suites_file} VERBATIM)
    # A change to how the entries are written relinks the executable, which writes them again.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                 ${PROJECT_SOURCE_DIR}/cmake/PeltaTestSuites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    file(WRITE ${include_file} "if(EXISTS \"${suites_file}\")\n  include(\"${suites_file}\")\n"
         "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
         "  set_tests_properties(${target}_NOT_BUILT PROPERTIES TIMEOUT 10)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
