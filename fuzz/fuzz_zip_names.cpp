// Zip archives from a download: entry listing, entry data and the check that keeps every entry
// name inside the unpacking folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/zip/zip_reader.h"
#include "net/zip/extract_zip.h"

namespace {

// A name the check lets through must stay below the folder.
void CheckSafeName(std::string_view name) {
    const std::string path = SafeZipEntryPath(name);
    if (path.empty()) return;
    if (path.front() == '/' || path.find(':') != std::string::npos ||
        path.find('\\') != std::string::npos) {
        __builtin_trap();
    }
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") __builtin_trap();
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckSafeName(std::string_view(reinterpret_cast<const char*>(data), size));
    auto reader = kit::ZipReader::OpenMemory(data, size);
    if (!reader) return 0;
    std::vector<char> buffer(81920);
    for (int entry = 0; entry < 64; ++entry) {
        kit::ZipEntryInfo info;
        if (reader->Current(info) != kit::ZipStep::Ok) break;
        CheckSafeName(info.name);
        if (reader->OpenEntry()) {
            // Read at most a few blocks of each entry.
            for (int block = 0; block < 16; ++block) {
                if (reader->Read(buffer.data(), buffer.size()) <= 0) break;
            }
            reader->CloseEntry();
        }
        if (reader->Next() != kit::ZipStep::Ok) break;
    }
    return 0;
}
