#include "net/zip/extract_zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <unordered_set>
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

enum class EntryOutcome { Written, Failed, TooLarge };

// What an archive may still unpack: the bytes actually written count against the bounds, not
// the sizes the archive states.
struct ByteBudget {
    uint64_t total_left = 0;
    const ZipLimits* limits = nullptr;

    bool Takes(uint64_t entry_bytes, uint64_t compressed_size, uint64_t more) const {
        if (more > total_left) return false;
        const uint64_t entry = entry_bytes + more;
        return entry <= limits->ratio_floor_bytes ||
               entry / std::max<uint64_t>(1, compressed_size) <= limits->max_ratio;
    }
};

// Files unpacked under their temporary names. They are flushed to the disk together and only
// then renamed into place, in the archive's order: flushing each file on its own would make a
// large archive wait on the disk once per entry.
class PendingFiles {
  public:
    void Add(std::unique_ptr<AtomicFile> file) { files_.push_back(std::move(file)); }
    // Renames every file into place once all of them are on the disk; with nothing flushed,
    // nothing is renamed (the temporary files go).
    void Deliver(const std::string& folder) {
        if (files_.empty()) return;
        if (FlushFileSystemOf(folder))
            for (auto& file : files_) file->Commit();
        files_.clear();
    }

  private:
    std::vector<std::unique_ptr<AtomicFile>> files_;
};

// Writes the open entry to a temporary file for `target`.
EntryOutcome WriteEntry(kit::ZipReader& reader, const kit::ZipEntryInfo& info,
                        const std::string& target, std::vector<char>& buffer, ByteBudget& budget,
                        const std::atomic<bool>* cancel, PendingFiles& pending) {
    auto file = std::make_unique<AtomicFile>();
    if (!file->Create(target)) return EntryOutcome::Failed;
    uint64_t written = 0;
    while (true) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return EntryOutcome::Failed;
        const int n = reader.Read(buffer.data(), buffer.size());
        if (n < 0) return EntryOutcome::Failed;
        if (n == 0) break;
        if (!budget.Takes(written, info.compressed_size, uint64_t(n)))
            return EntryOutcome::TooLarge;
        if (!file->Write(buffer.data(), size_t(n))) return EntryOutcome::Failed;
        written += uint64_t(n);
    }
    if (!reader.CloseEntry() || !file->CloseUnflushed()) return EntryOutcome::Failed;
    budget.total_left -= written;
    pending.Add(std::move(file));
    return EntryOutcome::Written;
}

// The folders below the unpacking folder that were already found to stay inside it, or that the
// unpacking made itself ("" is the folder itself). Finding where a name leads on disk looks the
// name up folder by folder without regard to case, which lists each folder: done for every entry
// of a folder that grows with the unpacking, it took time in the square of the entries.
class InsideFolders {
  public:
    explicit InsideFolders(std::string base) : base_(std::move(base)) {}

    bool Allows(const std::string& relative) {
        const size_t slash = relative.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : relative.substr(0, slash);
        // A link in the last name is judged on disk as before; a name that is not a link lies
        // where its folder lies.
        struct stat info;
        const bool last_is_link =
            lstat((base_ + relative).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
        if (!last_is_link && known_.count(parent) != 0) return true;
        if (!StaysInsideOnDisk(relative)) return false;
        known_.insert(parent);
        return true;
    }

  private:
    // A link already in the folder must not carry an entry outside it either. A folder that does
    // not exist yet holds no links (unpacking makes none).
    bool StaysInsideOnDisk(const std::string& relative) const {
        struct stat info;
        if (lstat(base_.c_str(), &info) != 0) return true;
        return StaysInsideFolderOnDisk(base_, relative);
    }

    std::string base_;
    std::unordered_set<std::string> known_;
};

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

ZipExtractResult UnpackEntries(kit::ZipReader& reader, const std::string& base,
                               const ZipExtractOptions& options, PendingFiles& pending) {
    std::vector<char> buffer(kChunkBytes);
    ByteBudget budget{options.limits.total_bytes, &options.limits};
    InsideFolders inside(base);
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
        if (!relative.empty() && !info.is_symlink && inside.Allows(relative)) {
            const std::string target = base + relative;
            if (is_folder) {
                CreatePathDirectories(target + "/");
            } else {
                // The stated size refuses an archive early; the bytes written hold it to it.
                if (!budget.Takes(0, info.compressed_size, info.uncompressed_size))
                    return ZipExtractResult::TooLarge;
                // An entry that cannot be opened ends the unpacking, as a damaged one does.
                if (!reader.OpenEntry()) return ZipExtractResult::Done;
                CreatePathDirectories(target);
                const EntryOutcome outcome =
                    WriteEntry(reader, info, target, buffer, budget, options.cancel, pending);
                if (outcome == EntryOutcome::TooLarge) return ZipExtractResult::TooLarge;
                if (outcome == EntryOutcome::Failed) reader.CloseEntry();
            }
        }
        const kit::ZipStep step = reader.Next();
        if (step != kit::ZipStep::Ok) return ZipExtractResult::Done;
    }
}

}  // namespace

ZipExtractResult ExtractZipEntries(kit::ZipReader& reader, const std::string& folder,
                                   const ZipExtractOptions& options) {
    std::string base = folder;
    while (!base.empty() && IsSeparator(base.back())) base.pop_back();
    base += '/';
    PendingFiles pending;
    const ZipExtractResult result = UnpackEntries(reader, base, options, pending);
    // What was unpacked whole before a bound, a cancel or a damaged entry stays.
    pending.Deliver(base);
    return result;
}
