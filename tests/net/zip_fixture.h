#pragma once

// Writes zip archives for the tests with minizip's writer: plain entries, folder entries, entries
// named in a legacy code page and Unix symbolic-link entries.

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace net_test {

struct ZipEntrySpec {
    std::string name;
    std::string data;
    bool symlink = false;  // a Unix symbolic link whose target is `data`
    bool stored = false;   // not compressed
    bool utf8_flag = false;
};

inline bool WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries) {
    zipFile zip = zipOpen64(path.c_str(), 0);
    if (zip == nullptr) return false;
    for (const ZipEntrySpec& entry : entries) {
        zip_fileinfo info{};
        uLong made_by = 0;
        if (entry.symlink) {
            made_by = 3u << 8;  // Unix
            info.external_fa = uLong(S_IFLNK | 0777) << 16;
        }
        const int method = entry.stored ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, made_by,
                                    entry.utf8_flag ? (1u << 11) : 0, 0) != ZIP_OK) {
            zipClose(zip, nullptr);
            return false;
        }
        if (!entry.data.empty())
            zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The hostile archive of the tests: good entries between entries that would land outside the
// folder or plant a link.
inline std::vector<ZipEntrySpec> HostileEntries() {
    return {
        {"good/one.txt", "one"},        {"../escape.txt", "x"}, {"good/../../escape2.txt", "x"},
        {"/tmp/absolute.txt", "x"},     {"C:/drive.txt", "x"},  {"..\\backslash.txt", "x"},
        {"\\\\server\\share.txt", "x"}, {"link", "/etc", true}, {"two.txt", "two"},
    };
}

}  // namespace net_test
