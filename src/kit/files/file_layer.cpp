/*
 * Opens, sizes, reads and lists files by path or integer handle, taking each from either an
 * installed ArchiveProvider or the real file system, whichever the priority puts first, and
 * falling back to the other. Real paths go through ResolvePath, while archive paths are the
 * absolute form of the given path. One mutex-guarded static state holds the provider, the
 * priority, the open streams and the searches. Streams are held by shared_ptr, so a read runs
 * outside the lock even while CloseFile drops the map's reference. FindFirst collects a search's
 * results whole, and FindNext hands them out one at a time.
 */
#include "kit/files/file_layer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "kit/files/path.h"
#include "kit/files/path_resolver.h"

namespace kit {

namespace {

// A real file opened through the layer.
class RealFileStream : public ArchiveStream {
  public:
    // Owns the FILE and closes it on destruction. The size is the one stat reported at opening.
    RealFileStream(std::FILE* file, int64_t size) : file_(file), size_(size) {}
    ~RealFileStream() override { std::fclose(file_); }

    int64_t Read(void* buffer, int64_t size) override {
        // Reads never pass the size known at opening, so bytes appended later are not returned.
        if (size <= 0 || position_ >= size_) return 0;
        size = std::min(size, size_ - position_);
        size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file_);
        // The position follows what fread actually returned, so a short read keeps Tell in step
        // with the file.
        position_ += static_cast<int64_t>(got);
        return static_cast<int64_t>(got);
    }
    bool Seek(int64_t offset, SeekOrigin origin) override {
        int64_t base = origin == SeekOrigin::kBegin     ? 0
                       : origin == SeekOrigin::kCurrent ? position_
                                                        : size_;
        // The target is clamped to [0, size]: on a 100-byte file, offset 10 from the end gives 100
        // and offset -5 from the start gives 0.
        int64_t target = std::clamp<int64_t>(base + offset, 0, size_);
        if (::fseeko(file_, static_cast<off_t>(target), SEEK_SET) != 0) return false;
        // The position changes only when fseeko succeeds.
        position_ = target;
        return true;
    }
    int64_t Tell() const override { return position_; }
    bool AtEnd() const override { return position_ >= size_; }
    int64_t Size() const override { return size_; }

  private:
    std::FILE* file_;
    int64_t size_;
    int64_t position_ = 0;
};

// The status of the regular file a path names; false for anything else. A name that a held
// folder listing shows missing is answered without asking the file system.
bool StatRegularFile(const std::string& path, std::string* resolved, struct stat* st) {
    bool known_missing = false;
    *resolved = ResolvePath(path, &known_missing);
    if (known_missing) return false;
    return ::stat(resolved->c_str(), st) == 0 && S_ISREG(st->st_mode);
}

std::unique_ptr<ArchiveStream> OpenReal(const std::string& path) {
    std::string resolved;
    struct stat st;
    if (!StatRegularFile(path, &resolved, &st)) return nullptr;
    std::FILE* file = std::fopen(resolved.c_str(), "rb");
    if (file == nullptr) return nullptr;
    return std::make_unique<RealFileStream>(file, static_cast<int64_t>(st.st_size));
}

// Lists the folder of the pattern's absolute path and keeps the names that match the pattern's
// last part. Names sort case-insensitively with ties broken bytewise, so "a" and "A" keep a fixed
// order. "." and ".." are put first, except in "/", and are reported as folders with zero size and
// times.
std::vector<FindEntry> FindReal(const std::string& pattern) {
    std::vector<FindEntry> out;
    const std::string absolute = AbsolutePath(pattern);
    const std::string folder = ResolvePath(ParentPath(absolute));
    const std::string wildcard = LastPathPart(ToSlashes(pattern));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return out;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = FoldCase(a), fb = FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    if (folder != "/") names.insert(names.begin(), {".", ".."});
    for (const std::string& name : names) {
        if (!MatchWildcard(wildcard, name)) continue;
        FindEntry entry;
        entry.name = name;
        struct stat st;
        const std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        // An entry whose stat fails keeps the values FindEntry starts with.
        if (::stat(full.c_str(), &st) == 0) {
            entry.is_folder = S_ISDIR(st.st_mode);
            entry.size = entry.is_folder ? 0 : static_cast<int64_t>(st.st_size);
            entry.write_time = static_cast<int64_t>(st.st_mtime);
            // The host keeps no creation time everywhere; the status change time stands in.
            entry.creation_time = static_cast<int64_t>(std::min(st.st_ctime, st.st_mtime));
        }
        if (name == "." || name == "..") {
            entry.is_folder = true;
            entry.size = 0;
            entry.creation_time = entry.write_time = 0;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// The results of one FindFirst, with the index of the entry that FindNext returns next.
struct Search {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Open handles and searches, and the archive settings. Platform state, not game state.
struct FileLayerState {
    std::mutex mutex;
    std::shared_ptr<ArchiveProvider> provider;
    ArchivePriority priority = ArchivePriority::kArchivesFirst;
    std::unordered_map<FileHandle, std::shared_ptr<ArchiveStream>> files;
    // Starts at 0, so the first file handle is 1.
    FileHandle last_file = 0;
    std::unordered_map<FindHandle, Search> searches;
    // Starts at -1, so the first search handle is 0.
    FindHandle last_search = -1;
};

// A function-local static, built on first use; C++ makes that initialization thread-safe.
FileLayerState& State() {
    static FileLayerState state;
    return state;
}

// Copies the provider and priority under the lock so that the archive lookup runs unlocked. The
// copied shared_ptr keeps the provider alive if SetArchiveProvider replaces it meanwhile.
std::shared_ptr<ArchiveProvider> Provider(ArchivePriority* priority) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    *priority = state.priority;
    return state.provider;
}

// Returns nullptr when neither source has the path.
std::unique_ptr<ArchiveStream> OpenAnywhere(const std::string& path) {
    ArchivePriority priority;
    std::shared_ptr<ArchiveProvider> provider = Provider(&priority);
    if (!provider) return OpenReal(path);
    const std::string archive_path = AbsolutePath(path);
    if (priority == ArchivePriority::kArchivesFirst) {
        if (auto stream = provider->Open(archive_path)) return stream;
        return OpenReal(path);
    }
    if (auto stream = OpenReal(path)) return stream;
    return provider->Open(archive_path);
}

std::shared_ptr<ArchiveStream> Lookup(FileHandle handle) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.files.find(handle);
    return it == state.files.end() ? nullptr : it->second;
}

// Next free handle after `last`, never 0 (or negative, for searches never -1).
template <typename Map>
int32_t NextHandle(const Map& map, int32_t last, int32_t lowest) {
    // Wraps from the largest int32 to `lowest` (1 for files, 0 for searches) and skips handles
    // still in the map; for example, last 5 with 6 still open gives 7.
    int32_t h = last;
    do {
        h = h == std::numeric_limits<int32_t>::max() ? lowest : h + 1;
    } while (map.count(h) != 0);
    return h;
}

}  // namespace

void SetArchiveProvider(std::shared_ptr<ArchiveProvider> provider) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.provider = std::move(provider);
}

void SetArchivePriority(ArchivePriority priority) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.priority = priority;
}

