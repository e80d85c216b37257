# Writes the source of the built modules' digests and of the packages holding their libraries
# (kit/system/built_modules.h), run by the build after the modules are linked:
#   cmake -D OUTPUT=<source> -D INSTALLED_FOLDER=<folder> -D PACKAGES=<runtime-packages.txt>
#         -P PeltaModuleDigests.cmake <module>...
set(digests "")
set(count 0)
set(past_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    set(argument "${CMAKE_ARGV${i}}")
    if(past_script)
        file(SHA256 "${argument}" digest)
        get_filename_component(name "${argument}" NAME)
        string(APPEND digests "    \"${digest}\",  // ${name}\n")
        math(EXPR count "${count} + 1")
    elseif(argument MATCHES "PeltaModuleDigests\\.cmake$")
        set(past_script TRUE)
    endif()
endforeach()

# "package library..." lines of the list: a word after the package without a "/" is the file
# name of a library the package holds (a word with one is a file the player reads).
set(libraries "")
set(library_count 0)
file(STRINGS "${PACKAGES}" lines)
foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^\\[")
        continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields package)
    foreach(field ${fields})
        if(NOT field MATCHES "/")
            string(APPEND libraries "    {\"${field}\", \"${package}\"},\n")
            math(EXPR library_count "${library_count} + 1")
        endif()
    endforeach()
endforeach()
if(library_count EQUAL 0)
    # An empty array is not C++: one entry no library is named by.
    set(libraries "    {\"\", \"\"},\n")
endif()

file(WRITE "${OUTPUT}" "// Written by the build (cmake/PeltaModuleDigests.cmake).
#include \"kit/system/built_modules.h\"

namespace kit {

const char* const kBuiltModuleDigests[] = {
${digests}};
const size_t kBuiltModuleCount = ${count};
const char* const kInstalledModuleFolder = \"${INSTALLED_FOLDER}\";

const LibraryPackage kModuleLibraryPackages[] = {
${libraries}};
const size_t kModuleLibraryPackageCount = ${library_count};

}  // namespace kit
")
