// The demo's menu on the cancel key and its title, played through the real input state: saving
// into one of three slots (each described from what its save holds, read with the
// save-variable command), loading, quitting to the title and continuing from the latest save,
// with the game's state after a load equal to the state at the save.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/game_state.h"
#include "data/database/database.h"
#include "e2e/demo_game.h"
#include "e2e/demo_play.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/player/game_player.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"

namespace e2e {
namespace {

// What a save must bring back: where the player stands, the variables the events keep, the
// player's name, the asker's list in the database and the music.
struct DemoState {
    PlayerSpot spot;
    std::vector<int32_t> variables;
    std::string name;
    std::vector<std::string> told;
    int32_t bgm;
    bool operator==(const DemoState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DemoState& s) {
    out << s.spot << ", variables";
    for (int32_t v : s.variables) out << " " << v;
    out << ", name \"" << s.name << "\", told";
    for (const std::string& t : s.told) out << " \"" << t << "\"";
    return out << ", BGM " << s.bgm;
}

DemoState StateNow(test_support::FrameDriver& game) {
    DemoState s{PlayerNow(), {}, game.StringVariable(kPlayerName), {}, ::Game().state.BgmNumber};
    for (int id = kFirstVariable; id <= kLastVariable; ++id)
        s.variables.push_back(game.Variable(id));
    for (int row = 0; row < DbDataCount(VariableDB(), 0); ++row) {
        s.told.push_back(DbGetString(VariableDB(), 0, row, 0));
    }
    return s;
}

std::vector<Step> OpenMenu() {
    return Join({Press(kKeyEscape, "menu key"),
                 {WaitUntil("menu open", [] { return MenuWaitsForKey(); })}});
}

// Menu, "Save", slot `slot` (1 to 3); ends when the menu has closed after the save.
std::vector<Step> SaveTo(
    int slot, std::function<void()> at_save = [] {}) {
    return Join(
        {OpenMenu(), PickRow(0, "save"), PickRow(slot - 1, "slot"), {WaitUntil("saved", [at_save] {
             if (::Game().state.CurrentSaveNumber == 0) return false;
             at_save();
             return true;
         })}});
}

std::vector<Step> TalkToTheGreeter() {
    return Join({{WalkTo(kKeyDown, 9, 9), WalkTo(kKeyLeft, 6, 9),
                  WaitUntil("at the greeter", PlayerStandsStill)},
                 Press(kKeyEnter, "talk to the greeter"),
                 ReadMessage("greeting")});
}

// The picture of that number is on screen (shown, not being erased).
bool PictureShown(int32_t number) {
    const PictureList& list = LivePictures();
    for (const Picture& picture : list.Pictures) {
        if (picture.Number == number) return !picture.NotShown && !picture.Erasing;
    }
    return false;
}

// Some picture on screen shows a text that contains `text`.
bool TextShown(const std::string& text) {
    for (const Picture& picture : LivePictures().Pictures) {
        if (picture.Number >= 0 && !picture.NotShown && picture.IsStringPicture &&
            GetPictureText(LivePictures(), picture.Number).find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The menu's window and the slot window (the picture numbers the demo shows them with).
constexpr int32_t kMenuWindow = 20;
constexpr int32_t kSlotWindow = 30;
// The row the menus' cursor is on.
constexpr int kMenuCursor = 2000006;

bool OnTheTitle() {
    return PlayerNow().map == 3 && MenuWaitsForKey();
}

TEST(DemoMenu, SaveQuitToTitleAndContinueBringBackTheSavedState) {
    DemoPlay demo;
    DemoState at_save, after_load;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        TalkToTheGreeter(),
        SaveTo(2, [&] { at_save = StateNow(demo.Game()); }),
        // Walk on and talk again, so that the state moves away from the save.
        {WalkTo(kKeyRight, 9, 9), WaitUntil("walked on", PlayerStandsStill)},
        OpenMenu(),
        PickRow(2, "quit to title"),
        {WaitUntil("title again", OnTheTitle, 900)},
        PickRow(1, "continue"),
        {WaitUntil("loaded", [] { return PlayerNow().map == 1; }), Wait(2),
         WaitUntil("state read",
                   [&] {
                       after_load = StateNow(demo.Game());
                       return true;
                   })},
    })));
    EXPECT_EQ(at_save.spot, (PlayerSpot{1, 6, 9, 4}));
    EXPECT_EQ(at_save.variables[kTalks - kFirstVariable], 1);
    EXPECT_EQ(at_save.variables[kSaveSerial - kFirstVariable], 1);
    EXPECT_EQ(at_save.name, "Aria");
    EXPECT_EQ(after_load, at_save);
    EXPECT_FALSE(demo.Game().ReadFile("Save/SaveData02.sav").empty());
    EXPECT_TRUE(demo.Game().ReadFile("Save/SaveData01.sav").empty());
    EXPECT_TRUE(demo.Game().Errors().empty());
}

// The slot list shows each slot's name and conversations, read from the save files; "Load"
// from the menu brings back that save, the asker's list and the thunder count with it.
TEST(DemoMenu, SlotsDescribeTheirSavesAndLoadFromTheMenuRestoresOne) {
    DemoPlay demo;
    DemoState at_save, after_load;
    std::vector<std::string> slot_texts;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        TalkToTheGreeter(),
        SaveTo(3, [&] { at_save = StateNow(demo.Game()); }),
        // The gardener's thunder, then a look at the slots.
        {WalkTo(kKeyRight, 13, 9), WaitUntil("at the gardener", PlayerStandsStill)},
        Press(kKeyEnter, "talk to the gardener"),
        ReadMessage("pond"),
        ReadMessage("thunder"),
        {WaitUntil("thunder counted", [&] { return demo.Game().Variable(kThunder) == 1; })},
        OpenMenu(),
        PickRow(1, "load"),
        {WaitUntil("slots", MenuWaitsForKey), WaitUntil("slots read",
                                                        [&] {
                                                            for (int n : {31, 32, 33})
                                                                slot_texts.push_back(GetPictureText(
                                                                    LivePictures(), n));
                                                            return true;
                                                        })},
        PickRow(2, "slot 3"),
        {WaitUntil("loaded", [&] { return demo.Game().Variable(kThunder) == 0; }), Wait(2),
         WaitUntil("state read",
                   [&] {
                       after_load = StateNow(demo.Game());
                       return true;
                   })},
    })));
    ASSERT_EQ(slot_texts.size(), 3u);
    EXPECT_NE(slot_texts[0].find("Slot 1   (empty)"), std::string::npos) << slot_texts[0];
    EXPECT_NE(slot_texts[1].find("Slot 2   (empty)"), std::string::npos) << slot_texts[1];
    EXPECT_NE(slot_texts[2].find("Slot 3   Aria  ·  1 talk"), std::string::npos) << slot_texts[2];
    EXPECT_EQ(at_save.variables[kThunder - kFirstVariable], 0);
    EXPECT_EQ(after_load, at_save);
    EXPECT_TRUE(demo.Game().Errors().empty());
}

