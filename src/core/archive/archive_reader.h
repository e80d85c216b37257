#pragma once

// The archive half of the kit's file layer. Installed as the layer's ArchiveProvider, it
// decides for every path whether the file lies in an archive: the path's folder prefixes are
// tried from the shortest, each with "." and the archive extension appended, so a whole data
// folder packed as "Data.zorv" is found before a packed subfolder "Data/Picture.zorv". Open
// archives stay in a table (at most 4096) and are reused by later lookups; at most 32768
// archive files may be open at once.
//
// Settings, the archive table and opening are guarded by one lock, because the kit's own
// threads open files too. Streams that are already open read without the lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/archive/archive.h"
#include "kit/files/file_layer.h"

class ArchiveReader : public kit::ArchiveProvider,
                      public std::enable_shared_from_this<ArchiveReader> {
  public:
    static constexpr size_t kMaxArchives = 4096;
    static constexpr int kMaxOpenFiles = 32768;
    static constexpr std::string_view kDefaultExtension = "DXA";
    // Written to the log when an open would pass the limit of open files.
    static constexpr std::string_view kTooManyFilesMessage =
        "同時に開けるファイルの数が限界を超えました\n";

    ArchiveReader();

    // The extension, without its dot, that turns a folder name into an archive name. An empty
    // text or one of 63 characters or more puts back the default "DXA".
    void SetArchiveFileExtension(std::string_view extension);
    // The archive key string; at most 63 bytes are kept. Nothing: the default key string.
    void SetArchiveKeyText(std::optional<std::string_view> key);
    // 0: archives are asked before real files; any other value: real files first. This is the
    // file layer's own setting.
    void SetArchivePriorityFlag(int flag);
    // Archive lookup on or off; off, only real files are found.
    void SetUseArchives(bool on);
    // Where the "too many open files" line goes (the kit's log).
    void SetLog(std::function<void(std::string_view)> log);

    // Opens the archive at `path` and keeps it whole in memory with every file unkeyed in place.
    // Another preload of the same archive adds a reference. 0 on success, -1 on failure.
    int PreloadArchive(const std::string& path);
    // Drops one reference of the archive at `path`, then closes every archive that nothing uses.
    void ReleasePreloadedArchive(const std::string& path);

    // kit::ArchiveProvider
    std::unique_ptr<kit::ArchiveStream> Open(const std::string& absolute_path) override;
    int64_t SizeOf(const std::string& absolute_path) override;
    bool Find(const std::string& absolute_pattern, std::vector<kit::FindEntry>* out) override;

    // Counts, for tests and the start-up's messages.
    size_t OpenArchiveCount() const;
    int OpenFileCount() const;
    // Lower limits, so tests can reach them.
    void SetLimitsForTest(size_t max_archives, int max_open_files);

  private:
    struct TableEntry {
        std::shared_ptr<Archive> archive;
        int preload_references = 0;
    };
    struct Located {
        std::shared_ptr<Archive> archive;
        std::string inner_path;  // UTF-8, "/" separated, relative to the archive's root
    };

    std::string KeyText() const;
    // Finds the archive that holds `parts[0..n)` (the last part excluded when `last_is_leaf`).
    std::optional<Located> SplitArchivePath(const std::string& absolute, bool last_is_leaf);
    std::shared_ptr<Archive> FindOrOpenArchive(const std::string& archive_path);
    void CloseIdleArchives();
    void ForgetIdleArchives();
    std::optional<ArchiveEntry> Lookup(const std::string& absolute_path,
                                       std::shared_ptr<Archive>* archive);

    mutable std::mutex mutex_;
    std::string extension_{kDefaultExtension};
    std::optional<std::string> key_text_;
    bool use_archives_ = true;
    std::function<void(std::string_view)> log_;
    // Open archives by their path in upper case.
    std::unordered_map<std::string, TableEntry> table_;
    // The folder prefix (upper case) that the last lookup resolved to an archive, and its key.
    std::string last_prefix_;
    std::string last_archive_key_;
    size_t max_archives_ = kMaxArchives;
    int max_open_files_ = kMaxOpenFiles;
    std::shared_ptr<std::atomic<int>> open_files_;
};

// Creates a reader and plugs it into the kit's file layer. The start-up keeps the result and
// configures it; UninstallArchiveReader unplugs it.
std::shared_ptr<ArchiveReader> InstallArchiveReader();
void UninstallArchiveReader();

// Path text between UTF-8 and an archive's character code.
std::string Utf8ToArchiveCode(int code_page, std::string_view utf8);
std::string ArchiveCodeToUtf8(int code_page, std::string_view bytes);
// Wildcard match of an archive name: "*" any run, "?" one character of the archive's
// character code; both sides compared in upper case.
bool MatchArchivePattern(int code_page, std::string_view pattern, std::string_view name);
