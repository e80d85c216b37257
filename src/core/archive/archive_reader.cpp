/*
 * Serves files of the kit's file layer from archives. An absolute path is split at the first
 * folder prefix that has an archive file beside it (the prefix plus the set extension). The rest
 * of the path is converted to the archive's code page and looked up inside. Opened archives live
 * in a table keyed by their upper-cased path; streams share them through shared pointers, and
 * preloads hold a reference count. Idle archives are closed when the table is full or a setting
 * changes. Public members that touch the table or settings take the mutex, private helpers expect
 * it held, and decoding and listing run outside it.
 */
#include "core/archive/archive_reader.h"

#include <sys/stat.h>

#include "core/archive/archive_format.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"
#include "kit/system/code_page.h"

namespace {

// Counts itself among the open archive files while it lives.
class CountedStream : public kit::ArchiveStream {
  public:
    // Wraps a stream whose open was already counted; the destructor gives that count back. Because
    // the counter is shared, this still works after the reader itself is destroyed.
    CountedStream(std::unique_ptr<kit::ArchiveStream> inner,
                  std::shared_ptr<std::atomic<int>> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    ~CountedStream() override { count_->fetch_sub(1); }
    int64_t Read(void* buffer, int64_t size) override { return inner_->Read(buffer, size); }
    bool Seek(int64_t offset, kit::SeekOrigin origin) override {
        return inner_->Seek(offset, origin);
    }
    int64_t Tell() const override { return inner_->Tell(); }
    bool AtEnd() const override { return inner_->AtEnd(); }
    int64_t Size() const override { return inner_->Size(); }
    std::optional<std::vector<uint8_t>> TakeWhole() override { return inner_->TakeWhole(); }

  private:
    std::unique_ptr<kit::ArchiveStream> inner_;
    std::shared_ptr<std::atomic<int>> count_;
};

// The real file behind an archive path: as written when it exists, else found without regard
// to case like every other path of the file layer.
std::string DiskPath(const std::string& path) {
    struct stat st;
    // The path is tried as written first, so case-insensitive resolution runs only when that stat
    // fails.
    if (::stat(path.c_str(), &st) == 0) return path;
    return kit::ResolvePath(path);
}

// 1970-01-01 in Windows file time (100 ns units since 1601-01-01).
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

int64_t FileTimeToUnixSeconds(uint64_t file_time) {
    // File times before 1970 read as 0. Example: kUnixEpochFileTime + 10000000 gives 1 second.
    if (file_time < kUnixEpochFileTime) return 0;
    return static_cast<int64_t>((file_time - kUnixEpochFileTime) / 10000000ull);
}

// Length of one character of `code_page` starting at `text[i]`.
size_t CharLength(int code_page, std::string_view text, size_t i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    size_t n = 1;
    // Code pages 1200 and 1201 are UTF-16, two bytes per unit; 65001 is UTF-8, sized by its lead
    // byte; other code pages use the kit's lead-byte test.
    if (code_page == 1200 || code_page == 1201) {
        n = 2;
    } else if (code_page == 65001) {
        n = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    } else if (kit::IsLeadByte(code_page, byte)) {
        n = 2;
    }
    // Never steps past the end of the text: a cut character at the end counts as just the bytes
    // that remain.
    return std::min(n, text.size() - i);
}

// The code pages of one or two bytes a character that the kit converts.
bool IsByteCodePage(int code_page) {
    return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950 ||
           code_page == 1252;
}

}  // namespace

std::string Utf8ToArchiveCode(int code_page, std::string_view utf8) {
    if (IsByteCodePage(code_page)) return kit::Utf8ToCodePage(code_page, utf8);
    switch (code_page) {
        case 1200:
        case 1201: {
            std::string out;
            for (char16_t c : kit::Utf8ToUtf16(utf8)) {
                // Code page 1200 writes each UTF-16 unit low byte first; 1201 writes it high byte
                // first.
                const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                out += code_page == 1200 ? lo : hi;
                out += code_page == 1200 ? hi : lo;
            }
            return out;
        }
        default:
            return std::string(utf8);
    }
}

std::string ArchiveCodeToUtf8(int code_page, std::string_view bytes) {
    if (IsByteCodePage(code_page)) return kit::CodePageToUtf8(code_page, bytes);
    switch (code_page) {
        case 1200:
        case 1201: {
            std::u16string text;
            // A final odd byte has no partner and is dropped.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const auto a = static_cast<uint8_t>(bytes[i]),
                           b = static_cast<uint8_t>(bytes[i + 1]);
                text += static_cast<char16_t>(code_page == 1200 ? (a | b << 8) : (b | a << 8));
            }
            return kit::Utf16ToUtf8(text);
        }
        default:
            return std::string(bytes);
    }
}

