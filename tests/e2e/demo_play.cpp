/*
 * Builds scripted play-throughs of the demo as lists of Steps and runs them on the headless
 * backend. Each Step names the keys held while it runs, a test polled once a frame and a frame
 * limit. Press, PickRow, Choose, ReadMessage and Title build such lists, and Join strings them
 * together; the predicates read live game state such as the player's tile, the open windows and
 * the innermost running interpreter. DemoPlay::Play holds each step's keys until its test passes
 * and records the frame each step ended on for FrameOf. It closes the game after the last step or
 * once a step outlasts its limit, and WriteFrame and ExpectFrameMatchesGolden then read the last
 * frame the backend kept.
 */
#include "e2e/demo_play.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "core/game_state.h"
#include "e2e/demo_game.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "kit/gfx/image_codec.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "presentation/windows/choice_window.h"
#include "presentation/windows/message_window.h"
#include "support/golden_image.h"

namespace e2e {

Step WalkTo(int key, int x, int y) {
    // The key stays held for the whole step, and the step ends on the first frame the player's
    // tile equals (x, y).
    return {"walk to " + std::to_string(x) + "," + std::to_string(y), {key}, [x, y] {
                const PlayerSpot spot = PlayerNow();
                return spot.x == x && spot.y == y;
            }};
}

std::vector<Step> Press(int key, const std::string& name) {
    int held = 0;
    int released = 0;
    // Both tests pass on their first poll, so the key is down for one frame and up for the next;
    // two Presses in a row are therefore always split by a frame with no key held.
    return {{name, {key}, [held]() mutable { return ++held >= 1; }},
            {name + " (let go)", {}, [released]() mutable { return ++released >= 1; }}};
}

Step WaitUntil(const std::string& name, std::function<bool()> done, int limit) {
    return {name, {}, std::move(done), limit};
}

Step Wait(int frames) {
    int seen = 0;
    // The counter lives in the mutable lambda and counts polls, so Wait(2) ends on the second
    // frame it is checked.
    return {"wait " + std::to_string(frames), {}, [seen, frames]() mutable {
                return ++seen >= frames;
            }};
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const std::vector<Step>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::ostream& operator<<(std::ostream& out, const PlayerSpot& spot) {
    return out << "map " << spot.map << " tile (" << spot.x << ", " << spot.y << ") facing "
               << spot.direction;
}

PlayerSpot PlayerNow() {
    const Game_Player& player = Player();
    // X and Y are halved to give the tile, so an X of 18 reports tile 9.
    return {CurrentMap().MapId, player.X / 2, player.Y / 2, player.Direction};
}

bool PlayerStandsStill() {
    return !Player().UpdateMovingFlag();
}

bool WindowOpen() {
    return ::Game().control.Windows.WindowOpen != 0;
}

bool ChoicesShown() {
    const ChoiceWindow& w = TheChoiceWindow();
    // The skin must be fully opaque, or not shown at all, before the choices count as shown.
    return w.IsOpen && w.OpenDelay <= 0 && (w.SkinAlpha == 255 || w.SkinShown == 0);
}

bool MessageWaitsForKey() {
    return WindowOpen() && TheMessageWindow().ShowWaitCursor;
}

std::vector<Step> ReadMessage(const std::string& name) {
    return Join({{WaitUntil(name + " shown", MessageWaitsForKey)},
                 Press(kKeyEnter, name),
                 {WaitUntil(name + " closed", [] { return !WindowOpen(); })}});
}

std::vector<Step> ReadMessageBeforeAnother(const std::string& name) {
    // Shared, so the text saved by the first wait is the one the last wait compares against.
    auto shown = std::make_shared<std::string>();
    return Join({{WaitUntil(name + " shown",
                            [shown] {
                                *shown = ::Game().control.Windows.MessageText;
                                // The text is saved on every poll, so it holds the message that
                                // was on screen when the window began to wait for the key.
                                return MessageWaitsForKey();
                            })},
                 Press(kKeyEnter, name),
                 {WaitUntil(name + " followed",
                            [shown] { return ::Game().control.Windows.MessageText != *shown; })}});
}

std::vector<Step> Choose(int index, const std::string& name) {
    std::vector<Step> steps{WaitUntil(name + " shown", ChoicesShown)};
    // The Down presses follow each other without waiting in between, unlike PickRow.
    for (int i = 0; i < index; ++i) {
        for (Step& s : Press(kKeyDown, name + " down")) steps.push_back(std::move(s));
    }
    return Join({steps, Press(kKeyEnter, name), {WaitUntil(name + " closed", [] {
                     return !TheChoiceWindow().IsOpen;
                 })}});
}

bool MenuWaitsForKey() {
    // Follows the first child down to the innermost interpreter, since a menu runs in the deepest
    // nested call.
    const Game_EventInterpreter* in = &MainInterpreter();
    while (!in->Children.empty()) in = &in->Children.front();
    return in->WaitingForKey != 0;
}

std::vector<Step> PickRow(int index, const std::string& name) {
    std::vector<Step> steps{WaitUntil(name + " shown", MenuWaitsForKey)};
    for (int i = 0; i < index; ++i) {
        for (Step& s : Press(kKeyDown, name + " down")) steps.push_back(std::move(s));
        // Waits for the menu to take the key again after each move, so no Down press is lost while
        // the cursor moves.
        steps.push_back(WaitUntil(name + " moved", MenuWaitsForKey));
    }
    return Join({steps, Press(kKeyEnter, name)});
}

bool NameBoxOpen() {
    const Game_EventInterpreter* in = &MainInterpreter();
    while (!in->Children.empty()) in = &in->Children.front();
    return in->KeyInputHandle != 0;
}

Step TypeText(const std::string& name, const std::string& text) {
    return {name, {}, [text] {
                // The reference cast throws if the current backend is not the headless one.
                auto& backend = dynamic_cast<kit::HeadlessBackend&>(kit::CurrentBackend());
                backend.TypeText({kit::TextInputEvent::Kind::kTyped, text, 0, {}});
                return true;
            }};
}

std::vector<Step> Title(const std::string& name) {
    std::vector<Step> steps = Join({PickRow(0, "new game"), {WaitUntil("name box", NameBoxOpen)}});
    if (!name.empty()) {
        // Eight Backspace presses clear the name box before the new name is typed.
        for (int i = 0; i < 8; ++i) {
            for (Step& s : Press(kKeyBackspace, "erase")) steps.push_back(std::move(s));
        }
        steps.push_back(TypeText("type the name", name));
        // Leaves one frame between the typing and the Enter press.
        steps.push_back(Wait(1));
    }
    return Join({steps, Press(kKeyEnter, "name entered"), {WaitUntil("in town", [] {
                     // The play is in town only once the transfer's transition has ended and the
                     // player is standing still.
                     return PlayerNow().map == 1 && ::Game().control.Transition.Active == 0 &&
                            PlayerStandsStill();
                 })}});
}

DemoPlay::DemoPlay() : DemoPlay(DemoDescription()) {}

DemoPlay::DemoPlay(const nlohmann::json& description) : game_(description) {
    CopyDemoArt(game_.GameFolder());
}

::testing::AssertionResult DemoPlay::Play(std::vector<Step> steps,
                                          std::function<void()> every_frame) {
    size_t at = 0;
    int started = 0;
    std::string failure;
    kit::HeadlessBackend& backend = game_.Backend();
    // Every key any step uses is released first, so no key stays down from the step before.
    auto hold = [&backend](const std::vector<int>& keys) {
        for (int k : {kKeyEnter, kKeyEscape, kKeyBackspace, kKeyRight, kKeyLeft, kKeyDown, kKeyUp})
            backend.SetKey(k, false);
        for (int k : keys) backend.SetKey(k, true);
    };
    // The first step's keys must be down before frame one.
    if (!steps.empty()) hold(steps[0].keys);
    int total_limit = 0;
    // Run is limited to the sum of all limits plus one, so for limits of 600 and 60 it gets 661
    // frames.
    for (const Step& s : steps) total_limit += s.limit;
    const int result = game_.Run(total_limit + 1, [&](int frame) {
        if (every_frame) every_frame();
        if (at >= steps.size() || !failure.empty()) return;
        if (steps[at].done()) {
            ended_.push_back({steps[at].name, frame});
            // Each limit is counted from the frame the previous step ended on, or from 0 for the
            // first step.
            started = frame;
            ++at;
            // After the last step all keys are let go and the game is asked to close.
            if (at == steps.size()) {
                hold({});
                backend.RequestClose();
                return;
            }
            hold(steps[at].keys);
        } else if (frame - started >= steps[at].limit) {
            std::ostringstream state;
            state << "step \"" << steps[at].name << "\" did not end within " << steps[at].limit
                  << " frames; player on " << PlayerNow() << ", window open "
                  << int(::Game().control.Windows.WindowOpen) << ", choices open "
                  << TheChoiceWindow().IsOpen << ", message \""
                  << ::Game().control.Windows.MessageText << "\"";
            failure = state.str();
            backend.RequestClose();
        }
    });
    // The game's exit code is checked first, then a timeout, then a game that closed before every
    // step had ended.
    if (result != 0) return ::testing::AssertionFailure() << "the game ended with " << result;
    if (!failure.empty()) return ::testing::AssertionFailure() << failure;
    if (at < steps.size()) return ::testing::AssertionFailure() << "the game stopped early";
    return ::testing::AssertionSuccess();
}

int DemoPlay::FrameOf(const std::string& name) const {
    // Returns the first step recorded under that name, or -1 if no such step ended.
    for (const auto& [step, frame] : ended_) {
        if (step == name) return frame;
    }
    return -1;
}

namespace {

kit::PixelRows LastFrameRows(const kit::HeadlessBackend& backend) {
    kit::PixelRows rows;
    rows.pixels = backend.LastFrame().data();
    rows.width = backend.LastFrameWidth();
    rows.height = backend.LastFrameHeight();
    // The rows are packed at four bytes per pixel.
    rows.stride_bytes = rows.width * 4;
    return rows;
}

}  // namespace

bool DemoPlay::WriteFrame(const std::string& path) {
    return kit::WritePngFile(path, LastFrameRows(game_.Backend()));
}

void DemoPlay::ExpectFrameMatchesGolden(const std::string& name) {
    test_support::ExpectFrameMatchesGolden(
        LastFrameRows(game_.Backend()), std::string(PELTA_TEST_DATA_DIR) + "/" + name + ".png",
        std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
}

}  // namespace e2e
