#pragma once

// The message and choice windows on a 320 x 240 screen (chip size 16, the text fixture's fonts
// and colours), with window images written into a temporary data folder:
//   "wait.png"   key-wait cursor, 16 x 32: two frames, yellow then orange, with a clear border;
//   "frame.png"  choice frame, 24 x 24 in 8 x 8 pieces: light corners, blue edges, a
//                translucent dark blue centre;
//   "cursor.png" choice cursor, 24 x 48: two frames of 8 x 8 pieces, white and light green
//                borders around a faint centre.
// Sound effects 0..3 name files, so the windows' sounds are recorded (PlaySound calls).
// Golden frames live in tests/presentation/data/windows; PELTA_UPDATE_GOLDENS=1 writes them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/imagecache/graph_cache.h"
#include "core/input/input_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/waits/window_waiters.h"
#include "kit/gfx/image_codec.h"
#include "presentation/services/presentation_services.h"
#include "presentation/windows/choice_window.h"
#include "presentation/windows/message_window.h"
#include "support/golden_image.h"
#include "support/queued_effects.h"
#include "support/temp_dir.h"
#include "text_fixture.h"

namespace window_test {

inline std::string Png(int width, int height, const std::vector<uint32_t>& pixels) {
    kit::PixelRows rows{pixels.data(), width, height, width * 4, true};
    std::vector<uint8_t> png = kit::EncodePng(rows);
    return std::string(png.begin(), png.end());
}

// Nine 8 x 8 pieces per frame: `border` on the piece edges facing outwards, `fill` elsewhere.
inline std::vector<uint32_t> NinePieceFrames(int frames, uint32_t border0, uint32_t border1,
                                             uint32_t fill) {
    std::vector<uint32_t> pixels(size_t(24 * 24 * frames));
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool edge = x < 2 || x >= 22 || y < 2 || y >= 22;
                pixels[size_t((f * 24 + y) * 24 + x)] = edge ? (f == 0 ? border0 : border1) : fill;
            }
    return pixels;
}

class WindowFixture : public text_test::TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        ReleaseGraphCache();
        kit::ResetGfx(320, 240);
        RuntimeGlobals& g = Game().globals;
        g.ScreenWidth = 320;
        g.ScreenHeight = 240;
        g.ChipSize = 16;
        g.DataFolderPath = dir_.path().string() + "/Data/";
        Game().control.RunState = 1;
        Game().state.ChoiceWindowMargins = {14, 14};
        ClearFontCache();
        WriteImages();
        SetWindowImages({{"wait.png", 2}, {"frame.png", 1}, {"cursor.png", 2}});
        test_support::UseToneEffects(4);
        ResetErrorBox();
        // Errors are recorded and confirmed at once.
        ErrorBox().Draw = [this](const std::string& l1, const std::string&, const std::string&) {
            errors_.push_back(l1);
        };
        ErrorBox().Wait = [] {};  // the player confirms at once
        Input() = InputState();
        LoadMessageSkin();
        LoadChoiceSkin();
    }
    void TearDown() override {
        ResetErrorBox();
        test_support::DropToneEffects();
        TextFixture::TearDown();
    }

    void WriteImages() {
        std::vector<uint32_t> wait(16 * 32, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 2 && x < 14 && (y % 16) >= 2 && (y % 16) < 14;
                if (inside) wait[size_t(y * 16 + x)] = y < 16 ? 0xFFFFFF00 : 0xFFFF8000;
            }
        dir_.Write("Data/wait.png", Png(16, 32, wait));
        std::vector<uint32_t> frame = NinePieceFrames(1, 0xFFC0E0FF, 0xFFC0E0FF, 0xC8102060);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if ((x < 8 || x >= 16) && (y < 8 || y >= 16) &&
                    (x < 2 || y < 2 || x >= 22 || y >= 22))
                    frame[size_t(y * 24 + x)] = 0xFFFFFFFF;  // corners lighter
        dir_.Write("Data/frame.png", Png(24, 24, frame));
        // 24 x 48: frame 0 rows 0..23, frame 1 rows 24..47.
        dir_.Write("Data/cursor.png",
                   Png(24, 48, NinePieceFrames(2, 0xFFFFFFFF, 0xFF80FF80, 0x40FFFFFF)));
    }

    struct SkinEntry {
        std::string name;
        int frames;
    };
    static void SetWindowImages(const std::vector<SkinEntry>& entries) {
        Database& db = SystemDB();
        if (db.TypeData.size() < 11) db.TypeData.resize(11);
        if (db.Types.size() < 11) db.Types.resize(11);
        DbTypeData& type = db.TypeData[10];
        type.ItemCodes = {2000, 1000};
        type.Rows.clear();
        for (const SkinEntry& e : entries) {
            DbRow row;
            row.Strings = {e.name};
            row.Ints = {e.frames};
            type.Rows.push_back(row);
        }
        db.Types[10].ItemDefaults = {0, 0};
    }

    // One frame's input: everything released, then the given presses.
    static InputState& NextInput() {
        InputState& in = Input();
        in.ButtonsPressed = {};
        in.DirectionPressed = {};
        in.MousePressed = {};
        in.FourWayRepeat = 0;
        return in;
    }
    static void DrawWindows() {
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 320, 240, kit::MakeColour(40, 40, 40), true);
        DrawMessageWindow();
        DrawChoiceWindow();
    }
    // Runs the windows' per-frame steps as the frame loop does: the updates, then the drawing
    // (which is where the text meets its waits and codes).
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            UpdateChoiceWindow();
            UpdateMessageWindow();
            DrawWindows();
            NextInput();
        }
    }

    // Shows `choices` (one per line) and waits on `waiter` at indent 0.
    void ShowChoices(const std::vector<std::string>& choices, int32_t cancel_result = -1,
                     int32_t key_flags = 0) {
        SystemControl& c = Game().control;
        c.Windows.ChoiceText.clear();
        for (const std::string& choice : choices) c.Windows.ChoiceText += choice + "\n";
        c.Windows.ChoiceCount = int32_t(choices.size());
        c.Windows.ChoiceCancelSetting = cancel_result;
        c.Windows.ChoiceOptionBits = key_flags;
        c.Windows.ChoicesFollowMessage = 0;
        c.Windows.ChoicesClosedAfterMessage = 0;
        waiter_.WaitingForWindow = 1;
        waiter_.BranchState[0] = 0;
        SetChoiceWaiter(0, &waiter_);
    }
    // Steps until the open list takes input (its delay over and its frame opaque).
    static void OpenAndSettle() {
        for (int i = 0; i < 12; ++i) Step();
    }

    void ExpectGolden(const std::string& name) {
        test_support::ExpectFrameMatchesGolden(
            kit::Gfx().Pixels(kit::Gfx().BackBuffer()),
            std::string(PELTA_TEST_DATA_DIR) + "/windows/" + name,
            std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
    }

    static uint32_t ScreenPixel(int x, int y) {
        kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFF;
    }

    test_support::TempDir dir_;
    std::vector<std::string> errors_;  // first lines of the errors shown
    Game_EventInterpreter waiter_;
};

}  // namespace window_test
