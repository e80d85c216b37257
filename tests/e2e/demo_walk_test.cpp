// The demo played as a player plays it: keys held on the headless backend move the player
// through the real input state; talking, answering and the house door go through the event
// commands, the message and choice windows and the map transfer.

#include <gtest/gtest.h>

#include <set>

#include "core/game_state.h"
#include "data/database/database.h"
#include "e2e/demo_game.h"
#include "e2e/demo_play.h"
#include "map/current_map/game_current_map.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/windows/choice_window.h"

namespace e2e {
namespace {

// From the start of the walk along the paths to the asker, who stands below the path, and
// turned to face them.
std::vector<Step> ToTheAsker() {
    return Join({{WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
                  WaitUntil("at the asker", PlayerStandsStill)},
                 Press(kKeyDown, "face the asker")});
}

// "New game" on the title leads into the town with the town's tune, the title's pictures gone
// and the cancel key's menu armed. The title tells a new player the keys, Escape's menu too:
// nothing else in the game does.
TEST(DemoWalk, TheTitleThenTheStartOfTheWalk) {
    DemoPlay demo;
    size_t pictures_on_title = 0;
    std::string keys_hint;
    ASSERT_TRUE(demo.Play(Join({{WaitUntil("title", MenuWaitsForKey),
                                 WaitUntil("counted",
                                           [&] {
                                               pictures_on_title = LivePictures().Pictures.size();
                                               keys_hint = GetPictureText(LivePictures(), 15);
                                               return true;
                                           })},
                                Title()})));
    EXPECT_EQ(pictures_on_title, 7u);  // background, logo, three rows, the keys, cursor
    EXPECT_NE(keys_hint.find("Arrow keys: walk"), std::string::npos) << keys_hint;
    EXPECT_NE(keys_hint.find("Enter: talk, choose"), std::string::npos) << keys_hint;
    EXPECT_NE(keys_hint.find("Esc: menu"), std::string::npos) << keys_hint;
    EXPECT_EQ(demo.Game().Variable(kTitleChoice), 0);
    EXPECT_EQ(demo.Game().Variable(kInPlay), 1);
    EXPECT_EQ(demo.Game().StringVariable(kPlayerName), "Aria");
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 9, 8, 2}));
    EXPECT_TRUE(LivePictures().Pictures.empty());
    EXPECT_EQ(::Game().state.BgmNumber, 1);
}

// The sign by the path reads when faced with Enter and tells of the menu on Escape; reading it
// is not a conversation.
TEST(DemoWalk, TheSignByThePathTellsOfTheMenu) {
    DemoPlay demo;
    std::string read;
    ASSERT_TRUE(demo.Play(Join({Title(),
                                {WalkTo(kKeyLeft, 6, 8), WalkTo(kKeyUp, 6, 6),
                                 WaitUntil("at the sign", PlayerStandsStill)},
                                Press(kKeyEnter, "read the sign"),
                                {WaitUntil("sign read",
                                           [&] {
                                               read = ::Game().control.Windows.MessageText;
                                               return MessageWaitsForKey();
                                           })},
                                ReadMessage("sign")})));
    EXPECT_NE(read.find("Esc opens your menu"), std::string::npos) << read;
    EXPECT_EQ(demo.Game().Variable(kTalks), 0);
}

TEST(DemoWalk, ArrowKeysWalkThePlayerAlongThePaths) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({Title(),
                                {WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
                                 WaitUntil("arrived", PlayerStandsStill)}})));
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 12, 10, 6}));
}

TEST(DemoWalk, TalkToAPersonAndAnswerTheQuestion) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        // The greeter stands left of the path.
        {WalkTo(kKeyDown, 9, 9), WalkTo(kKeyLeft, 6, 9),
         WaitUntil("at the greeter", PlayerStandsStill)},
        Press(kKeyEnter, "talk to the greeter"),
        ReadMessage("greeting"),
        // The asker stands below the path and faces up.
        {WalkTo(kKeyRight, 9, 9), WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
         WaitUntil("at the asker", PlayerStandsStill)},
        Press(kKeyDown, "face the asker"),
        Press(kKeyEnter, "talk to the asker"),
        Choose(1, "answer"),
        ReadMessageBeforeAnother("reply"),
        ReadMessage("what was told"),
    })));
    EXPECT_EQ(demo.Game().Variable(kTalks), 2);
    EXPECT_EQ(demo.Game().Variable(kAnswer), 2);
    // Blocked by the asker, the key only turned the player.
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 12, 10, 2}));
}

