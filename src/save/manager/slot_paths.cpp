#include <cctype>
#include <cstdio>

#include "kit/files/host_files.h"
#include "kit/files/path_resolver.h"
#include "save/manager/save_manager.h"

namespace {

// A name taken by other files so many times is not worth another try: the rename fails for
// another reason than a taken name.
constexpr int kMostRenameTries = 64;

}  // namespace

std::string SlotFileName(int32_t slot, const std::string& name) {
    if (slot == 0) return name;
    char number[16];
    std::snprintf(number, sizeof number, "%.2i", slot);
    return name + number + ".sav";
}

std::string SlotKey(const std::string& full_path) {
    std::string key = full_path;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string RenameRefusedSave(const std::string& path, const std::string& suffix) {
    // The file as it exists on disk keeps its own name, with the suffix added.
    const std::string source = kit::ResolvePath(path);
    std::string target = source + suffix;
    for (int tries = 0; tries < kMostRenameTries; ++tries, target += "x") {
        if (kit::PathExists(target)) continue;
        if (kit::MovePath(source, target)) return target;
        if (!kit::PathExists(source)) return "";
    }
    return "";
}
