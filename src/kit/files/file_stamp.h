#pragma once

// What tells one state of a real file or folder from another, as the file system reports it.

#include <sys/stat.h>

#include <cstdint>

namespace kit {

// Where it lives, its size, and when it was last written and last changed in any way (times in
// nanoseconds since 1970 UTC). A file written again gets a later change time whatever its other
// times are set to, within the resolution of the file system's clock; a folder gets later times
// when an entry is added to it, removed from it or renamed in it.
struct RealFileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;
    bool operator==(const RealFileStamp&) const = default;
};

inline int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

inline RealFileStamp StampFromStat(const struct stat& st) {
    return RealFileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                         static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim),
                         Nanoseconds(st.st_ctim)};
}

}  // namespace kit
