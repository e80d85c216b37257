// System values and strings kept in the SystemState a store is linked to: widths, clamps,
// the rows that name nothing, and a snapshot store beside the live one.

#include <gtest/gtest.h>

#include <vector>

#include "core/game_state.h"
#include "data/settings/game_settings.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/system_values.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter/variables_fake_host.h"
#include "interpreter_script_support.h"
#include "messages/message_language.h"
#include "support/frame_driver.h"

namespace {

class SystemValues : public ::testing::Test {
  protected:
    // Each test starts from a freshly reset game, so values written through a store in one test
    // never reach the next.
    void SetUp() override { Game().ResetAll(); }
    void TearDown() override {
        // PlayerGraphicFoldsSlashes connects a FakeCharacters local to its body, so the access is
        // cut here before that object is gone.
        ConnectCharacterAccess(nullptr);
        Game().ResetAll();
    }
};

TEST_F(SystemValues, WritesAndReads) {
    // One system value: x is its number, written is what is stored, read is what a read then gives
    // after any clamp or refusal.
    struct Row {
        int32_t x, written, read;
    };
    Game().globals.ChipSize = 32;
    Game().globals.WindowScale = 2;
    Game().globals.DataVersion = 230;
    // Worked clamps from the table: value 125 reads 0 as 1 and 99 as 10; value 129 reads 20000 as
    // 10000; value 131 reads -200000 as -99999; values 34, 200 and 99999 ignore the write of 5 and
    // read -1.
    const Row rows[] = {
        {1, -1, 16},    {2, -1, 304},     {3, -1, 320},        {4, -1, 85},
        {0, 7, 7},      {5, 70000, 4464}, {14, 300, 44},       {15, 0, 1},
        {16, -9, 1},    {22, 5, 3},       {23, -3, 0},         {26, 9, 9},
        {36, -2, -2},   {42, 9, 3},       {74, 5, 1},          {87, 3, 3},
        {91, -1, -1},   {100, -5, 0},     {102, -5, -5},       {122, 4, 1},
        {125, 0, 1},    {125, 99, 10},    {129, 20000, 10000}, {131, -200000, -99999},
        {34, 5, -1},    {113, 5, 0},      {143, 5, 1},         {200, 5, -1},
        {99999, 5, -1}, {24, 5, 0},
    };
    // Each row gets a new store, but all stores link to the one Game().state, so rows share that
    // state.
    for (const Row& row : rows) {
        VariableStore store;
        // The id 9'000'000 + x addresses system value x.
        store.StoreVariable(9'000'000 + row.x, row.written);
        EXPECT_EQ(store.ReadVariable(9'000'000 + row.x), row.read) << "value " << row.x;
    }
}

TEST_F(SystemValues, ChoiceMarginsNeedVersion230) {
    // Below version 230 the write to value 26 is dropped, so the read after it equals the read
    // before.
    Game().globals.DataVersion = 229;
    VariableStore store;
    const int32_t before = store.ReadVariable(9'000'026);
    store.StoreVariable(9'000'026, 40);
    EXPECT_EQ(store.ReadVariable(9'000'026), before);
}

TEST_F(SystemValues, CountedFrameRatesTakeNoWrites) {
    VariableStore store;
    Game().state.FrameRate = 58;
    // Values 31 and 32 report the counted frame rates; a write of 5 must leave both showing the
    // state's own counts.
    store.StoreVariable(9'000'031, 5);
    store.StoreVariable(9'000'032, 5);
    EXPECT_EQ(store.ReadVariable(9'000'031), 58);
    EXPECT_EQ(store.ReadVariable(9'000'032), Game().state.DrawnFrameRate);
    EXPECT_NE(Game().state.DrawnFrameRate, 5);
}

TEST_F(SystemValues, SnapshotStoreWritesItsOwnState) {
    SystemState snapshot;
    VariableStore live;
    // The copy keeps the live host but writes into its own SystemState, so the live store still
    // reads the reset -1 of save number 25.
    VariableStore copy(&LiveVariableHost(), &snapshot);
    copy.StoreVariable(9'000'025, 4);
    EXPECT_EQ(snapshot.CurrentSaveNumber, 4);
    EXPECT_EQ(live.ReadVariable(9'000'025), -1);
    EXPECT_EQ(copy.ReadVariable(9'000'025), 4);
}

TEST_F(SystemValues, StoreWithoutStateReadsZero) {
    // With no SystemState linked, reads give 0 and writes go nowhere; the game's save number stays
    // at its reset -1.
    VariableStore store(&LiveVariableHost(), nullptr);
    EXPECT_EQ(store.ReadVariable(9'000'034), 0);
    store.StoreVariable(9'000'025, 4);
    EXPECT_EQ(Game().state.CurrentSaveNumber, -1);
}

TEST_F(SystemValues, FrameSkipModeSetsTheFactor) {
    VariableStore store;
    // Mode 2 must also yield a frame-skip factor of 0.25.
    store.StoreVariable(9'000'033, 2);
    EXPECT_EQ(Game().state.FrameSkipMode, 2);
    EXPECT_FLOAT_EQ(Game().state.GetFrameSkipFactor(), 0.25f);
}

// Writing the language: -1 goes back to the game settings' own byte (neither the code page
// nor the system's language count then); any other value picks Japanese or English and is
// remembered in the state a save keeps.
TEST_F(SystemValues, MessageLanguage) {
    // language_override is what the state keeps after the write; language is what
    // MessageLanguage() and value 141 then report.
    struct Case {
        int32_t value;
        int8_t setting;  // the game settings' language byte
        int32_t language_override;
        int language;
    };
    // Traced rows: -1 with byte 7 gives language 7 and override -1; 5 gives English (1) with
    // override 1; -7 and -2 give Japanese (0) with override 0.
    const Case cases[] = {
        {-1, 0, -1, 0}, {-1, 1, -1, 1}, {-1, 7, -1, 7}, {0, 1, 0, 0}, {1, 0, 1, 1},
        {5, 0, 1, 1},   {-7, 1, 0, 0},  {-2, 1, 0, 0},  {2, 0, 1, 1},
    };
    VariableStore store;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << int(c.setting));
        // The byte array is sized just to hold the language index, all other settings zero.
        GameSettings().Bytes.assign(kMessageLanguageSetting + 1, 0);
        GameSettings().Bytes[kMessageLanguageSetting] = c.setting;
        // The language is first set to the opposite of the expected one, so a passing check cannot
        // come from a leftover value.
        SetMessageLanguage(c.language == 0 ? 1 : 0);
        store.StoreVariable(9'000'141, c.value);
        EXPECT_EQ(MessageLanguage(), c.language);
        EXPECT_EQ(store.ReadVariable(9'000'141), c.language);
        EXPECT_EQ(Game().state.MessageLanguageSetting, c.language_override);
    }
    // The language is global; the test leaves it at 1 for the tests after it.
    SetMessageLanguage(1);
}

