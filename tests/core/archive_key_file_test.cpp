// The archive key file: gamebuild writes it with the shared layout constants, the runtime finds
// and reads it.

#include "core/archive/archive_key_file.h"

#include <gtest/gtest.h>

#include "archive_key_writer.h"
#include "archive_writer.h"
#include "kit/files/path_resolver.h"
#include "support/temp_dir.h"

namespace {

using gamebuild::ArchiveKeyFileOptions;

std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class ArchiveKeyFileTest : public ::testing::Test {
  protected:
    void SetUp() override { kit::ForgetAllFolderListings(); }
    std::string Program() const { return dir_.path().string() + "/"; }
    void Write(const std::string& relative, const ArchiveKeyFileOptions& options) {
        dir_.Write(relative, AsText(gamebuild::BuildArchiveKeyFile(options)));
    }
    std::string Load(ArchiveKeyPlace place, std::string* extension) {
        return LoadArchiveKey(place, Program(), "Data/", extension);
    }
    test_support::TempDir dir_;
};

}  // namespace

TEST(ArchiveKeyFileDecodeTest, ReadsWhatTheWriterWrote) {
    struct Case {
        ArchiveKeyFileOptions options;
        bool decodes;
        bool marker;
    };
    const std::string longest(127, 'q');
    const std::vector<Case> cases = {
        {{"secret", 2, 0x5A}, true, true},
        {{"", 5, 0x01}, true, true},
        {{longest, 7, 0xFF}, true, true},
        {{"k", 0, 0}, true, true},
        {{"secret", 1, 0x33, false, true}, true, false},        // wrong marker
        {{"secret", 1, 0x33, false, false, 230}, true, false},  // cut before the marker
        {{"secret", 1, 0x33, false, false, 12}, false, false},  // cut inside the header
        {{"legacy key", 0, 0x44, true}, true, true},
    };
    for (const Case& c : cases) {
        const auto& layout =
            c.options.legacy ? archive_keys::kLegacyKeyFile : archive_keys::kKeyFile;
        const auto contents =
            DecodeArchiveKeyFile(gamebuild::BuildArchiveKeyFile(c.options), layout);
        ASSERT_EQ(contents.has_value(), c.decodes) << c.options.key;
        if (!contents) continue;
        EXPECT_EQ(contents->marker_matches, c.marker) << c.options.key;
        EXPECT_EQ(contents->key, c.options.key);
        if (!c.options.legacy) {
            EXPECT_EQ(contents->extension_index, c.options.extension_index);
        }
    }
    // N above 127 is no key file.
    auto bytes = gamebuild::BuildArchiveKeyFile({"x"});
    bytes[archive_keys::kKeyFile.count_offset] = 128;
    EXPECT_FALSE(DecodeArchiveKeyFile(bytes, archive_keys::kKeyFile));
}

TEST_F(ArchiveKeyFileTest, ProgramFolderKeyFileSelectsKeyAndExtension) {
    Write("List.res", {"program key", 2});
    std::string extension = ".zorv";
    EXPECT_EQ(Load(ArchiveKeyPlace::kProgramFolder, &extension), "program key");
    EXPECT_EQ(extension, ".pak");
}

TEST_F(ArchiveKeyFileTest, AnArchiveNamedLikeAKeyFileIsPassedOver) {
    // "Game.zorv" is a DX archive, so the next candidate "Game.data" is the key file.
    dir_.Write("Game.zorv", AsText(gamebuild::BuildArchive({{"a", {1}}}, {})));
    Write("Game.data", {"second", 3});
    std::string extension = ".zorv";
    EXPECT_EQ(Load(ArchiveKeyPlace::kProgramFolder, &extension), "second");
    EXPECT_EQ(extension, ".bin");
}

TEST_F(ArchiveKeyFileTest, CountZero) {
    // Next to the program: an empty key, and the extension is still selected.
    Write("Game.zorv", {"", 4});
    std::string extension = ".zorv";
    EXPECT_EQ(Load(ArchiveKeyPlace::kProgramFolder, &extension), "");
    EXPECT_EQ(extension, ".assets");
    // In the data folder: the older container there gives the key.
    Write("Data/Game.zorv", {"", 6});
    Write("Data/GameFile.data", {"older key", 0, 0x21, true});
    extension = ".zorv";
    EXPECT_EQ(Load(ArchiveKeyPlace::kDataFolder, &extension), "older key");
    EXPECT_EQ(extension, ".zorv");
}

TEST_F(ArchiveKeyFileTest, WrongMarkerOrMissingFileChangesNothing) {
    std::string extension = ".zorv";
    EXPECT_EQ(Load(ArchiveKeyPlace::kProgramFolder, &extension), "");
    EXPECT_EQ(extension, ".zorv");
    ArchiveKeyFileOptions wrong{"never", 3};
    wrong.wrong_marker = true;
    Write("BasicData2.resource", wrong);
    EXPECT_EQ(Load(ArchiveKeyPlace::kProgramFolder, &extension), "");
    EXPECT_EQ(extension, ".zorv");
    // A damaged older container gives the empty key as well.
    Write("Data/Game.zorv", {"", 0});
    ArchiveKeyFileOptions legacy{"older", 0, 0x21, true, true};
    Write("Data/GameFile.data", legacy);
    EXPECT_EQ(Load(ArchiveKeyPlace::kDataFolder, &extension), "");
}

TEST_F(ArchiveKeyFileTest, DataFolderFallbackRereadsTheProgramFolder) {
    // The data folder has no key file by search (only the last candidate, which is an archive);
    // a data archive with the selected extension exists, so the program folder's file counts.
    dir_.Write("Data/BasicData2.resource", AsText(gamebuild::BuildArchive({{"a", {1}}}, {})));
    dir_.Write("Data.zorv", "not looked into");
    Write("Game.zorv", {"from the program folder", 0});
    std::string extension = ".zorv";
    EXPECT_EQ(Load(ArchiveKeyPlace::kDataFolder, &extension), "from the program folder");
}
