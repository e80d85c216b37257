#include "kit/system/module_failure.h"

#include "kit/system/built_modules.h"

namespace kit {
namespace {

// The words of the dynamic linker's reasons that say memory or address space ran out: the library
// is there, and installing it again would not help.
constexpr std::string_view kMemoryReasons[] = {
    "failed to map segment",
    "Cannot allocate memory",
    "cannot allocate",
};

bool SaysMemoryRanOut(std::string_view reason) {
    for (std::string_view words : kMemoryReasons)
        if (reason.find(words) != std::string_view::npos) return true;
    return false;
}

// The library the linker's reason is about: the file name of the object it names before its
// first ": " ("libfoo.so.1: cannot open shared object file: ...", "/usr/lib/libfoo.so.1: file
// too short", "/usr/lib/libfoo.so.1: version `FOO_2' not found (required by ...)"). Empty when
// that object is the module itself (loaded from its memory file) or names no shared library.
std::string_view LibraryNamedIn(std::string_view reason) {
    const size_t colon = reason.find(": ");
    if (colon == std::string_view::npos) return {};
    const std::string_view object = reason.substr(0, colon);
    if (object.starts_with("/proc/") || object.starts_with("/memfd:")) return {};
    const size_t slash = object.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? object : object.substr(slash + 1);
    if (name.find(".so") == std::string_view::npos) return {};
    return name;
}

}  // namespace

std::string_view PackageOfLibrary(std::string_view library, std::span<const LibraryPackage> table) {
    for (const LibraryPackage& entry : table) {
        if (library == entry.library) return entry.package;
        // The file a library's name links to carries more of its version: "libfoo.so.3.1.4".
        if (library.size() > entry.library.size() && library.starts_with(entry.library) &&
            library[entry.library.size()] == '.')
            return entry.package;
    }
    return {};
}

std::string_view PackageOfLibrary(std::string_view library) {
    return PackageOfLibrary(library, std::span(kModuleLibraryPackages, kModuleLibraryPackageCount));
}

ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason, std::span<const LibraryPackage> table) {
    ModuleFailure failure;
    failure.file = file;
    failure.reason = reason;
    const std::string_view library = LibraryNamedIn(reason);
    if (library.empty() || SaysMemoryRanOut(reason)) {
        failure.trouble = ModuleTrouble::kOther;
        failure.message = path + ": " + reason;
        return failure;
    }
    failure.trouble = ModuleTrouble::kLibraryMissing;
    failure.library = library;
    failure.package = PackageOfLibrary(library, table);
    failure.message =
        path + ": the library " + failure.library + " it needs cannot be loaded (" + reason + ")";
    if (!failure.package.empty())
        failure.message += "; install the Debian package " + failure.package +
                           " (sudo apt-get install " + failure.package + ")";
    return failure;
}

ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason) {
    return FailureOfLinking(file, path, reason,
                            std::span(kModuleLibraryPackages, kModuleLibraryPackageCount));
}

std::string ShortModuleTrouble(const ModuleFailure& failure, std::string_view kind) {
    std::string text;
    if (failure.trouble == ModuleTrouble::kLibraryMissing) {
        text = "the library " + failure.library + " that the " + std::string(kind) +
               " needs cannot be loaded";
        if (!failure.package.empty())
            text += " (install the Debian package " + failure.package + ")";
        return text;
    }
    const size_t slash = failure.file.rfind('/');
    text = "the " + std::string(kind) + " (" +
           (slash == std::string::npos ? failure.file : failure.file.substr(slash + 1)) + ") ";
    text += failure.trouble == ModuleTrouble::kFileMissing ? "is missing or refused"
                                                           : "cannot be loaded: " + failure.reason;
    return text;
}

}  // namespace kit