FileHandle OpenFile(const std::string& path) {
    if (path.empty()) return kNoFile;
    // The stream is opened before the lock is taken, so file system work does not hold the mutex.
    std::unique_ptr<ArchiveStream> stream = OpenAnywhere(path);
    if (!stream) return kNoFile;
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    FileHandle handle = NextHandle(state.files, state.last_file, 1);
    state.last_file = handle;
    state.files.emplace(handle, std::move(stream));
    return handle;
}

// Returns -1 for an unknown handle, 0 for a null buffer or non-positive size, and otherwise the
// stream's count, which may be below `size`.
int64_t ReadFile(FileHandle handle, void* buffer, int64_t size) {
    auto stream = Lookup(handle);
    if (!stream) return -1;
    if (buffer == nullptr || size <= 0) return 0;
    return stream->Read(buffer, size);
}

int SeekFile(FileHandle handle, int64_t offset, SeekOrigin origin) {
    auto stream = Lookup(handle);
    if (!stream) return -1;
    return stream->Seek(offset, origin) ? 0 : -1;
}

int64_t TellFile(FileHandle handle) {
    auto stream = Lookup(handle);
    return stream ? stream->Tell() : -1;
}

// An unknown handle counts as being at its end.
bool FileAtEnd(FileHandle handle) {
    auto stream = Lookup(handle);
    return stream ? stream->AtEnd() : true;
}

int64_t FileSize(FileHandle handle) {
    auto stream = Lookup(handle);
    return stream ? stream->Size() : -1;
}

bool CloseFile(FileHandle handle) {
    std::shared_ptr<ArchiveStream> stream;
    {
        auto& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.files.find(handle);
        if (it == state.files.end()) return false;
        stream = std::move(it->second);
        state.files.erase(it);
    }
    return true;  // the stream closes here, outside the lock
}

int OpenFileCount() {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<int>(state.files.size());
}

// Returns -1 when neither source has a regular file of that name. FileExists rests on this, so an
// empty file exists.
int64_t FileSizeOf(const std::string& path) {
    if (path.empty()) return -1;
    ArchivePriority priority;
    std::shared_ptr<ArchiveProvider> provider = Provider(&priority);
    auto real_size = [&]() -> int64_t {
        std::string resolved;
        struct stat st;
        if (!StatRegularFile(path, &resolved, &st)) return -1;
        return static_cast<int64_t>(st.st_size);
    };
    if (!provider) return real_size();
    const std::string archive_path = AbsolutePath(path);
    if (priority == ArchivePriority::kArchivesFirst) {
        int64_t size = provider->SizeOf(archive_path);
        return size >= 0 ? size : real_size();
    }
    int64_t size = real_size();
    return size >= 0 ? size : provider->SizeOf(archive_path);
}