// The menu's head and a slot's row count the conversations in words, as a game says them: none
// yet, one talk, or the number of talks.
TEST(DemoMenu, TheMenuAndTheSlotsCountTheTalksInWords) {
    struct Case {
        int talks;
        const char* said;
    };
    const Case cases[] = {{0, "no talks yet"}, {1, "1 talk"}, {2, "2 talks"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talks);
        DemoPlay demo;
        std::string head, slot_row;
        std::vector<Step> steps = Title();
        if (c.talks > 0) steps = Join({steps, TalkToTheGreeter()});
        for (int i = 1; i < c.talks; ++i)
            steps = Join({steps, Press(kKeyEnter, "talk again"), ReadMessage("greeting again")});
        ASSERT_TRUE(demo.Play(Join({
            steps,
            OpenMenu(),
            {WaitUntil("head read",
                       [&] {
                           head = GetPictureText(LivePictures(), 25);
                           return true;
                       })},
            PickRow(0, "save"),
            PickRow(0, "slot 1"),
            {WaitUntil("saved", [] { return ::Game().state.CurrentSaveNumber != 0; })},
            OpenMenu(),
            PickRow(0, "save"),
            {WaitUntil("slots", [] { return MenuWaitsForKey() && PictureShown(kSlotWindow); }),
             WaitUntil("slot read",
                       [&] {
                           slot_row = GetPictureText(LivePictures(), 31);
                           return true;
                       })},
        })));
        EXPECT_EQ(demo.Game().Variable(kTalks), c.talks);
        EXPECT_NE(head.find("Aria  ·  " + std::string(c.said)), std::string::npos) << head;
        EXPECT_NE(slot_row.find("Slot 1   Aria  ·  " + std::string(c.said)), std::string::npos)
            << slot_row;
    }
}

