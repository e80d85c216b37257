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
    // The C library's words when even its message could not be made.
    "out of memory",
};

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

bool SaysMemoryRanOut(std::string_view reason) {
    for (std::string_view words : kMemoryReasons)
        if (reason.find(words) != std::string_view::npos) return true;
    return false;
}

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
    failure.path = path;
    failure.reason = reason;
    if (SaysMemoryRanOut(reason)) {
        failure.trouble = ModuleTrouble::kOutOfMemory;
        return failure;
    }
    const std::string_view library = LibraryNamedIn(reason);
    if (library.empty()) {
        failure.trouble = ModuleTrouble::kNotLoaded;
        return failure;
    }
    failure.trouble = ModuleTrouble::kLibraryMissing;
    failure.library = library;
    failure.package = PackageOfLibrary(library, table);
    return failure;
}

ModuleFailure FailureOfLinking(const std::string& file, const std::string& path,
                               const std::string& reason) {
    return FailureOfLinking(file, path, reason,
                            std::span(kModuleLibraryPackages, kModuleLibraryPackageCount));
}

}  // namespace kit