bool FileExists(const std::string& path) {
    return FileSizeOf(path) >= 0;
}

// Gives no stamp when, with archives first, an archive holds the path, because the real file would
// not be the one opened.
std::optional<RealFileStamp> StampOfRealFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    ArchivePriority priority;
    std::shared_ptr<ArchiveProvider> provider = Provider(&priority);
    if (provider && priority == ArchivePriority::kArchivesFirst &&
        provider->SizeOf(AbsolutePath(path)) >= 0) {
        return std::nullopt;
    }
    std::string resolved;
    struct stat st;
    if (!StatRegularFile(path, &resolved, &st)) return std::nullopt;
    return StampFromStat(st);
}

namespace {

// Pieces of a whole read: a stop asked between two is answered within one piece's read.
constexpr int64_t kWholeReadPiece = int64_t(4) << 20;

// The block is reserved whole and filled a piece at a time: each piece's pages are first touched
// as it is read, so that a stop is answered within a piece, not after the whole block was set up.
template <typename Bytes>
std::optional<Bytes> ReadRest(ArchiveStream& stream, int64_t size, bool (*keep_going)()) {
    // Reserving the whole size first means the resizes below never reallocate. For example, 10 MiB
    // is read in pieces of 4, 4 and 2 MiB.
    Bytes bytes;
    bytes.reserve(static_cast<size_t>(size));
    while (static_cast<int64_t>(bytes.size()) < size) {
        // Asked before each piece; a null `keep_going` never stops the read.
        if (keep_going != nullptr && !keep_going()) return std::nullopt;
        const size_t at = bytes.size();
        const int64_t piece = std::min(size - static_cast<int64_t>(at), kWholeReadPiece);
        bytes.resize(at + static_cast<size_t>(piece));
        const int64_t got = stream.Read(bytes.data() + at, piece);
        // A read that yields nothing before `size` is reached fails the whole read rather than
        // returning fewer bytes.
        if (got <= 0) return std::nullopt;
        // Shrinks to what was read, and the loop asks for the rest.
        bytes.resize(at + static_cast<size_t>(got));
    }
    return bytes;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::unique_ptr<ArchiveStream> stream = OpenAnywhere(path);
    if (!stream || stream->Size() < 0) return std::nullopt;
    return ReadRest<std::string>(*stream, stream->Size(), nullptr);
}

std::optional<std::vector<uint8_t>> ReadWholeFileBytes(const std::string& path,
                                                       bool (*keep_going)()) {
    if (path.empty()) return std::nullopt;
    std::unique_ptr<ArchiveStream> stream = OpenAnywhere(path);
    if (!stream || stream->Size() < 0) return std::nullopt;
    // When the stream hands over its whole content through TakeWhole, that content is returned and
    // no piece is read.
    if (std::optional<std::vector<uint8_t>> whole = stream->TakeWhole()) return whole;
    return ReadRest<std::vector<uint8_t>>(*stream, stream->Size(), keep_going);
}

// With archives first, the provider's answer stands whenever its Find reports true, even with no
// entries. With real files first, archives are searched only when the real listing is empty, and
// that empty list is returned if they fail too.
std::vector<FindEntry> FindAll(const std::string& pattern) {
    if (pattern.empty()) return {};
    ArchivePriority priority;
    std::shared_ptr<ArchiveProvider> provider = Provider(&priority);
    if (!provider) return FindReal(pattern);
    const std::string archive_pattern = AbsolutePath(pattern);
    std::vector<FindEntry> entries;
    if (priority == ArchivePriority::kArchivesFirst) {
        if (provider->Find(archive_pattern, &entries)) return entries;
        return FindReal(pattern);
    }
    entries = FindReal(pattern);
    if (!entries.empty()) return entries;
    std::vector<FindEntry> archived;
    if (provider->Find(archive_pattern, &archived)) return archived;
    return entries;
}

FindHandle FindFirst(const std::string& pattern, FindEntry* first) {
    Search search;
    search.entries = FindAll(pattern);
    // An empty search returns kNoFind and stores nothing.
    if (search.entries.empty()) return kNoFind;
    if (first) *first = search.entries[0];
    search.next = 1;
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    FindHandle handle = NextHandle(state.searches, state.last_search, 0);
    state.last_search = handle;
    state.searches.emplace(handle, std::move(search));
    return handle;
}

bool FindNext(FindHandle handle, FindEntry* next) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.searches.find(handle);
    // False for an unknown handle or once every entry was returned; the index advances even when
    // `next` is null.
    if (it == state.searches.end() || it->second.next >= it->second.entries.size()) return false;
    if (next) *next = it->second.entries[it->second.next];
    ++it->second.next;
    return true;
}

void FindClose(FindHandle handle) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // An unknown handle is ignored.
    state.searches.erase(handle);
}

}  // namespace kit
