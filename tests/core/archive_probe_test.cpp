// What ProbeArchiveFile makes of files and folders.

#include "core/archive/archive_probe.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Builds a fake archive header of `size` bytes: the two magic bytes at 0, the version
// little-endian at 2–3, and the flags little-endian at 44–47. Any field that lies past `size` is
// left out, so a short header simply stops early. For example, Header("DX", 8, 300u << 16 | 1)
// puts 1 in byte 44, 0 in byte 45, and the value 300 across bytes 46–47.
std::string Header(const char* magic, uint16_t version, uint32_t flags, size_t size = 64) {
    std::string h(size, '\0');
    for (size_t i = 0; i < 2 && i < size; ++i) h[i] = magic[i];
    if (size >= 4) {
        h[2] = static_cast<char>(version);
        h[3] = static_cast<char>(version >> 8);
    }
    for (int i = 0; i < 4 && 44 + i < static_cast<int>(size); ++i) {
        h[44 + i] = static_cast<char>(flags >> (8 * i));
    }
    return h;
}

}  // namespace

TEST(ArchiveProbeTest, ClassifiesHeaders) {
    struct Case {
        std::string bytes;
        int expected;
    };
    // As these cases expect, the upper 16 bits of the flags pick the format. Zero gives format 10
    // whatever the lower bits hold, 300 gives 11, 314 gives 12, 1000 the key-file format, and 5 an
    // unknown one. Version 6 counts as another version, and a wrong magic counts as no archive.
    const std::vector<Case> cases = {
        {Header("DX", 6, 0), kProbeOtherVersion},
        {Header("DX", 8, 3), kProbeFormat10},
        {Header("DX", 8, 0xFFFF), kProbeFormat10},
        {Header("DX", 8, 300u << 16 | 1), kProbeFormat11},
        {Header("DX", 8, 314u << 16), kProbeFormat12},
        {Header("DX", 8, 1000u << 16 | 2), kProbeKeyFileFormat},
        {Header("DX", 8, 5u << 16), kProbeUnknownFormat},
        {Header("DY", 8, 0), kProbeNotArchive},
        {"plain text", kProbeNotArchive},
        {"", kProbeNotArchive},
        {Header("DX", 8, 0, 10), kProbeFormat10},  // a cut header reads as zeros
    };
    test_support::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a file of its own, so the bytes written for one case never sit under the
        // name probed for another.
        const std::string name = "file" + std::to_string(n++) + ".zorv";
        dir.Write(name, c.bytes);
        EXPECT_EQ(ProbeArchiveFile((dir.path() / name).string()), c.expected) << name;
    }
}

TEST(ArchiveProbeTest, MissingFilesAndFolders) {
    test_support::TempDir dir;
    dir.Write("Data/BasicData/Game.dat", "x");
    const std::string base = dir.path().string() + "/";
    // No Data.zorv file exists, but a Data folder does, so the probe reports a folder rather than
    // a missing file.
    EXPECT_EQ(ProbeArchiveFile(base + "Data.zorv"), kProbeFolder);
    EXPECT_EQ(ProbeArchiveFile(base + "data.ZORV"), kProbeFolder);  // any case, like the file layer
    EXPECT_EQ(ProbeArchiveFile(base + "Other.zorv"), kProbeMissing);
    // Folders nested inside the data folder are recognised the same way, from the archive name
    // without its extension.
    EXPECT_EQ(ProbeArchiveFile(base + "Data/BasicData.zorv"), kProbeFolder);
    dir.Write("Data.zorv", Header("DX", 8, 300u << 16));
    EXPECT_EQ(ProbeArchiveFile(base + "Data.zorv"), kProbeFormat11);  // the archive is probed first
}
