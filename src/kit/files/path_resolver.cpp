#include "kit/files/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/files/path.h"

namespace kit {

namespace {

bool NameExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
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

    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++holds_;
    }

    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--holds_ == 0) listed_while_held_.clear();
    }

  private:
    // Sorted names of a folder, or null when it cannot be listed.
    const std::vector<std::string>* Listing(const std::string& folder, bool fresh, bool* cached) {
        auto it = listings_.find(folder);
        if (it != listings_.end() && !fresh) {
            *cached = true;
            return &it->second;
        }
        *cached = false;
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
        auto& slot = listings_[folder];
        slot = std::move(names);
        return &slot;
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
            if (found == nullptr && cached && !listed_while_held_.contains(folder)) {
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
    std::unordered_map<std::string, std::vector<std::string>> listings_;
    int holds_ = 0;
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

HeldFolderListings::HeldFolderListings() {
    Cache().Hold();
}

HeldFolderListings::~HeldFolderListings() {
    Cache().Release();
}

}  // namespace kit
