// The box of a start where no game is: the commands it tells the player to type stay whole on
// one line of the box as the box lays its text out (broken between words where a line is wider
// than the box), in both message languages and on displays from the smallest the player knows
// up, so that a command copied from the box is the whole command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile/message_format.h"
#include "kit/backend/box_layout.h"
#include "kit/gfx/graphics.h"
#include "kit/text/fonts.h"
#include "runtime/startup/archive_setup.h"
#include "support/message_text.h"

namespace {

constexpr const char* kFolderMissing =
    "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s";

struct Language {
    int language;
    std::vector<std::string> commands;
};

TEST(NotAGameBox, EveryCommandStaysOnOneLineOfTheBox) {
    kit::ResetFonts();
    kit::ResetGfx(64, 64);
    kit::FontSpec spec;
    spec.size = kit::kBoxFontSize;
    const int font = kit::Fonts().CreateFont(spec);
    ASSERT_GE(font, 0);
    const kit::TextWidth width = [font](std::string_view line) {
        return kit::Fonts().StringWidth(font, line);
    };
    const Language languages[] = {
        {0, {"cd ゲームのフォルダ && pelta", "pelta -f フォルダ名"}},
        {1, {"cd /path/to/game && pelta", "pelta -f Folder"}},
    };
    const kit::BoxRect displays[] = {
        {0, 0, 640, 480}, {0, 0, 800, 600}, {0, 0, 1366, 768}, {0, 0, 1920, 1080}};
    for (const Language& l : languages) {
        // The box as the start shows it: where it looked, then how to start a game.
        const std::string text =
            FormatMessageText(test_support::MessageTextIn(l.language, kFolderMissing),
                              {"/home/player/Data/"}) +
            "\r\n\r\n" + test_support::MessageTextIn(l.language, kWhereTheGameIs);
        for (const kit::BoxRect& display : displays) {
            SCOPED_TRACE("language " + std::to_string(l.language) + " on a display " +
                         std::to_string(display.w) + " wide");
            const kit::BoxLayout box = kit::LayOutBox(text, 1, display, width);
            std::string shown;
            for (const std::string& line : box.lines) shown += line + "\n";
            for (const std::string& command : l.commands) {
                bool whole = false;
                for (const std::string& line : box.lines)
                    whole = whole || line.find(command) != std::string::npos;
                EXPECT_TRUE(whole) << command << "\nis not on one line of\n" << shown;
            }
        }
    }
    kit::Fonts().DeleteFont(font);
}

}  // namespace
