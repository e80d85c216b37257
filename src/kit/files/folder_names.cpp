#include "kit/files/folder_names.h"

#include <dirent.h>

#include <memory>
#include <string_view>

namespace kit {

std::optional<std::vector<std::string>> ReadFolderNames(const std::string& folder) {
    // Closed however the read ends, the lack of memory included.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

}  // namespace kit
