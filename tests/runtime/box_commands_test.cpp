// Every box that tells the player a command to type: each command stands on a line of its own
// in the box's text, indented by four spaces, and stays whole on one line of the box as the box
// lays its text out (broken between words where a line is wider than the box), in both message
// languages and on displays from the smallest the player knows up, so that a command copied from
// the box is the whole command. The message table holds no other box text with a command in it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/message_format.h"
#include "kit/backend/box_layout.h"
#include "kit/gfx/graphics.h"
#include "kit/text/fonts.h"
#include "messages/message_language.h"
#include "messages/message_table.h"
#include "runtime/startup/archive_setup.h"
#include "runtime/startup/midi_missing_box.h"
#include "support/message_text.h"

namespace {

constexpr const char* kFolderMissing =
    "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s";

MidiPlayerMissing LibraryMissing() {
    MidiPlayerMissing missing;
    missing.module.trouble = kit::ModuleTrouble::kLibraryMissing;
    missing.module.file = "pelta-midi.so";
    missing.module.library = "libfluidsynth.so.3";
    missing.module.package = "libfluidsynth3";
    missing.module.reason =
        "libfluidsynth.so.3: cannot open shared object file: No such file or directory";
    return missing;
}

MidiPlayerMissing NoSoundFont() {
    MidiPlayerMissing missing;
    missing.no_sound_font = true;
    return missing;
}

MidiPlayerMissing NamedFontUnreadable(const std::string& installed) {
    MidiPlayerMissing missing;
    missing.unreadable_font = "/home/player/Games/An RPG of the year/Sound/GeneralUser GS.sf2";
    missing.unreadable_reason = "No such file or directory";
    missing.installed_font = installed;
    return missing;
}

// A box as the player shows it, in the message language in force.
struct Box {
    const char* what;
    std::string (*text)();
};

const Box kBoxes[] = {
    {"the MIDI library missing", [] { return MidiMissingText(LibraryMissing()); }},
    {"no sound font", [] { return MidiMissingText(NoSoundFont()); }},
    {"the sound font Game.ini names unreadable, none installed",
     [] { return MidiMissingText(NamedFontUnreadable("")); }},
    {"no game where the player starts",
     [] {
         return FormatMessageText(LookupMessageText(kFolderMissing), {"/home/player/Data/"}) +
                "\r\n\r\n" + LookupMessageText(kWhereTheGameIs);
     }},
};

// The commands of a box's text: its lines that begin with four spaces.
std::vector<std::string> CommandsOf(std::string_view text) {
    std::vector<std::string> commands;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("    ") && line.size() > 4 && line[4] != ' ')
            commands.emplace_back(line.substr(4));
        start = end + 1;
    }
    return commands;
}

class BoxCommands : public ::testing::Test {
  protected:
    void SetUp() override { language_ = MessageLanguage(); }
    void TearDown() override { SetMessageLanguage(language_); }

  private:
    int language_ = 1;
};

TEST_F(BoxCommands, EveryCommandStaysOnOneLineOfItsBox) {
    kit::ResetFonts();
    kit::ResetGfx(64, 64);
    kit::FontSpec spec;
    spec.size = kit::kBoxFontSize;
    const int font = kit::Fonts().CreateFont(spec);
    ASSERT_GE(font, 0);
    const kit::TextWidth width = [font](std::string_view line) {
        return kit::Fonts().StringWidth(font, line);
    };
    const kit::BoxRect displays[] = {
        {0, 0, 640, 480}, {0, 0, 800, 600}, {0, 0, 1366, 768}, {0, 0, 1920, 1080}};
    for (int language : {0, 1}) {
        SetMessageLanguage(language);
        for (const Box& box : kBoxes) {
            const std::string text = box.text();
            const std::vector<std::string> commands = CommandsOf(text);
            EXPECT_FALSE(commands.empty()) << box.what << ", language " << language << ":\n"
                                           << text;
            for (const kit::BoxRect& display : displays) {
                SCOPED_TRACE(std::string(box.what) + ", language " + std::to_string(language) +
                             ", on a display " + std::to_string(display.w) + " wide");
                const kit::BoxLayout laid = kit::LayOutBox(text, 2, display, width);
                std::string shown;
                for (const std::string& line : laid.lines) shown += line + "\n";
                for (const std::string& command : commands) {
                    bool whole = false;
                    for (const std::string& line : laid.lines)
                        whole = whole || line.find(command) != std::string::npos;
                    EXPECT_TRUE(whole) << command << "\nis not on one line of\n" << shown;
                }
            }
        }
    }
    kit::Fonts().DeleteFont(font);
}

// A command told in the middle of a sentence would be broken wherever the box's edge falls: in
// the message table, a text that holds one has it on an indented line of its own, but for the
// error output's one-line accounts, which no box shows.
TEST_F(BoxCommands, TheTableHoldsNoCommandInsideASentence) {
    const std::string_view one_line_accounts[] = {
        "%s: 必要なライブラリ「%s」を読み込めません（%s）。Debian "
        "のパッケージ「%s」をインストールしてください（sudo apt-get install %s）",
    };
    const std::string_view command_words[] = {"apt-get install", "&& pelta", "pelta -f "};
    for (const MessagePair& pair : MessageTable()) {
        bool account = false;
        for (std::string_view key : one_line_accounts) account = account || key == pair.japanese;
        if (account) continue;
        for (std::string_view text : {pair.japanese, pair.english}) {
            std::string rest(text);
            for (const std::string& command : CommandsOf(rest)) {
                const size_t at = rest.find("    " + command);
                rest.erase(at, command.size() + 4);
            }
            for (std::string_view words : command_words)
                EXPECT_EQ(rest.find(words), std::string::npos) << "a command inside a sentence of\n"
                                                               << text;
        }
    }
}

}  // namespace
