#include "core/datafile/file_bytes.h"

#include <fstream>
#include <string>

#include "kit/files/file_layer.h"
#include "kit/files/host_files.h"

// Through the kit's file layer, so data files are found in archives and under names written in
// another case, like every other file the game reads. A folder is no data file. The bytes go
// straight into the buffer, unzeroed: a large database file is copied once, not twice, and its
// pages are touched by the read alone. The buffer is cut to the bytes read.
std::optional<FileBuffer> ReadDataFileBytes(std::string_view path) {
    const std::string name(path);
    if (name.empty() || kit::IsFolder(name)) return std::nullopt;
    const kit::FileHandle file = kit::OpenFile(name);
    if (file == kit::kNoFile) return std::nullopt;
    std::optional<FileBuffer> bytes;
    const int64_t size = kit::FileSize(file);
    if (size >= 0) {
        bytes.emplace(static_cast<size_t>(size));
        int64_t done = 0;
        while (done < size) {
            const int64_t got = kit::ReadFile(file, bytes->data() + done, size - done);
            if (got < 0) {
                bytes.reset();
                break;
            }
            // The file ended early: it was cut short since its size was taken.
            if (got == 0) break;
            done += got;
        }
        if (bytes) bytes->resize(static_cast<size_t>(done));
    }
    kit::CloseFile(file);
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadDiskFileBytes(std::string_view path) {
    std::ifstream in(std::string(path), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}