// Through the house door, and through it again on the way out: where the player stands, how
// often the door was used and what plays after each walk.
TEST(DemoWalk, ThroughTheHouseDoorAndBackOut) {
    struct Case {
        const char* name;
        std::vector<Step> after_entering;
        PlayerSpot spot;
        int door_uses;
        int bgs;
        int bgm;
    };
    const Case cases[] = {
        // Inside, on the runner above the door: the fire (BGS 0), the town's tune stopped.
        {"inside", {WaitUntil("inside", PlayerStandsStill)}, {2, 9, 12, 8}, 1, 0, -1},
        // The exit puts the player on the path below the door, still facing down.
        {"out again",
         {WalkTo(kKeyDown, 9, 14), WaitUntil("out again", [] { return PlayerNow().map == 1; }),
          WaitUntil("outside", PlayerStandsStill)},
         {1, 9, 5, 2},
         2,
         -1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPlay demo;
        ASSERT_TRUE(demo.Play(Join({
            Title(),
            {WalkTo(kKeyUp, 9, 4),
             WaitUntil("into the house", [] { return PlayerNow().map == 2; })},
            c.after_entering,
        })));
        EXPECT_EQ(PlayerNow(), c.spot);
        EXPECT_EQ(demo.Game().Variable(kDoorUses), c.door_uses);
        EXPECT_EQ(::Game().state.BgsNumber, c.bgs);
        EXPECT_EQ(::Game().state.BgmNumber, c.bgm);
    }
}

// The asker keeps every answer as a row of the variable database and says, in words, how many
// there are and what the first one was.
TEST(DemoWalk, TheAskerKeepsTheAnswersInTheDatabase) {
    DemoPlay demo;
    std::vector<std::string> told;
    auto ask = [&told](int answer) {
        return Join({Press(kKeyEnter, "talk to the asker"),
                     Choose(answer, "answer"),
                     ReadMessageBeforeAnother("reply"),
                     {WaitUntil("told",
                                [&told] {
                                    if (!MessageWaitsForKey()) return false;
                                    told.push_back(::Game().control.Windows.MessageText);
                                    return true;
                                })},
                     ReadMessage("what was told")});
    };
    ASSERT_TRUE(demo.Play(Join({Title(), ToTheAsker(), ask(1), ask(0), ask(0)})));
    EXPECT_EQ(demo.Game().Variable(kToldCount), 3);
    ASSERT_EQ(DbDataCount(VariableDB(), 0), 3);
    EXPECT_EQ(DbGetString(VariableDB(), 0, 0, 0), "Not yet");
    EXPECT_EQ(DbGetString(VariableDB(), 0, 1, 0), "Yes");
    EXPECT_EQ(DbGetString(VariableDB(), 0, 2, 0), "Yes");
    const std::vector<std::string> expected = {
        "You have answered me once so far.",
        "You have answered me twice now.\nThe first time, you said \"Not yet\".",
        "You have answered me 3 times now.\nThe first time, you said \"Not yet\".",
    };
    EXPECT_EQ(told, expected);
}

// The question's choices show inside the message box, below the question's line and level with
// its text, not in a box of their own away from it. The box is the demo's own art: its panel
// lies from 6 to 634 across and from 290 to 474 down, its text starts at 16, 304.
TEST(DemoWalk, TheChoicesShowInTheMessageBoxBelowTheQuestion) {
    DemoPlay demo;
    ChoiceRect first, last;
    bool framed = true;
    ASSERT_TRUE(demo.Play(Join(
        {Title(), ToTheAsker(), Press(kKeyEnter, "talk to the asker"), {WaitUntil("question", [&] {
             if (!ChoicesShown()) return false;
             const ChoiceWindow& w = TheChoiceWindow();
             first = ChoiceCursorRect(w, 0);
             last = ChoiceCursorRect(w, 1);
             framed = w.SkinShown != 0;
             return true;
         })}})));
    EXPECT_GE(first.left, 16);
    EXPECT_LE(first.left, 80);  // under the question, not across the screen from it
    EXPECT_LE(first.right, 634);
    EXPECT_GE(first.top, 304 + 24);  // below the question's line
    EXPECT_LE(last.bottom, 474);
    EXPECT_FALSE(framed);  // the message box is its frame
}

// The inside of the house fills the screen (a map of the screen's size, so nothing of the
// screen lies outside it), and the fire in its fireplace is drawn and burns: an event with the
// fire's sheet that steps through its flames while it stands, over the crackle (BGS 0).
TEST(DemoWalk, TheHouseFillsTheScreenAndItsFireBurns) {
    DemoPlay demo;
    std::set<int> flames;
    std::string fire_sheet;
    int frames_seen = 0;
    ASSERT_TRUE(demo.Play(
        Join({Title(),
              {WalkTo(kKeyUp, 9, 4),
               WaitUntil("inside", [] { return PlayerNow().map == 2 && PlayerStandsStill(); }),
               WaitUntil("the fire watched", [&] {
                   for (const Game_Event& event : CurrentMap().MapEvents) {
                       if (event.Definition.Name != "Fire") continue;
                       fire_sheet = event.GraphicFile;
                       flames.insert(event.Pattern);
                   }
                   return ++frames_seen >= 120;
               })}})));
    EXPECT_GE(CurrentMap().MapWidth() * MapChipSize(), ViewWidth());
    EXPECT_GE(CurrentMap().MapHeight() * MapChipSize(), ViewHeight());
    EXPECT_EQ(fire_sheet, "CharaChip/fire.png");
    EXPECT_EQ(flames, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(::Game().state.BgsNumber, 0);
}

// A new game asks for the name in the string-input box, offering "Aria"; the name typed over
// it is the one the villagers call the player by, through the text code of string variable 1.
// An empty name becomes "Wanderer".
TEST(DemoWalk, TheNameTypedAtTheStartIsTheOneTheVillagersUse) {
    struct Case {
        const char* typed;  // nullptr: Enter at once
        const char* name;
    };
    const Case cases[] = {{nullptr, "Aria"}, {"", "Wanderer"}, {"Mira", "Mira"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPlay demo;
        std::vector<Step> steps = Join({PickRow(0, "new game"), {WaitUntil("box", NameBoxOpen)}});
        if (c.typed != nullptr) {
            for (int i = 0; i < 4; ++i) {
                for (Step& s : Press(kKeyBackspace, "erase")) steps.push_back(std::move(s));
            }
            steps.push_back(TypeText("type", c.typed));
            steps.push_back(Wait(1));
        }
        std::string greeting;
        ASSERT_TRUE(demo.Play(Join({
            steps,
            Press(kKeyEnter, "name entered"),
            {WaitUntil("in town", [] { return PlayerNow().map == 1 && PlayerStandsStill(); }),
             WalkTo(kKeyDown, 9, 9), WalkTo(kKeyLeft, 6, 9),
             WaitUntil("at the greeter", PlayerStandsStill)},
            Press(kKeyEnter, "talk to the greeter"),
            {WaitUntil("greeting",
                       [&] {
                           greeting = ::Game().control.Windows.MessageText;
                           return MessageWaitsForKey();
                       })},
        })));
        EXPECT_EQ(demo.Game().StringVariable(kPlayerName), c.name);
        EXPECT_NE(greeting.find("Welcome to Pelta Town, " + std::string(c.name) + "!"),
                  std::string::npos)
            << greeting;
    }
}

// The gardener's thunder: a flash over the screen and a sideways shake of the map, while the
// message box is away, then the second message.
TEST(DemoWalk, TheGardenersThunderFlashesAndShakesTheScreen) {
    DemoPlay demo;
    int flash_frames = 0, shaken_frames = 0;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        {WalkTo(kKeyDown, 9, 9), WalkTo(kKeyRight, 13, 9),
         WaitUntil("at the gardener", PlayerStandsStill)},
        Press(kKeyEnter, "talk to the gardener"),
        ReadMessage("pond"),
        {WaitUntil("thunder",
                   [&] {
                       flash_frames += ::Game().state.FlashFramesLeft > 0 ? 1 : 0;
                       shaken_frames += CurrentMap().ShakePixelsX != 0 ? 1 : 0;
                       return MessageWaitsForKey();
                   })},
        ReadMessage("after the thunder"),
    })));
    EXPECT_GE(flash_frames, 10);
    EXPECT_GE(shaken_frames, 10);
    EXPECT_EQ(demo.Game().Variable(kThunder), 1);
    EXPECT_EQ(demo.Game().Variable(kTalks), 1);
}

