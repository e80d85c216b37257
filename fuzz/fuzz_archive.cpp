// Feeds arbitrary bytes to the archive reader as an archive image: the header and its tables are
// read, every directory is listed and walked, every file is opened and read whole (and opened
// again and handed over whole), and the tree is unkeyed in place as a preload does. Nothing may
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/archive/archive.h"
#include "core/archive/archive_codec.h"

namespace {

void Walk(Archive& archive, uint64_t directory, int depth) {
    if (depth > 8) return;
    const auto entries = archive.ListDirectory(directory);
    if (!entries) return;
    size_t visited = 0;
    for (const ArchiveEntry& entry : *entries) {
        if (++visited > 64) break;
        if (entry.is_directory) {
            Walk(archive, entry.data_offset, depth + 1);
            continue;
        }
        archive.FindFile(entry.name);
        if (auto stream = archive.OpenStream(entry)) {
            std::vector<uint8_t> buffer(4096);
            while (stream->Read(buffer.data(), static_cast<int64_t>(buffer.size())) > 0) {
            }
            stream->Seek(-3, kit::SeekOrigin::kEnd);
            stream->Read(buffer.data(), 10);
        }
        // Handed over whole, as a whole read of the file layer takes it.
        if (auto stream = archive.OpenStream(entry)) {
            uint8_t byte = 0;
            if (const auto whole = stream->TakeWhole()) stream->Read(&byte, 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses between the whole archive and the decoders on their own.
    if (size > 0 && data[0] == 0xA5) {
        std::span<const uint8_t> stream(data + 1, size - 1);
        if (auto n = ArchiveLzUnpackedSize(stream); n && *n < (1u << 20)) {
            std::vector<uint8_t> out(*n);
            DecodeArchiveLz(stream, out);
        }
        if (auto n = ArchiveHuffmanUnpackedSize(stream); n && *n < (1u << 20)) {
            std::vector<uint8_t> out(*n);
            DecodeArchiveHuffman(stream, out);
        }
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    for (bool preload : {false, true}) {
        auto archive = Archive::Open(MakeArchiveMemorySource(bytes), "QKMWTZPJ");
        if (!archive) return 0;
        if (preload) archive->UnkeyArchiveTree();
        Walk(*archive, 0, 0);
        archive->FindFile("..\\A");
        archive->FindFile("BASICDATA/GAME.DAT");
        archive->FindDirectory("a/../b/./c");
    }
    return 0;
}