// Both sides are upper-cased first, so the match ignores case as UpperArchiveName defines it. "?"
// consumes one whole character of the code page, never half of a double-byte one.
bool MatchArchivePattern(int code_page, std::string_view pattern_in, std::string_view name_in) {
    const std::string pattern = UpperArchiveName(pattern_in);
    const std::string name = UpperArchiveName(name_in);
    // Greedy match with one backtrack point at the last "*".
    size_t p = 0, n = 0;
    size_t star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '?') {
            n += CharLength(code_page, name, n);
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where the name stood; a later mismatch retries with the star
            // covering one more character.
            star = p++;
            mark = n;
        } else if (p < pattern.size()) {
            const size_t pl = CharLength(code_page, pattern, p);
            const size_t nl = CharLength(code_page, name, n);
            if (pl == nl && pattern.compare(p, pl, name, n, nl) == 0) {
                p += pl;
                n += nl;
            } else if (star != std::string::npos) {
                p = star + 1;
                mark += CharLength(code_page, name, mark);
                n = mark;
            } else {
                return false;
            }
        } else if (star != std::string::npos) {
            p = star + 1;
            mark += CharLength(code_page, name, mark);
            n = mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars match the empty remainder, so "*" alone matches any name, including an empty
    // one.
    return p == pattern.size();
}

// The open-file counter lives on the heap so the streams handed out can share it.
ArchiveReader::ArchiveReader() : open_files_(std::make_shared<std::atomic<int>>(0)) {}

void ArchiveReader::SetArchiveFileExtension(std::string_view extension) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty extension, or one of 63 or more bytes, falls back to the default extension.
    if (extension.empty() || extension.size() >= 63) {
        extension_ = std::string(kDefaultExtension);
    } else {
        extension_ = std::string(extension);
    }
    ForgetIdleArchives();
}

void ArchiveReader::SetArchiveKeyText(std::optional<std::string_view> key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!key) {
        key_text_.reset();
    } else {
        // Longer texts are cut to 63 bytes; an empty text stays a set key, distinct from none,
        // which selects the default string.
        key_text_ = std::string(key->substr(0, archive_format::kMaxKeyStringLength));
    }
    ForgetIdleArchives();
}

void ArchiveReader::SetArchivePriorityFlag(int flag) {
    // 0 puts archives before real files; any other value puts real files first.
    kit::SetArchivePriority(flag == 0 ? kit::ArchivePriority::kArchivesFirst
                                      : kit::ArchivePriority::kRealFilesFirst);
}

void ArchiveReader::SetUseArchives(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    use_archives_ = on;
}

void ArchiveReader::SetLog(std::function<void(std::string_view)> log) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_ = std::move(log);
}

std::string ArchiveReader::KeyText() const {
    return key_text_ ? *key_text_ : std::string(archive_format::kDefaultKeyString);
}

void ArchiveReader::ForgetIdleArchives() {
    // Archives that a lookup opened under the old setting would keep it: close them.
    CloseIdleArchives();
    // Clearing the remembered prefix makes the next lookup search afresh, so it cannot reuse an
    // archive opened under the old setting.
    last_prefix_.clear();
    last_archive_key_.clear();
}