// The widest slot lines the demo can write, a name of ten wide letters with no talks yet or with
// two-digit talks, end inside the slot window (inside the panel's rim, with a margin), not past it.
TEST(DemoMenu, TheWidestSlotLinesStayInsideTheSlotWindow) {
    struct Case {
        int talks;
        const char* said;
    };
    const Case cases[] = {{0, "no talks yet"}, {12, "12 talks"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        DemoPlay demo;
        int32_t line_right = 0, window_right = 0;
        std::string line;
        auto picture = [](int32_t number) -> const Picture* {
            for (const Picture& p : LivePictures().Pictures) {
                if (p.Number == number) return &p;
            }
            return nullptr;
        };
        ASSERT_TRUE(demo.Play(Join({
            Title("WWWWWWWWWW"),
            {WaitUntil("talks",
                       [&] {
                           GameVariables().StoreVariable(kTalks, c.talks);
                           return true;
                       })},
            SaveTo(1),
            OpenMenu(),
            PickRow(1, "load"),
            {WaitUntil("slots", [] { return MenuWaitsForKey() && PictureShown(kSlotWindow); }),
             WaitUntil("measured",
                       [&] {
                           const Picture* text = picture(31);
                           const Picture* window = picture(kSlotWindow);
                           if (text == nullptr || window == nullptr) return false;
                           line = GetPictureText(LivePictures(), 31);
                           line_right = static_cast<int32_t>(text->X) + text->CellWidth;
                           window_right = static_cast<int32_t>(window->X) + window->ImageWidth;
                           return true;
                       })},
        })));
        ASSERT_NE(line.find("WWWWWWWWWW  ·  " + std::string(c.said)), std::string::npos) << line;
        EXPECT_LE(line_right, window_right - 8) << line;
        EXPECT_TRUE(demo.Game().Errors().empty());
    }
}

// Continue with no save on disk: the cancel sound and a note that says so, and the title stays.
TEST(DemoMenu, ContinueWithoutASaveSaysSoAndStaysOnTheTitle) {
    DemoPlay demo;
    ASSERT_TRUE(
        demo.Play(Join({PickRow(1, "continue"),
                        {WaitUntil(
                             "note", [] { return TextShown("There is no saved game yet."); }, 10),
                         Wait(30), WaitUntil("title", OnTheTitle)}})));
    EXPECT_EQ(demo.Game().Variable(kTitleChoice), 1);
    EXPECT_EQ(PlayerNow().map, 3);
    EXPECT_TRUE(demo.Game().Errors().empty());
}

// Escape in the slot list goes back one step, to the menu with its cursor on the row that
// opened the list; the menu's own Escape then closes it.
TEST(DemoMenu, EscapeInTheSlotListGoesBackToTheMenu) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        OpenMenu(),
        PickRow(1, "load"),
        {WaitUntil("slots", [] { return MenuWaitsForKey() && PictureShown(kSlotWindow); })},
        Press(kKeyEscape, "leave the slots"),
        {WaitUntil("menu again", [] { return MenuWaitsForKey() && !PictureShown(kSlotWindow); }),
         WaitUntil(
             "on the load row",
             [&] { return PictureShown(kMenuWindow) && demo.Game().Variable(kMenuCursor) == 1; },
             1)},
        Press(kKeyEscape, "close the menu"),
        {WaitUntil("walking", [&] { return demo.Game().Variable(kInPlay) == 1; })},
    })));
    EXPECT_EQ(demo.Game().Variable(kMenuOpen), 0);
    EXPECT_FALSE(PictureShown(kMenuWindow));
    EXPECT_TRUE(demo.Game().Errors().empty());
}

