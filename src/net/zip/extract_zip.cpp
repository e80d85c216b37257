#include "net/zip/extract_zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/files/safe_path.h"
#include "kit/system/code_page.h"
#include "kit/zip/zip_reader.h"
#include "net/download/atomic_file.h"

namespace {

// One buffer serves every entry.
constexpr size_t kChunkBytes = 81920;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsValidUtf8(std::string_view text) {
    return kit::Utf16ToUtf8(kit::Utf8ToUtf16(text)) == text;
}

// Writes the open entry to `target`; false when it could not be read or written whole.
bool WriteEntry(kit::ZipReader& reader, const std::string& target, std::vector<char>& buffer,
                const std::atomic<bool>* cancel) {
    AtomicFile file;
    if (!file.Create(target)) return false;
    while (true) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
        const int n = reader.Read(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        if (!file.Write(buffer.data(), size_t(n))) return false;
    }
    if (!reader.CloseEntry()) return false;
    return file.Commit();
}

}  // namespace

std::string SafeZipEntryPath(std::string_view name) {
    if (name.empty() || IsSeparator(name.front())) return {};
    if (name.find(':') != std::string_view::npos) return {};
    std::string path;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") {
            if (!path.empty()) path += '/';
            path += part;
        }
        start = end + 1;
    }
    return path;
}

bool CreatePathDirectories(std::string_view path) {
    // Paths are UTF-8 here, where no byte of a multi-byte character equals a separator.
    std::string prefix;
    prefix.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && !prefix.empty() && prefix != "/") {
            struct stat info {};
            if (::stat(prefix.c_str(), &info) != 0) {
                if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
            }
        }
        prefix += IsSeparator(path[i]) ? '/' : path[i];
    }
    return true;
}

ZipExtractResult ExtractZipToFolder(const std::string& zip_path, const std::string& folder,
                                    const ZipExtractOptions& options) {
    std::unique_ptr<kit::ZipReader> reader = kit::ZipReader::OpenFile(zip_path);
    if (!reader) return ZipExtractResult::CannotOpen;
    return ExtractZipEntries(*reader, folder, options);
}

namespace {

// A link already in the folder must not carry an entry outside it either. A folder that does not
// exist yet holds no links (unpacking makes none).
bool StaysInsideOnDisk(const std::string& base, const std::string& relative) {
    struct stat info;
    if (lstat(base.c_str(), &info) != 0) return true;
    return StaysInsideFolderOnDisk(base, relative);
}

}  // namespace

ZipExtractResult ExtractZipEntries(kit::ZipReader& reader, const std::string& folder,
                                   const ZipExtractOptions& options) {
    std::string base = folder;
    while (!base.empty() && IsSeparator(base.back())) base.pop_back();
    base += '/';
    std::vector<char> buffer(kChunkBytes);
    uint64_t total = 0;
    const ZipLimits& limits = options.limits;
    while (true) {
        if (options.cancel != nullptr && options.cancel->load()) return ZipExtractResult::Cancelled;
        kit::ZipEntryInfo info;
        // A damaged entry header ends the unpacking; what arrived so far stays.
        if (reader.Current(info) != kit::ZipStep::Ok) return ZipExtractResult::Done;
        std::string name = info.name;
        if (!info.name_is_utf8 && !IsValidUtf8(name)) {
            name = kit::CodePageToUtf8(options.name_code_page, name);
        }
        const bool is_folder = name.size() >= 2 && IsSeparator(name.back());
        const std::string relative = SafeZipEntryPath(name);
        if (!relative.empty() && !info.is_symlink && StaysInsideOnDisk(base, relative)) {
            const std::string target = base + relative;
            if (is_folder) {
                CreatePathDirectories(target + "/");
            } else {
                total += info.uncompressed_size;
                const bool over_ratio =
                    info.uncompressed_size > limits.ratio_floor_bytes &&
                    info.uncompressed_size / std::max<uint64_t>(1, info.compressed_size) >
                        limits.max_ratio;
                if (total > limits.total_bytes || over_ratio) return ZipExtractResult::TooLarge;
                // An entry that cannot be opened ends the unpacking, as a damaged one does.
                if (!reader.OpenEntry()) return ZipExtractResult::Done;
                CreatePathDirectories(target);
                if (!WriteEntry(reader, target, buffer, options.cancel)) reader.CloseEntry();
            }
        }
        const kit::ZipStep step = reader.Next();
        if (step != kit::ZipStep::Ok) return ZipExtractResult::Done;
    }
}
