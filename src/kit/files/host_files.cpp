#include "kit/files/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <span>
#include <system_error>

#include "kit/files/atomic_file.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

struct ProgramFolderSlot {
    std::mutex mutex;
    std::string folder;
};

ProgramFolderSlot& ProgramFolderState() {
    static ProgramFolderSlot slot;
    return slot;
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// After a change inside `path`'s folder, listings of that folder can no longer be trusted.
void Changed(const std::string& resolved) {
    ForgetFolderListings(ParentPath(resolved));
}

}  // namespace

std::string CurrentFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return "/";
    return cwd.string();
}

bool SetCurrentFolder(const std::string& folder) {
    const std::string resolved = ResolvePath(folder);
    return ::chdir(resolved.c_str()) == 0;
}

std::string ProgramFolder() {
    auto& state = ProgramFolderState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.folder.empty()) state.folder = WithTrailingSlash(CurrentFolder());
    return state.folder;
}

void SetProgramFolder(const std::string& folder) {
    const std::string resolved = WithTrailingSlash(ResolvePath(folder));
    auto& state = ProgramFolderState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.folder = resolved;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    if (::mkdir(resolved.c_str(), 0777) == 0) {
        Changed(resolved);
        return true;
    }
    return errno == EEXIST && IsFolder(resolved);
}

bool MakeFolders(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    // The topmost folder that is missing: its parent's listing changes.
    std::string top = resolved;
    struct stat st;
    while (true) {
        const std::string parent = ParentPath(top);
        if (parent == top || ::stat(parent.c_str(), &st) == 0) break;
        top = parent;
    }
    std::error_code ec;
    fs::create_directories(resolved, ec);
    ForgetFolderListings(ParentPath(top));
    return ::stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(ResolvePath(a).c_str(), &first) == 0 &&
           ::stat(ResolvePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool CopyFile(const std::string& from, const std::string& to, bool replace) {
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (SameFile(source, target)) return true;
    const bool target_taken = ::lstat(target.c_str(), &st) == 0;
    if (target_taken && (S_ISDIR(st.st_mode) || !replace)) return false;
    // A name of its own beside the target, which the copy gives up when it takes the target's.
    std::string temporary = target + ".copy-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::close(fd);
    std::error_code ec;
    bool ok = fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec) && !ec;
    // Without `replace`, link() refuses a target that appeared meanwhile; rename() would not.
    if (ok)
        ok = replace ? ::rename(temporary.c_str(), target.c_str()) == 0
                     : ::link(temporary.c_str(), target.c_str()) == 0;
    if (!ok || !replace) ::unlink(temporary.c_str());
    Changed(target);
    return ok;
}

bool MovePath(const std::string& from, const std::string& to) {
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return false;
    // A rename that only changes case resolves the target onto the source itself.
    if (target != source && ::lstat(target.c_str(), &st) == 0) return false;
    const std::string final_target =
        target == source ? AbsolutePath(ParentPath(source) + "/" + LastPathPart(to)) : target;
    bool ok = ::rename(source.c_str(), final_target.c_str()) == 0;
    if (!ok && errno == EXDEV && S_ISREG(st.st_mode)) {
        std::error_code ec;
        ok = fs::copy_file(source, final_target, ec) && !ec && ::unlink(source.c_str()) == 0;
    }
    Changed(source);
    if (S_ISDIR(st.st_mode)) ForgetFolderListings(source);
    Changed(final_target);
    return ok;
}

bool DeleteFile(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    struct stat st;
    if (::lstat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    bool ok = ::unlink(resolved.c_str()) == 0;
    Changed(resolved);
    return ok;
}

bool RemoveEmptyFolder(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    bool ok = ::rmdir(resolved.c_str()) == 0;
    if (ok) Changed(resolved);
    return ok;
}

bool DeleteFolderTree(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    if (resolved == "/") return false;
    struct stat st;
    if (::lstat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::error_code ec;
    fs::remove_all(resolved, ec);
    ForgetFolderListings(resolved);
    Changed(resolved);
    return !ec;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    return ReplaceFileAtomically(
        path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
    const std::string resolved = ResolvePath(path);
    struct stat st;
    const bool existed = ::lstat(resolved.c_str(), &st) == 0;
    const std::string_view piece(bytes);
    const bool ok = AppendToHostFile(resolved.c_str(), std::span(&piece, 1));
    if (ok && !existed) Changed(resolved);
    return ok;
}

bool AppendToHostFile(const char* host_path, std::span<const std::string_view> pieces) {
    if (pieces.size() > kAppendPiecesMax) return false;
    // What is there must be a regular file of its own: a link, a FIFO or a device in its place is
    // neither followed nor replaced, and nothing but a regular file is even opened (opening a
    // device can act on it). A file with a second name (a hard link planted in its place, whose
    // other name may lie anywhere on the disk) is refused as a link is.
    struct stat named;
    if (::lstat(host_path, &named) == 0) {
        if (!S_ISREG(named.st_mode) || named.st_nlink > 1) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    const int fd = ::open(
        host_path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat opened;
    // Checked again on what was opened: the name may have been linked meanwhile.
    bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1;
    // One write for all the pieces: with O_APPEND the kernel puts them at the end of the file as
    // one run, so a crash can cut the run short but never splits it or touches what was there.
    iovec runs[kAppendPiecesMax];
    size_t run_count = 0;
    for (std::string_view piece : pieces)
        if (!piece.empty()) runs[run_count++] = {const_cast<char*>(piece.data()), piece.size()};
    size_t first = 0;
    while (ok && first < run_count) {
        const ssize_t n = ::writev(fd, runs + first, int(run_count - first));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // A write cut short (a full disk, a signal) goes on where it stopped.
        size_t done = size_t(n);
        while (first < run_count && done >= runs[first].iov_len) done -= runs[first++].iov_len;
        if (first < run_count) {
            runs[first].iov_base = static_cast<char*>(runs[first].iov_base) + done;
            runs[first].iov_len -= done;
        }
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace kit
