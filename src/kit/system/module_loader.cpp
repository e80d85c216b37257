#include "kit/system/module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {

// The folder of the running program, with its closing "/"; empty when it cannot be told.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return {};
    const std::string program(path, size_t(size));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string LastLoadError() {
    const char* error = ::dlerror();
    return error != nullptr ? error : "unknown error";
}

}  // namespace

std::string ModuleLocation(const std::string& file_name) {
    const std::string folder = ProgramFolder();
    if (!folder.empty() && IsFile(folder + file_name)) return folder + file_name;
    return file_name;
}

void* OpenModuleEntry(const std::string& file, const char* entry_symbol, const char* kind,
                      std::string* error) {
    // Loaded for good: the module's libraries may keep threads of their own.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *error = LastLoadError();
        return nullptr;
    }
    void* entry = ::dlsym(handle, entry_symbol);
    if (entry == nullptr) *error = file + " is no " + kind + ": " + LastLoadError();
    return entry;
}

}  // namespace kit
