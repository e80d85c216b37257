#pragma once

// For the libraries the player's tests preload (LD_PRELOAD): whether a file the program opened
// is the one the test names by the end of its path. Nothing here allocates, so it may run inside
// the calls those libraries stand in for.

#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace preload {

// Whether `path` ends in `name`; false when either is missing or `name` is empty.
inline bool PathEndsIn(const char* path, const char* name) {
    if (path == nullptr || name == nullptr || *name == '\0') return false;
    const size_t length = std::strlen(path);
    const size_t name_length = std::strlen(name);
    return length >= name_length && std::strcmp(path + length - name_length, name) == 0;
}

// Whether the file open at `fd` has a path that ends in `name`; its path is then in `path`.
inline bool OpenFileEndsIn(int fd, const char* name, char (&path)[PATH_MAX]) {
    if (fd < 0) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return PathEndsIn(path, name);
}

}  // namespace preload
