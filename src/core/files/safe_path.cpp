/*
 * Decides whether a name a game gives at run time stays inside the game folder. IsSafeRelativePath
 * judges the text alone, through HasParentFolderPart and a list of refused substrings.
 * StaysInsideFolderOnDisk resolves the folder and the longest existing prefix of the path on disk,
 * then compares their parts with IsAtOrBelow.
 */
#include "core/files/safe_path.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "kit/files/path_resolver.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Parts are split at either separator, and empty parts count. The loop runs while start <= size so
// that the last part is checked: "a/.." gives the parts "a" and "..", which is true.
bool HasParentFolderPart(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// True when `inner` is `outer` or lies below it; both are resolved absolute paths.
bool IsAtOrBelow(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Paths are compared part by part rather than as text, so "/game" does not contain
    // "/gameplay".
    auto outer_part = outer.begin();
    auto inner_part = inner.begin();
    for (; outer_part != outer.end(); ++outer_part, ++inner_part) {
        if (inner_part == inner.end() || *inner_part != *outer_part) return false;
    }
    return true;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path) {
    if (!path.empty() && IsSeparator(path[0])) return false;
    // From the second character on, any "..", even inside a name, is refused. A leading ".." is
    // left to HasParentFolderPart, which lets "..x" pass.
    if (path.size() > 1 && path.find("..", 1) != std::string_view::npos) return false;
    if (HasParentFolderPart(path)) return false;
    for (std::string_view bad : {":", "%", ".\\", "./"}) {
        if (path.find(bad) != std::string_view::npos) return false;
    }
    return true;
}

bool StaysInsideFolderOnDisk(std::string_view folder, std::string_view relative_path,
                             LastName last) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string folder_text = folder.empty() ? std::string(".") : std::string(folder);
    const fs::path base = fs::canonical(kit::ResolvePath(folder_text), error);
    // A folder that cannot be resolved, for example one that does not exist, keeps nothing inside.
    if (error) return false;

    std::string relative(relative_path);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    fs::path target = kit::ResolvePath(folder_text + "/" + relative);
    // The folder itself ("" or ".") has no last name to keep.
    const fs::path last_name = fs::path(relative).filename();
    if (last == LastName::Keep && !last_name.empty() && last_name != ".")
        target = target.parent_path();
    // The longest prefix that exists, counting a link as existing even when it leads nowhere.
    while (!fs::exists(fs::symlink_status(target, error))) {
        const fs::path parent = target.parent_path();
        // The walk reached the root or an empty path without finding anything that exists.
        if (parent == target || parent.empty()) return false;
        target = parent;
    }
    // Resolving follows every link in the prefix; a dangling or looping link makes this fail, and
    // the name is refused.
    const fs::path resolved = fs::canonical(target, error);
    if (error) return false;
    return IsAtOrBelow(resolved, base);
}
