#include "kit/system/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/system/built_modules.h"
#include "kit/system/sha256.h"

namespace kit {
namespace {

// No module comes near this; a larger file is refused unread.
constexpr off_t kLargestModule = off_t(256) << 20;

// The folder of the running program, with its closing "/"; empty when it cannot be told.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return {};
    const std::string program(path, size_t(size));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// The folders the dynamic linker searches for the program's libraries, in its order.
std::vector<std::string> LinkerSearchFolders() {
    std::vector<std::string> folders;
    void* program = ::dlopen(nullptr, RTLD_LAZY);
    if (program == nullptr) return folders;
    Dl_serinfo size{};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof size) {
        std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(
            static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
        if (info != nullptr) {
            *info = size;
            if (::dlinfo(program, RTLD_DI_SERINFO, info.get()) == 0)
                for (unsigned i = 0; i < info->dls_cnt; ++i)
                    folders.push_back(std::string(info->dls_serpath[i].dls_name) + "/");
        }
    }
    ::dlclose(program);
    return folders;
}

std::vector<std::string> ModuleFolders() {
    std::vector<std::string> folders;
    const std::string program = ProgramFolder();
    if (!program.empty()) {
        folders.push_back(program);
        folders.push_back(program + kInstalledModuleFolder + "/");
    }
    for (std::string& folder : LinkerSearchFolders()) folders.push_back(std::move(folder));
    return folders;
}

bool IsBuiltModule(const std::string& digest) {
    for (size_t i = 0; i < kBuiltModuleCount; ++i)
        if (digest == kBuiltModuleDigests[i]) return true;
    return false;
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void Keep() { fd_ = -1; }

  private:
    int fd_;
};

// What became of one file tried as a module: not there; not a module of this build (or not
// readable); the build's module, which the dynamic linker would not load; loaded.
enum class Trial { kMissing, kRefused, kUnlinked, kLoaded };

// The whole file through its open descriptor; false when it cannot be read or is too large.
bool ReadWhole(int fd, std::vector<uint8_t>* bytes) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestModule)
        return false;
    bytes->resize(size_t(status.st_size) + 1);
    size_t size = 0;
    for (;;) {
        if (size == bytes->size()) {
            if (off_t(bytes->size()) > kLargestModule) return false;
            bytes->resize(bytes->size() * 2);
        }
        const ssize_t got = ::read(fd, bytes->data() + size, bytes->size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        size += size_t(got);
    }
    bytes->resize(size);
    return true;
}

// `bytes` in a memory file sealed against any change, then loaded from it. Null with `*error`
// (the system's or the dynamic linker's words) when that fails.
void* LoadSealedCopy(const std::string& name, const std::vector<uint8_t>& bytes,
                     std::string* error) {
    FileDescriptor copy(::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (copy.get() < 0) {
        *error = "memfd_create: " + std::string(std::strerror(errno));
        return nullptr;
    }
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t put = ::write(copy.get(), bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            *error = "write: " + std::string(std::strerror(put < 0 ? errno : ENOSPC));
            return nullptr;
        }
        written += size_t(put);
    }
    if (::fcntl(copy.get(), F_ADD_SEALS,
                F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        *error = "F_ADD_SEALS: " + std::string(std::strerror(errno));
        return nullptr;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(copy.get());
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        // Noted before anything asks for memory: the words below may not be had.
        if (reason != nullptr && SaysMemoryRanOut(reason)) LinkerRanOutOfMemory() = true;
        *error = reason != nullptr ? reason : "unknown error";
        return nullptr;
    }
    // The memory file stays open as long as the module stays loaded: the dynamic linker knows the
    // module by the path it was opened at, and would hand it out again for a later load through
    // the same number, were the number free to be reused.
    copy.Keep();
    return handle;
}

// Loads the file at `path` when its bytes are those of a module the build made. The same bytes
// load once per process: a second load hands out the first handle. `*refused` says why a file is
// refused; for one the linker would not load, `*error` holds the linker's own reason.
Trial TryModule(const std::string& path, void** handle, RefusedFile* refused, std::string* error) {
    refused->path = path;
    // Not held up by a pipe planted under the module's name: only a regular file is read.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Trial::kMissing;
        refused->refusal = FileRefusal::kUnopenable;
        refused->reason = std::strerror(errno);
        return Trial::kRefused;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWhole(file.get(), &bytes)) {
        refused->refusal = FileRefusal::kUnreadable;
        return Trial::kRefused;
    }
    const std::string digest = Sha256Hex(bytes.data(), bytes.size());
    if (!IsBuiltModule(digest)) {
        refused->refusal = FileRefusal::kNotBuilt;
        return Trial::kRefused;
    }

    static std::mutex mutex;
    static std::map<std::string, void*> loaded;  // by digest
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = loaded.find(digest);
    if (found != loaded.end()) {
        *handle = found->second;
        return Trial::kLoaded;
    }
    const size_t slash = path.rfind('/');
    // Loaded for good: the module's libraries may keep threads of their own.
    *handle =
        LoadSealedCopy(slash == std::string::npos ? path : path.substr(slash + 1), bytes, error);
    if (*handle == nullptr) return Trial::kUnlinked;
    loaded.emplace(digest, *handle);
    return Trial::kLoaded;
}

// The first module the build made among the places `file` names, or null with `*failure` saying
// why: a file named by its path that is missing or refused, a file name found nowhere as a
// module of this build (the files refused on the way are named), or the build's module that the
// dynamic linker would not load (a library it needs is missing, most often).
void* OpenModule(const std::string& file, ModuleFailure* failure) {
    failure->file = file;
    std::string reason;
    RefusedFile refused;
    if (file.find('/') != std::string::npos) {
        void* handle = nullptr;
        const Trial trial = TryModule(file, &handle, &refused, &reason);
        failure->path = file;
        if (trial == Trial::kUnlinked) {
            *failure = FailureOfLinking(file, file, reason);
        } else if (trial == Trial::kMissing) {
            failure->trouble = ModuleTrouble::kFileMissing;
        } else if (trial == Trial::kRefused) {
            failure->trouble = ModuleTrouble::kFileRefused;
            failure->refused.push_back(std::move(refused));
        }
        return handle;
    }
    std::string looked;
    for (const std::string& folder : ModuleFolders()) {
        void* handle = nullptr;
        reason.clear();
        refused = RefusedFile{};
        const Trial trial = TryModule(folder + file, &handle, &refused, &reason);
        if (trial == Trial::kLoaded) return handle;
        // The build's module is here: another copy of the same bytes elsewhere would fail the
        // same way, and the player must not be told to move a module that is in place.
        if (trial == Trial::kUnlinked) {
            *failure = FailureOfLinking(file, folder + file, reason);
            return nullptr;
        }
        if (trial == Trial::kRefused) failure->refused.push_back(std::move(refused));
        // The program's folder is a real one (the kernel names it), so "bin/../lib" is the
        // folder "lib" beside it, and the shorter name is the one a player finds.
        looked += (looked.empty() ? "" : ", ") +
                  std::filesystem::path(folder).lexically_normal().string();
    }
    failure->trouble = ModuleTrouble::kFileMissing;
    failure->looked_in = looked;
    failure->installed_folder = std::filesystem::path(std::string("bin/") + kInstalledModuleFolder)
                                    .lexically_normal()
                                    .string();
    return nullptr;
}

}  // namespace

std::atomic<bool>& LinkerRanOutOfMemory() {
    static std::atomic<bool> ran_out{false};
    return ran_out;
}

void* OpenModuleEntry(const std::string& file, const char* entry_symbol, ModuleFailure* failure) {
    *failure = ModuleFailure{};
    void* handle = OpenModule(file, failure);
    if (handle == nullptr) return nullptr;
    ::dlerror();
    void* entry = ::dlsym(handle, entry_symbol);
    if (entry == nullptr) {
        const char* reason = ::dlerror();
        failure->trouble = ModuleTrouble::kAnotherModule;
        failure->path = file;
        failure->reason = reason != nullptr ? reason : "";
    }
    return entry;
}

}  // namespace kit
