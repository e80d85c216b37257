/*
 * Classifies a path from at most the first 64 bytes of its file. The "DX" magic, the version and
 * the high half of the flags word decide the result. ProbeArchiveFile handles a path that is not a
 * readable regular file by checking for a folder or file named like the path without its
 * extension. Otherwise it passes what it read to ProbeArchiveBytes.
 */
#include "core/archive/archive_probe.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/archive/archive_format.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"

namespace af = archive_format;

int ProbeArchiveBytes(const unsigned char* bytes, size_t size) {
    // Copying into a zeroed 64-byte buffer lets a short input be read at every header offset, with
    // missing bytes counted as zero.
    unsigned char header[af::kHeaderSize] = {};
    std::memcpy(header, bytes, std::min(size, af::kHeaderSize));
    if (size < 2 || header[0] != 'D' || header[1] != 'X') return kProbeNotArchive;
    const unsigned version = header[af::kVersionOffset] | header[af::kVersionOffset + 1] << 8;
    if (version != af::kVersion) return kProbeOtherVersion;
    const uint32_t w = static_cast<uint32_t>(header[af::kFlagsOffset]) |
                       static_cast<uint32_t>(header[af::kFlagsOffset + 1]) << 8 |
                       static_cast<uint32_t>(header[af::kFlagsOffset + 2]) << 16 |
                       static_cast<uint32_t>(header[af::kFlagsOffset + 3]) << 24;
    // A flags word below 0x10000 has nothing in its high half, which means format 10 whatever its
    // low 16 bits hold.
    if (w < 0x10000) return kProbeFormat10;
    switch (w >> 16) {
        case af::kFormatMark11:
            return kProbeFormat11;
        case af::kFormatMark12:
            return kProbeFormat12;
        case af::kFormatMarkKeyFile:
            return kProbeKeyFileFormat;
        default:
            return kProbeUnknownFormat;
    }
}

int ProbeArchiveFile(const std::string& path) {
    const std::string resolved = kit::ResolvePath(path);
    struct stat st;
    std::FILE* file = nullptr;
    if (::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        file = std::fopen(resolved.c_str(), "rb");
    }
    if (file == nullptr) {
        // Not a readable file: a folder (or file) named like the path without its extension?
        const std::string absolute = kit::AbsolutePath(path);
        // The dot counts as an extension only when it comes after the last slash. For example,
        // /a.b/c keeps /a.b/c as its stem, while /a.b/c.d becomes /a.b/c.
        const size_t dot = absolute.rfind('.');
        const size_t slash = absolute.rfind('/');
        const bool has_dot =
            dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string stem = kit::ResolvePath(has_dot ? absolute.substr(0, dot) : absolute);
        return ::stat(stem.c_str(), &st) == 0 ? kProbeFolder : kProbeMissing;
    }
    unsigned char header[af::kHeaderSize] = {};
    // A file shorter than 64 bytes gives a smaller `got`, and the classification then sees only
    // those bytes.
    const size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    return ProbeArchiveBytes(header, got);
}
