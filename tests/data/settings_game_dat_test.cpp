/*
 * Tests loading of the game settings file Game.dat. The fixture resets a GameSettingsRecord to the
 * defaults for program version 300, writes a file built by gamebuild to the temporary folder, and
 * loads that file into the same record. The tests cover the defaults, round trips in each
 * container form and text encoding, how lists shorter or longer than the defaults are merged, the
 * code-page and language slots, the clamping of screen size, speeds and data version, and the
 * version byte. They also cover missing, newer, truncated and oversized files and the boxes each
 * one shows. The tests that change the process-wide code page or message language set them back
 * before they end.
 */
#include <gtest/gtest.h>

#include "data/settings/game_settings.h"
#include "data_writer.h"
#include "database_test_helpers.h"
#include "messages/message_language.h"
#include "settings_writer.h"

namespace {

using data_test::DataFileTest;
using gamebuild::FileForm;

// Program version passed to both reset and load; the newer-editor test compares a file's editor
// version of 305 with it.
constexpr int kProgramVersion = 300;

class GameSettingsTest : public DataFileTest {
  protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ResetGameSettings(settings_, kProgramVersion);
    }
    // Returns the full path of the written Game.dat, which Load passes on to LoadGameSettings.
    std::string Write(const gamebuild::GameSettingsFile& file) {
        return dir_
            .Write("Game.dat", std::string(reinterpret_cast<const char*>(
                                               gamebuild::WriteGameSettingsFile(file).data()),
                                           gamebuild::WriteGameSettingsFile(file).size()))
            .string();
    }
    // warn chooses whether failures and a newer editor show boxes.
    bool Load(const gamebuild::GameSettingsFile& file, bool warn = true) {
        return LoadGameSettings(settings_, Write(file), warn, kProgramVersion);
    }
    GameSettingsRecord settings_;
};

TEST_F(GameSettingsTest, ResetGivesTheDefaults) {
    // Default list lengths are 35 bytes, 22 shorts and 13 texts; loaded files are merged into
    // these.
    EXPECT_EQ(settings_.Bytes.size(), 35u);
    EXPECT_EQ(settings_.Shorts.size(), 22u);
    EXPECT_EQ(settings_.Texts.size(), 13u);
    EXPECT_EQ(settings_.Byte(kChipSizeSetting), 32);
    EXPECT_EQ(settings_.Byte(kFrameRateSetting), 60);
    EXPECT_EQ(settings_.Byte(kLineSpacingSetting), 6);
    EXPECT_EQ(settings_.Byte(kHotKeyScreenshot), 1);
    EXPECT_EQ(settings_.Byte(kPlainPatternCycle), 0);
    // Slots 1 to 14 hold seven pairs of speeds, each pair holding 1 << speed; speed 3, for
    // example, puts 8 in slots 7 and 8.
    for (int speed = 0; speed < 7; ++speed) {
        EXPECT_EQ(settings_.Short(2 * speed + 1), 1 << speed);
        EXPECT_EQ(settings_.Short(2 * speed + 2), 1 << speed);
    }
    EXPECT_EQ(settings_.Short(kDataVersionSlot), 10000);
    EXPECT_EQ(settings_.Short(kEditorVersionSlot), kProgramVersion);
    EXPECT_EQ(settings_.Text(kGameTitleSlot), LookupMessageText("新規ゲーム名"));
    EXPECT_EQ(settings_.Text(kStartupTextSlot), "0000-0000");
    // -1 until a file is loaded; the round-trip test shows a load setting 1 for UTF-8 texts and 0
    // for code-page texts.
    EXPECT_EQ(settings_.IsGameDataUtf8, -1);
}

