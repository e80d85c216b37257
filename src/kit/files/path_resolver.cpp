#include "kit/files/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/files/file_stamp.h"
#include "kit/files/path.h"

namespace kit {

namespace {

bool NameExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<RealFileStamp> StampOfFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return StampFromStat(st);
}

// A folder's modification time is trusted to show a later change only when it lay this far back
// when the folder was listed: a change within the file system clock's last tick could otherwise
// keep it.
constexpr int64_t kSettledNs = 2'000'000'000;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Folder listings by absolute folder path. Shared by all threads that use the file layer.
class ListingCache {
  public:
    std::string Resolve(const std::string& absolute) {
        std::lock_guard<std::mutex> lock(mutex_);
        bool used_cache = false;
        bool complete = false;
        std::string path = Walk(absolute, /*fresh=*/false, &used_cache, &complete);
        if (complete && used_cache && !NameExists(path)) {
            // A cached listing named an entry that has gone since: read everything again.
            listings_.clear();
            path = Walk(absolute, /*fresh=*/true, &used_cache, &complete);
        }
        return path;
    }

    // True when a hold lives and a listing read during it shows that `absolute` names nothing;
    // then `*walked` is the path as resolved so far.
    bool HeldListingShowsMissing(const std::string& absolute, std::string* walked) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (holds_ == 0) return false;
        bool used_cache = false;
        bool complete = false;
        bool trusted_miss = false;
        *walked = Walk(absolute, /*fresh=*/false, &used_cache, &complete, &trusted_miss);
        return trusted_miss;
    }

    void Forget(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (folder == "/") {
            listings_.clear();
            return;
        }
        const std::string prefix = folder + "/";
        for (auto it = listings_.begin(); it != listings_.end();) {
            if (it->first == folder || it->first.compare(0, prefix.size(), prefix) == 0) {
                it = listings_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void ForgetAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        listings_.clear();
    }

    int64_t ListingsRead() {
        std::lock_guard<std::mutex> lock(mutex_);
        return listings_read_;
    }

    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++holds_;
    }

    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--holds_ == 0) listed_while_held_.clear();
    }

  private:
    struct Listed {
        std::vector<std::string> names;  // sorted
        // The folder's stamp, taken before its names were read, when its times had settled.
        std::optional<RealFileStamp> settled_stamp;
    };

    // Sorted names of a folder, or null when it cannot be listed.
    const std::vector<std::string>* Listing(const std::string& folder, bool fresh, bool* cached) {
        auto it = listings_.find(folder);
        if (it != listings_.end() && !fresh) {
            *cached = true;
            return &it->second.names;
        }
        *cached = false;
        std::optional<RealFileStamp> stamp = StampOfFolder(folder);
        // An entry added, removed or renamed later sets the modification time to that moment,
        // so a time that lay this far back then cannot come again.
        if (stamp && stamp->modified_ns > NowNs() - kSettledNs) {
            stamp.reset();
        }
        ++listings_read_;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            if (it != listings_.end()) listings_.erase(it);
            return nullptr;
        }
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        if (holds_ > 0) listed_while_held_.insert(folder);
        Listed& slot = listings_[folder];
        slot = Listed{std::move(names), stamp};
        return &slot.names;
    }

    // Whether the cached listing of `folder` still shows it: a miss in it is then no reason to
    // list the folder again. A game's lookups probe names that never exist (archives beside
    // each folder of its path), and a folder above the game may hold thousands of entries.
    bool ListingStillShows(const std::string& folder) const {
        auto it = listings_.find(folder);
        if (it == listings_.end() || !it->second.settled_stamp) return false;
        return StampOfFolder(folder) == it->second.settled_stamp;
    }

    // The entry of `names` that `part` names (an exact match first, then the first in byte
    // order that matches without regard to case); null when none does.
    static const char* Match(const std::vector<std::string>& names, std::string_view part,
                             size_t* length) {
        *length = part.size();
        const auto exact = std::lower_bound(
            names.begin(), names.end(), part,
            [](const std::string& name, std::string_view p) { return std::string_view(name) < p; });
        if (exact != names.end() && *exact == part) return exact->data();
        for (const std::string& name : names) {
            if (name.size() == part.size() && SameFoldedCase(name, part)) return name.data();
        }
        return nullptr;
    }

    static bool SameFoldedCase(std::string_view a, std::string_view b) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        for (size_t i = 0; i < a.size(); ++i) {
            if (fold(a[i]) != fold(b[i])) return false;
        }
        return true;
    }

    // `*trusted_miss` tells a part missing from a folder that could be listed. While a hold lives
    // that listing was read during it: a miss in an older one lists the folder again.
    std::string Walk(const std::string& absolute, bool fresh, bool* used_cache, bool* complete,
                     bool* trusted_miss = nullptr) {
        static const std::string kRoot = "/";
        std::string current;
        current.reserve(absolute.size() + 1);
        *complete = true;
        for (size_t start = 0; start < absolute.size();) {
            size_t end = absolute.find('/', start);
            if (end == std::string::npos) end = absolute.size();
            const std::string_view part(absolute.data() + start, end - start);
            start = end + 1;
            if (part.empty()) continue;
            if (!*complete) {
                current.append("/").append(part);
                continue;
            }
            const std::string& folder = current.empty() ? kRoot : current;
            bool cached = false;
            size_t length = 0;
            const std::vector<std::string>* names = Listing(folder, fresh, &cached);
            const char* found = names ? Match(*names, part, &length) : nullptr;
            if (found == nullptr && cached && !listed_while_held_.contains(folder) &&
                !ListingStillShows(folder)) {
                names = Listing(folder, /*fresh=*/true, &cached);
                found = names ? Match(*names, part, &length) : nullptr;
            }
            if (cached) *used_cache = true;
            if (found == nullptr) {
                if (trusted_miss != nullptr) *trusted_miss = names != nullptr;
                *complete = false;
                current.append("/").append(part);
                continue;
            }
            current.append("/").append(found, length);
        }
        return current.empty() ? "/" : current;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Listed> listings_;
    int holds_ = 0;
    int64_t listings_read_ = 0;
    // Folders listed since the first living hold began: their listings are trusted for misses.
    std::unordered_set<std::string> listed_while_held_;
};

ListingCache& Cache() {
    static ListingCache cache;
    return cache;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    if (NameExists(absolute)) return absolute;
    return Cache().Resolve(absolute);
}

std::string ResolvePath(const std::string& path, bool* known_missing) {
    const std::string absolute = AbsolutePath(path);
    std::string walked;
    *known_missing = Cache().HeldListingShowsMissing(absolute, &walked);
    if (*known_missing) return walked;
    if (NameExists(absolute)) return absolute;
    return Cache().Resolve(absolute);
}

void ForgetFolderListings(const std::string& absolute_folder) {
    Cache().Forget(AbsolutePath(absolute_folder));
}

void ForgetAllFolderListings() {
    Cache().ForgetAll();
}

int64_t FolderListingsRead() {
    return Cache().ListingsRead();
}

HeldFolderListings::HeldFolderListings() {
    Cache().Hold();
}

HeldFolderListings::~HeldFolderListings() {
    Cache().Release();
}

}  // namespace kit
