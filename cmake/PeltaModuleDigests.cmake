# Writes the source of the built modules' digests (kit/system/built_modules.h), run by the build
# after the modules are linked:
#   cmake -D OUTPUT=<source> -D INSTALLED_FOLDER=<folder> -P PeltaModuleDigests.cmake <module>...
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
file(WRITE "${OUTPUT}" "// Written by the build (cmake/PeltaModuleDigests.cmake).
#include \"kit/system/built_modules.h\"

namespace kit {

const char* const kBuiltModuleDigests[] = {
${digests}};
const size_t kBuiltModuleCount = ${count};
const char* const kInstalledModuleFolder = \"${INSTALLED_FOLDER}\";

}  // namespace kit
")