// Frames of the play, compared exactly: the title with its menu up (the first thing a player
// sees: the logo faded in, the tone back to neutral), the name entry with a name typed, a
// conversation with its question, and the inside of the house.
TEST(DemoWalk, GoldenFrames) {
    {
        DemoPlay demo;
        ASSERT_TRUE(demo.Play({WaitUntil("title shown", MenuWaitsForKey), Wait(4)}));
        demo.ExpectFrameMatchesGolden("demo_title");
    }
    {
        DemoPlay demo;
        std::vector<Step> steps =
            Join({PickRow(0, "new game"), {WaitUntil("name box", NameBoxOpen)}});
        for (int i = 0; i < 4; ++i) {
            for (Step& s : Press(kKeyBackspace, "erase")) steps.push_back(std::move(s));
        }
        steps.push_back(TypeText("type", "Mira"));
        steps.push_back(Wait(3));
        ASSERT_TRUE(demo.Play(steps));
        demo.ExpectFrameMatchesGolden("demo_name_entry");
    }
    {
        DemoPlay demo;
        ASSERT_TRUE(demo.Play(Join({Title(),
                                    ToTheAsker(),
                                    Press(kKeyEnter, "talk to the asker"),
                                    {WaitUntil("question", ChoicesShown)}})));
        demo.ExpectFrameMatchesGolden("demo_question");
    }
    {
        DemoPlay demo;
        ASSERT_TRUE(demo.Play(
            Join({Title(),
                  {WalkTo(kKeyUp, 9, 4),
                   WaitUntil("inside", [] { return PlayerNow().map == 2 && PlayerStandsStill(); }),
                   Wait(2)}})));
        demo.ExpectFrameMatchesGolden("demo_house");
    }
}

}  // namespace
}  // namespace e2e