void ArchiveReader::CloseIdleArchives() {
    for (auto it = table_.begin(); it != table_.end();) {
        // The table's own pointer is the only one: no open file reads from the archive.
        if (it->second.preload_references <= 0 && it->second.archive.use_count() == 1) {
            it = table_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<Archive> ArchiveReader::FindOrOpenArchive(const std::string& archive_path) {
    // The upper-cased path is the table key, so paths that differ only in case share one entry.
    const std::string key = UpperArchiveName(archive_path);
    auto it = table_.find(key);
    if (it != table_.end()) return it->second.archive;
    const std::string disk = DiskPath(archive_path);
    struct stat st;
    if (::stat(disk.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // At the limit, idle archives are closed first. If the table is still full, nothing is opened,
    // and the caller moves on as if no archive existed at this prefix.
    if (table_.size() >= max_archives_) {
        CloseIdleArchives();
        if (table_.size() >= max_archives_) return nullptr;
    }
    // The archive is opened with the key text current at this moment; a later key change closes it
    // only once it is idle.
    std::shared_ptr<Archive> archive = Archive::Open(OpenArchiveFileSource(disk), KeyText());
    if (!archive) return nullptr;
    table_[key] = TableEntry{archive, 0};
    return archive;
}

std::optional<ArchiveReader::Located> ArchiveReader::SplitArchivePath(const std::string& absolute,
                                                                      bool last_is_leaf) {
    const std::vector<std::string> parts = kit::SplitPath(kit::ToSlashes(absolute));
    if (parts.empty()) return std::nullopt;
    // For a file path, the last part is the file itself and is never tried as an archive's stem.
    const size_t folders = last_is_leaf ? parts.size() - 1 : parts.size();
    auto inner_from = [&](size_t k) {
        std::string inner;
        for (size_t i = k; i < parts.size(); ++i) {
            if (!inner.empty()) inner += '/';
            inner += parts[i];
        }
        return inner;
    };
    // The archive that the last lookup resolved is used again for paths below its prefix.
    if (!last_prefix_.empty()) {
        std::string upper_prefix;
        for (size_t k = 0; k < folders; ++k) {
            upper_prefix += "/" + UpperArchiveName(parts[k]);
            if (upper_prefix.size() > last_prefix_.size()) break;
            if (upper_prefix == last_prefix_) {
                auto it = table_.find(last_archive_key_);
                if (it != table_.end()) return Located{it->second.archive, inner_from(k + 1)};
                break;
            }
        }
    }
    std::string prefix;
    // Shorter prefixes are tried first, so the outermost archive on the path wins.
    for (size_t k = 0; k < folders; ++k) {
        prefix += "/" + parts[k];
        const std::string archive_path = prefix + "." + extension_;
        if (std::shared_ptr<Archive> archive = FindOrOpenArchive(archive_path)) {
            last_prefix_ = UpperArchiveName(prefix);
            last_archive_key_ = UpperArchiveName(archive_path);
            return Located{archive, inner_from(k + 1)};
        }
    }
    return std::nullopt;
}

std::optional<ArchiveEntry> ArchiveReader::Lookup(const std::string& absolute_path,
                                                  std::shared_ptr<Archive>* archive) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!use_archives_) return std::nullopt;
    const std::optional<Located> located = SplitArchivePath(absolute_path, true);
    if (!located) return std::nullopt;
    // Names inside the archive are compared in its code page, so the UTF-8 inner path is converted
    // first.
    const std::optional<ArchiveEntry> entry = located->archive->FindFile(
        Utf8ToArchiveCode(located->archive->code_page(), located->inner_path));
    if (entry) *archive = located->archive;
    return entry;
}

std::unique_ptr<kit::ArchiveStream> ArchiveReader::Open(const std::string& absolute_path) {
    std::shared_ptr<Archive> archive;
    const std::optional<ArchiveEntry> entry = Lookup(absolute_path, &archive);
    if (!entry) return nullptr;
    // fetch_add reserves a slot before the check, so two concurrent opens cannot both slip past
    // the limit; a refused open gives its slot back.
    if (open_files_->fetch_add(1) >= max_open_files_) {
        open_files_->fetch_sub(1);
        std::function<void(std::string_view)> log;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The callback is copied under the lock and called outside it, so logging cannot block
            // other lookups.
            log = log_;
        }
        if (log) log(kTooManyFilesMessage);
        return nullptr;
    }
    // Decoding happens outside the lock: other threads may open files meanwhile.
    std::unique_ptr<kit::ArchiveStream> stream = archive->OpenStream(*entry);
    if (!stream) {
        open_files_->fetch_sub(1);
        return nullptr;
    }
    return std::make_unique<CountedStream>(std::move(stream), open_files_);
}

int64_t ArchiveReader::SizeOf(const std::string& absolute_path) {
    std::shared_ptr<Archive> archive;
    const std::optional<ArchiveEntry> entry = Lookup(absolute_path, &archive);
    // -1 means the path lies in no archive, or the archive has no such entry.
    return entry ? static_cast<int64_t>(entry->size) : -1;
}

bool ArchiveReader::Find(const std::string& absolute_pattern, std::vector<kit::FindEntry>* out) {
    std::shared_ptr<Archive> archive;
    std::string inner_folder, pattern;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!use_archives_) return false;
        const std::optional<Located> located = SplitArchivePath(absolute_pattern, true);
        if (!located) return false;
        archive = located->archive;
        const size_t slash = located->inner_path.rfind('/');
        // The pattern is the last part of the inner path and the folder is everything before it; a
        // pattern directly under the archive's top has an empty folder.
        inner_folder = slash == std::string::npos ? "" : located->inner_path.substr(0, slash);
        pattern = slash == std::string::npos ? located->inner_path
                                             : located->inner_path.substr(slash + 1);
    }
    const int cp = archive->code_page();
    const std::optional<uint64_t> directory =
        archive->FindDirectory(Utf8ToArchiveCode(cp, inner_folder));
    if (!directory) return false;
    const std::optional<std::vector<ArchiveEntry>> entries = archive->ListDirectory(*directory);
    if (!entries) return false;
    const std::string code_pattern = Utf8ToArchiveCode(cp, pattern);
    std::vector<kit::FindEntry> found;
    for (const ArchiveEntry& entry : *entries) {
        if (!MatchArchivePattern(cp, code_pattern, entry.name)) continue;
        kit::FindEntry result;
        result.name = ArchiveCodeToUtf8(cp, entry.name);
        result.is_folder = entry.is_directory;
        result.size = entry.is_directory ? 0 : static_cast<int64_t>(entry.size);
        result.creation_time = FileTimeToUnixSeconds(entry.creation_time);
        result.write_time = FileTimeToUnixSeconds(entry.write_time);
        found.push_back(std::move(result));
    }
    std::vector<std::string> dots{"."};
    // Directory 0 gets "." only; any other directory gets both "." and "..", each added only when
    // the pattern matches it.
    if (*directory != 0) dots.push_back("..");
    for (const std::string& dot : dots) {
        if (!MatchArchivePattern(cp, code_pattern, dot)) continue;
        kit::FindEntry result;
        result.name = dot;
        result.is_folder = true;
        found.push_back(std::move(result));
    }
    // With no match at all, the method reports false and leaves *out untouched.
    if (found.empty()) return false;
    *out = std::move(found);
    return true;
}