// The slot list is a window of its own over the menu: its cursor lies above it (the highest
// picture on screen) and the menu's rows do not show through it (the golden frame).
TEST(DemoMenu, SlotListDrawsItsCursorOnTopAndHidesTheMenuBelow) {
    DemoPlay demo;
    int32_t top_number = -1;
    std::string top_text;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        TalkToTheGreeter(),
        OpenMenu(),
        PickRow(0, "save"),
        {WaitUntil("slots", [] { return MenuWaitsForKey() && PictureShown(kSlotWindow); })},
        Press(kKeyDown, "slot 2"),
        {WaitUntil("moved", MenuWaitsForKey), Wait(4),
         WaitUntil("top picture",
                   [&] {
                       for (const Picture& picture : LivePictures().Pictures) {
                           if (picture.Number >= 0 && !picture.NotShown)
                               top_number = picture.Number;
                       }
                       top_text = GetPictureText(LivePictures(), top_number);
                       return true;
                   })},
    })));
    EXPECT_EQ(top_text, "Picture/cursor.png") << "picture " << top_number << " is on top";
    EXPECT_TRUE(PictureShown(kMenuWindow));
    demo.ExpectFrameMatchesGolden("demo_slots");
}

// Saving says so: a note names the slot, then fades by itself.
TEST(DemoMenu, SavingShowsANoteThatFades) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        SaveTo(2),
        {WaitUntil(
             "note", [] { return TextShown("Saved to slot 2."); }, 10),
         WaitUntil(
             "note gone", [] { return !TextShown("Saved to slot"); }, 400)},
    })));
    EXPECT_EQ(demo.Game().Variable(kInPlay), 1);
    EXPECT_FALSE(demo.Game().ReadFile("Save/SaveData02.sav").empty());
    EXPECT_TRUE(demo.Game().Errors().empty());
}

// The player stands on the title map (the game's start) under the title's pictures, which
// fade away after "New game": no frame shows the player there; in the town the player shows.
TEST(DemoMenu, ThePlayerIsNotDrawnOnTheTitle) {
    DemoPlay demo;
    int shown_on_title = 0;
    std::vector<Step> steps = Title();
    for (Step& step : steps) {
        step.done = [done = step.done, &shown_on_title] {
            // A pending transfer moves the player before the frame is drawn.
            if (PlayerNow().map == 3 && ::Game().control.TransferPending == 0 &&
                Player().HasGraphic())
                ++shown_on_title;
            return done();
        };
    }
    ASSERT_TRUE(demo.Play(steps));
    EXPECT_EQ(shown_on_title, 0) << "frames that drew the player on the title";
    EXPECT_TRUE(Player().HasGraphic());
    EXPECT_EQ(Player().GraphicFile, "CharaChip/hero.png");
}

// The menu over the town, compared exactly.
TEST(DemoMenu, GoldenFrameOfTheMenu) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({Title(), TalkToTheGreeter(), OpenMenu(), {Wait(4)}})));
    demo.ExpectFrameMatchesGolden("demo_menu");
}

// The saves that the real player left in DemoUnderX (the folder named by DEMO_SAVES), read by
// a fresh start: "Continue" brings back the town and the name typed there (DEMO_SAVED_NAME).
// Skipped when run on its own.
TEST(DemoSavesLeftBehind, ContinueFromThemBringsBackTheTypedName) {
    const char* saves = std::getenv("DEMO_SAVES");
    const char* name = std::getenv("DEMO_SAVED_NAME");
    if (saves == nullptr || name == nullptr) GTEST_SKIP() << "run by DemoUnderX";
    DemoPlay demo;
    std::filesystem::copy(saves, demo.Game().GameFolder() / "Save",
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(demo.Play(Join(
        {PickRow(1, "continue"), {WaitUntil("loaded", [] { return PlayerNow().map == 1; })}})));
    EXPECT_EQ(demo.Game().StringVariable(kPlayerName), name);
    EXPECT_EQ(demo.Game().Variable(kInPlay), 1);
    EXPECT_TRUE(demo.Game().Errors().empty());
}

}  // namespace
}  // namespace e2e