// Every form, in UTF-8 and in code page 932: the slots come back, texts are UTF-8.
TEST_F(GameSettingsTest, EveryFormAndEncodingRoundTrips) {
    struct Case {
        FileForm form;
        std::array<uint8_t, 3> seeds;
        bool utf8;
    } cases[] = {
        {FileForm::Plain, {0, 0, 0}, true},     {FileForm::Plain, {0, 0, 0}, false},
        {FileForm::Keyed, {12, 34, 56}, true},  {FileForm::Keyed, {1, 0, 0}, false},
        {FileForm::Scrambled, {9, 8, 7}, true}, {FileForm::Scrambled, {0, 0, 250}, false},
        {FileForm::Scrambled, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        // Traces as the form's enum value times ten, plus 1 for UTF-8.
        SCOPED_TRACE(static_cast<int>(c.form) * 10 + c.utf8);
        // Reset for each case, so a value left by the previous case cannot make this one pass.
        ResetGameSettings(settings_, kProgramVersion);
        gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
        file.container.form = c.form;
        file.container.seeds = c.seeds;
        file.container.utf8 = c.utf8;
        file.container.key = {5, 6, 7, 8};
        file.texts[kGameTitleSlot] = "勇者の冒険";
        file.texts[kPlayerGraphicFileSlot] = "CharaChip/主人公.png";
        file.bytes[kFrameRateSetting] = 30;
        file.shorts[kDataVersionSlot] = 321;
        file.assembled = "hidden";
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(settings_.IsGameDataUtf8, c.utf8 ? 1 : 0);
        // The title and graphic file name come back as UTF-8 even from code-page files.
        EXPECT_EQ(settings_.Text(kGameTitleSlot), "勇者の冒険");
        EXPECT_EQ(settings_.Text(kPlayerGraphicFileSlot), "CharaChip/主人公.png");
        EXPECT_EQ(settings_.Byte(kFrameRateSetting), 30);
        EXPECT_EQ(settings_.Short(kDataVersionSlot), 321);
        EXPECT_EQ(settings_.Text(kAssembledTextSlot), "hidden");
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(GameSettingsTest, ListsKeepDefaultsBeyondTheFileAndGrowForLongerFiles) {
    gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
    // Shorter lists: 10 bytes, 15 shorts and 1 text.
    file.bytes.resize(10);
    // kFrameRateSetting is read at index 4, so a file of only 10 bytes still sets it while the
    // later defaults stay.
    file.bytes[4] = 20;
    file.shorts.resize(15);
    file.texts.resize(1);
    ASSERT_TRUE(Load(file));
    // The list stays 35 long, keeping the defaults past the file's 10 bytes.
    EXPECT_EQ(settings_.Bytes.size(), 35u);
    EXPECT_EQ(settings_.Byte(kFrameRateSetting), 20);
    EXPECT_EQ(settings_.Byte(kHotKeyReset), 1);  // default kept
    EXPECT_EQ(settings_.Text(kStartupTextSlot), "0000-0000");

    file = gamebuild::DefaultGameSettingsFile();
    // Longer lists filled with 9, 3 and "more" grow the record to the file's lengths.
    file.bytes.resize(40, 9);
    file.shorts.resize(25, 3);
    file.texts.resize(15, "more");
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(settings_.Bytes.size(), 40u);
    EXPECT_EQ(settings_.Byte(39), 9);
    EXPECT_EQ(settings_.Shorts.size(), 25u);
    EXPECT_EQ(settings_.Texts.size(), 15u);
    EXPECT_EQ(settings_.Text(14), "more");
}

TEST_F(GameSettingsTest, CodePageSlotSetsCodePageAndMessageLanguage) {
    struct Case {
        int8_t code_page;
        int8_t language;
        int expected_index;
        int expected_language;
    } cases[] = {
        {0, 0, 1, 0}, {-3, 1, 1, 1}, {-128, 0, 1, 0}, {0, 5, 1, 5},   {1, 0, 1, 0},
        {1, 1, 1, 1}, {2, 0, 2, 1},  {5, 0, 5, 1},    {10, 0, 10, 1}, {127, 0, 127, 1},
    };
    // From the cases: a code-page byte of 1 or less, negative ones included, gives index 1 and
    // leaves the language as the file states it. A byte of 2 or more becomes the index and sets
    // the language to 1 whatever the file says; for example, 10 with language 0 gives index 10 and
    // language 1.
    for (const auto& c : cases) {
        gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
        file.bytes[kCodePageSetting] = c.code_page;
        file.bytes[kMessageLanguageSetting] = c.language;
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(CodePageIndex(), c.expected_index) << int(c.code_page);
        EXPECT_EQ(MessageLanguage(), c.expected_language) << int(c.code_page);
    }
    // Both values are process-wide, so they are set back to 1 and 0 for later tests.
    SetCodePageIndex(1);
    SetMessageLanguage(0);
}

TEST_F(GameSettingsTest, ClampsScreenSizeSpeedsAndDataVersion) {
    struct Case {
        int8_t custom;
        int8_t chip;
        int16_t width, height;
        int expected_width, expected_height;
    } sizes[] = {
        {0, 48, 300, 300, 960, 720},
        {1, 48, 50, 2000, 100, 1440},
        {1, 16, 3000, 99, 1920, 100},
        {1, 32, 800, 600, 800, 600},
    };
    // From the cases: without the custom flag, the size comes out as 960 × 720 whatever the slots
    // say (with a chip size of 48 here). With the flag, width is kept within 100 to 1920 and
    // height within 100 to 1440, so 3000 × 99 becomes 1920 × 100.
    for (const auto& c : sizes) {
        gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
        file.bytes[kCustomScreenSizeFlag] = c.custom;
        file.bytes[kChipSizeSetting] = c.chip;
        file.shorts[kGameWidthSlot] = c.width;
        file.shorts[kGameHeightSlot] = c.height;
        // Speed slots 3 and 4, set to 0 and -5, come back as 1, so speeds below 1 are raised to 1.
        file.shorts[3] = 0;
        file.shorts[4] = -5;
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(settings_.Short(kGameWidthSlot), c.expected_width);
        EXPECT_EQ(settings_.Short(kGameHeightSlot), c.expected_height);
        EXPECT_EQ(settings_.Short(3), 1);
        EXPECT_EQ(settings_.Short(4), 1);
    }
    // Data version: a code-page file without a version of its own becomes 229.
    struct VersionCase {
        bool utf8;
        size_t short_count;
        int16_t version;
        int expected;
    } versions[] = {{false, 15, 0, 229},
                    {true, 15, 0, 10000},
                    {false, 21, 10000, 229},
                    {false, 21, 9999, 9999},
                    {false, 21, 250, 250}};
    // From the cases: a code-page file of 15 shorts has no version slot and gets 229, as does one
    // that states 10000. A UTF-8 file of 15 shorts keeps the default 10000, and other versions
    // such as 9999 and 250 stay as they are.
    for (const auto& c : versions) {
        ResetGameSettings(settings_, kProgramVersion);
        gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
        file.container.utf8 = c.utf8;
        file.shorts.resize(c.short_count);
        // Only the 21-short files reach kDataVersionSlot; the 15-short ones end before it.
        if (c.short_count > kDataVersionSlot) file.shorts[kDataVersionSlot] = c.version;
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(settings_.Short(kDataVersionSlot), c.expected);
    }
}

TEST_F(GameSettingsTest, BadVersionByteFailsOnTheErrorScreenWithoutClamps) {
    // 0xC2 and 0xC3 load, while 0xC4 and 0xC1 fail with one error report each. A failed load
    // returns before clamping, which is why width 5000 survives only for the bad bytes, while the
    // good ones clamp it to 1920.
    for (uint8_t version : {uint8_t{0xC2}, uint8_t{0xC3}, uint8_t{0xC4}, uint8_t{0xC1}}) {
        errors_.reports.clear();
        gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
        file.version_byte = version;
        file.shorts[kGameWidthSlot] = 5000;
        file.bytes[kCustomScreenSizeFlag] = 1;
        const bool good = version == 0xC2 || version == 0xC3;
        EXPECT_EQ(Load(file), good);
        EXPECT_EQ(settings_.Short(kGameWidthSlot), good ? 1920 : 5000);
        EXPECT_EQ(errors_.reports.size(), good ? 0u : 1u);
    }
    gamebuild::GameSettingsFile outside = gamebuild::DefaultGameSettingsFile();
    // version_offset_outside is set on an otherwise default file, and the load must fail.
    outside.version_offset_outside = true;
    EXPECT_FALSE(Load(outside));
}

TEST_F(GameSettingsTest, MissingFileShowsABoxOnlyWhenWarned) {
    // With warn false, a missing file fails without a box.
    EXPECT_FALSE(LoadGameSettings(settings_, DataFolder() + "none/Game.dat", false, 300));
    EXPECT_TRUE(Boxes().empty());
    const std::string path = DataFolder() + "none/Game.dat";
    // The same path with warn true shows one box whose text contains the full path, with OK and
    // Cancel buttons.
    EXPECT_FALSE(LoadGameSettings(settings_, path, true, 300));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, LookupMessageText("読み込みエラー"));
    EXPECT_NE(Boxes()[0].text.find(path), std::string::npos);
    EXPECT_EQ(Boxes()[0].buttons, kit::MessageBoxButtons::kOkCancel);
}

TEST_F(GameSettingsTest, NewerEditorWarnsAndStillLoads) {
    gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
    // An editor version of 305 against the program's 300: the box shows them as 3.05 and 3.00, and
    // the frame rate still loads.
    file.shorts[kEditorVersionSlot] = 305;
    file.bytes[kFrameRateSetting] = 40;
    ASSERT_TRUE(Load(file, true));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("3.05"), std::string::npos);
    EXPECT_NE(Boxes()[0].text.find("3.00"), std::string::npos);
    EXPECT_EQ(settings_.Byte(kFrameRateSetting), 40);
    // Without warn, the same file loads again with no new box.
    ASSERT_TRUE(Load(file, false));
    EXPECT_EQ(Boxes().size(), 1u);
}

// The boxes of a missing, damaged or newer file name this program as it is called, "pelta", in
// both languages; the message table's keys still name its file, "Pelta.exe".
TEST_F(GameSettingsTest, BoxesNameTheProgramAsItIsCalled) {
    gamebuild::GameSettingsFile newer = gamebuild::DefaultGameSettingsFile();
    newer.shorts[kEditorVersionSlot] = 305;
    const std::vector<uint8_t> whole =
        gamebuild::WriteGameSettingsFile(gamebuild::DefaultGameSettingsFile());
    // damaged keeps only the first 20 bytes of a default file.
    const std::string damaged =
        dir_.Write("Damaged.dat", std::string(whole.begin(), whole.begin() + 20)).string();
    const int language = MessageLanguage();
    // Each language in turn must produce three boxes: one for the missing file, one for the
    // damaged file and one for the newer editor.
    for (const int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        SetMessageLanguage(shown);
        const size_t before = Boxes().size();
        LoadGameSettings(settings_, DataFolder() + "none/Game.dat", true, kProgramVersion);
        LoadGameSettings(settings_, damaged, true, kProgramVersion);
        // Set again before the third load, so that load starts from the language under test
        // whatever the earlier loads did.
        SetMessageLanguage(shown);
        Load(newer, true);
        ASSERT_EQ(Boxes().size(), before + 3);
        for (size_t i = before; i < Boxes().size(); ++i) {
            EXPECT_NE(Boxes()[i].text.find("pelta"), std::string::npos) << Boxes()[i].text;
            EXPECT_EQ(Boxes()[i].text.find("Pelta.exe"), std::string::npos) << Boxes()[i].text;
        }
    }
    // The language is process-wide, so the one found at the start is put back.
    SetMessageLanguage(language);
}

// A file cut at any byte is refused (a box when warned, or the version-byte message) and
// nothing crashes; slots read before the cut stay.
TEST_F(GameSettingsTest, TruncationAtEveryByteIsRefused) {
    gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
    // An assembled text makes the file include that field too, so some cuts fall inside it.
    file.assembled = "abc";
    const std::vector<uint8_t> whole = gamebuild::WriteGameSettingsFile(file);
    // Prefixes of lengths 0 through whole.size() - 2 must each fail; warn is false so that no
    // boxes pile up.
    for (size_t size = 0; size + 1 < whole.size(); ++size) {
        const std::string path =
            dir_.Write("Cut.dat", std::string(whole.begin(), whole.begin() + size)).string();
        EXPECT_FALSE(LoadGameSettings(settings_, path, false, kProgramVersion)) << size;
    }
}

TEST_F(GameSettingsTest, OversizedCountsAreRefusedBeforeAllocating) {
    // B = 0x7FFFFFFF right after the header.
    std::vector<uint8_t> bytes = {0, 'Z', 0, 0, 'O', 'R', 0, 'V', 'M', 'U', 0xFF, 0xFF, 0xFF, 0x7F};
    const std::string path =
        dir_.Write("Huge.dat", std::string(bytes.begin(), bytes.end())).string();
    // The count is refused with one box, and the byte list keeps its 35 defaults, so nothing was
    // resized for the stated count.
    EXPECT_FALSE(LoadGameSettings(settings_, path, true, kProgramVersion));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(settings_.Bytes.size(), 35u);
}

}  // namespace