int ArchiveReader::PreloadArchive(const std::string& path) {
    const std::string absolute = kit::AbsolutePath(path);
    // The path is upper-cased like the lookup keys, so an archive that a lookup already opened
    // from disk is found here and replaced.
    const std::string key = UpperArchiveName(absolute);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = table_.find(key);
    // When the archive is already in memory, only its preload count grows, so each successful
    // preload needs its own release.
    if (it != table_.end() && it->second.archive->in_memory()) {
        ++it->second.preload_references;
        return 0;
    }
    std::shared_ptr<Archive> archive =
        Archive::Open(ReadArchiveFileIntoMemory(DiskPath(absolute)), KeyText());
    // Preloading also unkeys the whole archive tree once. A failure to read or unkey returns -1
    // and leaves the table unchanged.
    if (!archive || !archive->UnkeyArchiveTree()) return -1;
    if (it != table_.end()) {
        // An archive read from disk before: the copy in memory takes its place; files already
        // open keep reading from the disk copy.
        it->second.archive = archive;
        ++it->second.preload_references;
        return 0;
    }
    if (table_.size() >= max_archives_) {
        CloseIdleArchives();
        if (table_.size() >= max_archives_) return -1;
    }
    table_[key] = TableEntry{archive, 1};
    return 0;
}

void ArchiveReader::ReleasePreloadedArchive(const std::string& path) {
    const std::string key = UpperArchiveName(kit::AbsolutePath(path));
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = table_.find(key);
    // Releasing an unknown path only closes idle archives. The count may drop below zero, which
    // CloseIdleArchives treats like zero.
    if (it != table_.end()) --it->second.preload_references;
    CloseIdleArchives();
}

size_t ArchiveReader::OpenArchiveCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_.size();
}

int ArchiveReader::OpenFileCount() const {
    // Read through the atomic without the mutex, so the value can change right after it is read.
    return open_files_->load();
}

void ArchiveReader::SetLimitsForTest(size_t max_archives, int max_open_files) {
    std::lock_guard<std::mutex> lock(mutex_);
    max_archives_ = max_archives;
    max_open_files_ = max_open_files;
}

std::shared_ptr<ArchiveReader> InstallArchiveReader() {
    auto reader = std::make_shared<ArchiveReader>();
    kit::SetArchiveProvider(reader);
    return reader;
}

void UninstallArchiveReader() {
    kit::SetArchiveProvider(nullptr);
}
