#include "core/files/safe_path.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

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

}  // namespace

bool IsSafeRelativePath(std::string_view path) {
    if (!path.empty() && IsSeparator(path[0])) return false;
    if (path.size() > 1 && path.find("..", 1) != std::string_view::npos) return false;
    if (HasParentFolderPart(path)) return false;
    for (std::string_view bad : {":", "%", ".\\", "./"}) {
        if (path.find(bad) != std::string_view::npos) return false;
    }
    return true;
}