namespace {

// A "Game.dat" of the default bytes and numbers whose `texts` texts take the smallest form (the
// length 0: 4 bytes each) and whose text count states `stated`.
std::string SettingsOfSmallestTexts(int32_t texts, int32_t stated) {
    // The defaults supply the byte and short lists; only the texts are laid out by hand.
    const gamebuild::GameSettingsFile defaults = gamebuild::DefaultGameSettingsFile();
    gamebuild::DataWriter body;
    body.Int32(int32_t(defaults.bytes.size()));
    for (const int8_t value : defaults.bytes) body.Byte(uint8_t(value));
    // stated may differ from texts, so the count can claim more texts than the file holds.
    body.Int32(stated);
    // Each text is four zero bytes, that is a length of 0.
    body.Raw(std::string(size_t(texts) * 4, '\0'));
    // Positions of fields that must hold the version byte's offset; they are filled in once that
    // offset is known.
    const size_t version_field = body.size();
    body.Int32(0);
    body.Int32(0);  // no assembled text
    body.Int32(int32_t(defaults.shorts.size()));
    for (const int16_t value : defaults.shorts) body.Int16(value);
    const size_t arrays_field = body.size();
    body.Int32(0);
    body.Int32(0);
    // 10 + body.size() is the version byte's position in the whole file, with the body following
    // 10 leading bytes, as after_count below also counts them.
    const auto version_at = int32_t(10 + body.size());
    body.Byte(0xC2);
    // All three fields get that offset: the field after the texts and both array fields.
    for (const size_t field : {version_field, arrays_field, arrays_field + 4})
        body.PatchInt32(field, version_at);
    const std::vector<uint8_t> file = gamebuild::BuildDataFile(
        gamebuild::GameSettingsHeader(), body.ToVector(), gamebuild::ContainerOptions{});
    return std::string(file.begin(), file.end());
}

// A text of "Game.dat" takes 4 bytes at least: its texts are bounded by their bytes alone. Ten
// times the 1,400,000 texts that a bound of 1,000,000 and one per 16 bytes let through are read
// in their smallest form; one more stated than the bytes after the count hold is a damaged file,
// refused at its count.
TEST_F(GameSettingsTest, TextsAreBoundedByTheirBytesAlone) {
    // 14,000,000 texts of 4 bytes each make 56,000,000 bytes of texts.
    const int32_t texts = 14'000'000;
    const std::string file = SettingsOfSmallestTexts(texts, texts);
    // The bytes after the count: the texts, then 63 of numbers and the version byte.
    const size_t after_count = file.size() - (10 + 4 + 35 + 4);
    ASSERT_EQ(after_count, size_t(texts) * 4 + 63);
    struct Case {
        const char* what;
        int32_t stated;
        bool read;
    } cases[] = {
        {"14,000,000 texts", texts, true},
        {"one more than the bytes hold", int32_t(after_count / 4 + 1), false},
    };
    for (const Case& c : cases) {
        // A fresh headless backend for each case, so Boxes() counts only this case's box.
        backend_ = &kit::UseHeadlessBackend();
        ResetGameSettings(settings_, kProgramVersion);
        const std::string path =
            dir_.Write("Game.dat", SettingsOfSmallestTexts(texts, c.stated)).string();
        EXPECT_EQ(LoadGameSettings(settings_, path, true, kProgramVersion), c.read) << c.what;
        EXPECT_EQ(Boxes().size(), c.read ? 0u : 1u) << c.what;
        if (c.read) {
            ASSERT_EQ(settings_.Texts.size(), size_t(texts)) << c.what;
            EXPECT_EQ(settings_.Texts.back(), "") << c.what;
        } else {
            // A refused count leaves the 13 default texts in place.
            EXPECT_EQ(settings_.Texts.size(), 13u) << c.what;
        }
    }
}

}  // namespace