TEST_F(SystemValues, ScreenSizeCode) {
    VariableStore store;
    Game().settings.GameWidth = 800;
    Game().settings.GameHeight = 600;
    // 800 by 600 reads as code 2, while 800 by 480 reads -1.
    EXPECT_EQ(store.ReadVariable(9'000'084), 2);
    Game().settings.GameHeight = 480;
    EXPECT_EQ(store.ReadVariable(9'000'084), -1);
}

TEST_F(SystemValues, Strings) {
    VariableStore store;
    // An unset font face reads "<<NotFound>>"; a face is taken only when it is installed, hence
    // Arial.
    EXPECT_EQ(store.ReadStringVariable(9'900'062), "<<NotFound>>");
    EXPECT_EQ(store.ReadStringVariable(9'900'066), "");
    store.StoreStringVariable(9'900'062, nullptr, "Arial");  // an installed face
    EXPECT_EQ(store.ReadStringVariable(9'900'062), "Arial");
    store.StoreStringVariable(9'900'051, nullptr, "free");
    EXPECT_EQ(store.ReadStringVariable(9'900'051), "free");
    store.StoreStringVariable(9'900'026, nullptr, "before");
    EXPECT_EQ(store.ReadStringVariable(9'900'026), "before");
    // Value 25 refuses writes and keeps reading empty.
    store.StoreStringVariable(9'900'025, nullptr, "ignored");
    EXPECT_EQ(store.ReadStringVariable(9'900'025), "");
    Game().settings.GameTitle = "Quest";
    // <TITLE> becomes the game title, while <TITLE_PLUS> and <SOFT> expand to nothing here.
    store.StoreStringVariable(9'900'060, nullptr, "<TITLE> - <TITLE_PLUS><SOFT>!");
    EXPECT_EQ(store.ReadStringVariable(9'900'060), "Quest - !");
}

TEST_F(SystemValues, PlayerGraphicFoldsSlashes) {
    testing_world::FakeCharacters characters;
    characters.followers.resize(1);
    ConnectCharacterAccess(&characters);
    VariableStore store;
    store.StoreStringVariable(9'900'010, nullptr,
                              "chara" + std::string("\x01\x02\x01", 3) + "hero//a.png");
    EXPECT_EQ(characters.player.graphic, "chara/hero/a.png");
    EXPECT_EQ(store.ReadStringVariable(9'900'010), "chara/hero/a.png");
    // Only one follower exists, so the write to follower 2 is lost and reads back empty.
    store.StoreStringVariable(9'900'012, nullptr, "none.png");  // no follower 2
    store.StoreStringVariable(9'900'011, nullptr, "f.png");
    EXPECT_EQ(store.ReadStringVariable(9'900'011), "f.png");
    EXPECT_EQ(store.ReadStringVariable(9'900'012), "");
}

TEST_F(SystemValues, StoreWithoutHostBelongsToTheGameState) {
    VariableStore store;
    EXPECT_EQ(store.LinkedSystemState, &Game().state);
    store.StoreVariable(9'000'008, 30);
    EXPECT_EQ(Game().state.TextSize, 30);
    // The fake host sees no write at id 8'000'000 here, which reads 0.
    EXPECT_EQ(store.ReadVariable(8'000'000), 0);
}

}  // namespace

namespace {

// The start sets the window values 1 to 4 to -1, which each turns into its default for the
// game's chip size and magnification.
TEST(SystemValuesAtStart, TheWindowValuesTakeTheirDefaultsForTheChipSize) {
    struct Case {
        int chip_size;
        // The values read after the first frame, with 170 for value 4 at both chip sizes.
        std::vector<int32_t> values;  // system values 1 to 4
    };
    const Case cases[] = {
        {32, {16, 304, 320, 170}},
        {16, {8, 152, 160, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip_size);
        script::json description = script::Game(script::json::array());
        // Settings byte 0 carries the chip size.
        description["settings"] = {{"set_bytes", {{"0", c.chip_size}}}};
        test_support::FrameDriver game(description);
        ASSERT_EQ(game.Run(1), 0);
        std::vector<int32_t> values;
        for (int32_t x = 1; x <= 4; ++x) values.push_back(game.Variable(9'000'000 + x));
        EXPECT_EQ(values, c.values);
    }
}

}  // namespace

namespace {

// The language of a started game: the system's language first, then the game settings (a code
// page of 2 or more means English), then English on any known system language but Japanese.
TEST(SystemValuesAtStart, TheMessageLanguageFollowsTheSystemAndTheSettings) {
    struct Case {
        const char* system;
        int code_page;
        int setting;
        int language;
    };
    const Case cases[] = {
        {"Japanese", 0, 0, 0}, {"Japanese", 1, 1, 1}, {"Japanese", 2, 0, 1}, {"", 0, 0, 0},
        {"", 0, 5, 5},         {"English", 0, 0, 1},  {"japanese", 0, 0, 1}, {"German", 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.system << " " << c.code_page << "/" << c.setting);
        script::json description = script::Game(script::json::array());
        description["settings"] = {{"set_bytes",
                                    {{std::to_string(kCodePageSetting), c.code_page},
                                     {std::to_string(kMessageLanguageSetting), c.setting}}}};
        test_support::FrameDriver game(description);
        // The system language is set before Run, so the start of the game sees it.
        game.Backend().SetSystemLanguageName(c.system);
        ASSERT_EQ(game.Run(1), 0);
        EXPECT_EQ(MessageLanguage(), c.language);
        EXPECT_EQ(game.Variable(9'000'141), c.language);
    }
    // Language and code page are global and outlive the FrameDriver, so both go back to 1 for
    // later tests.
    SetMessageLanguage(1);
    SetCodePageIndex(1);
}

}  // namespace
