// The start-up's box for a MIDI player that could not be loaded says what is missing: the sound
// font (and the package that brings one), the sound font Game.ini names (and why it cannot be
// read, with the font installed in its stead or the package that brings one), the synthesizer's
// module and where it was looked for
// (with where the modules belong), a library the module needs and the package holding it, or the
// system's own reason; in both message languages.

#include "runtime/startup/midi_missing_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/audio/midi.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"

namespace {

// The test switches between message languages 1 and 0, so the fixture restores whatever language
// was set before it.
class MidiMissingBoxTest : public ::testing::Test {
  protected:
    void SetUp() override { language_ = MessageLanguage(); }
    // TearDown runs even after a failed assertion inside the loop, so a failing case cannot leave
    // language 0 behind for other tests.
    void TearDown() override { SetMessageLanguage(language_); }

  private:
    int language_ = 0;
};

// Every module field is filled and only the trouble varies. The English parts and the not_said
// lists of each case therefore show which fields the text uses for that trouble. For example,
// kFileMissing uses file and looked_in, and must not mention libfluidsynth.
MidiPlayerMissing ModuleMissing(kit::ModuleTrouble trouble) {
    MidiPlayerMissing missing;
    missing.module.trouble = trouble;
    missing.module.file = "pelta-midi.so";
    missing.module.looked_in = "/games/a/, /games/lib/pelta/, /usr/lib";
    missing.module.installed_folder = "lib/pelta";
    missing.module.library = "libfluidsynth.so.3";
    missing.module.package = "libfluidsynth3";
    missing.module.reason = "file too short";
    return missing;
}

TEST_F(MidiMissingBoxTest, SaysWhatIsMissingAndWhatToDo) {
    MidiPlayerMissing font;
    font.no_sound_font = true;
    MidiPlayerMissing unknown_package = ModuleMissing(kit::ModuleTrouble::kLibraryMissing);
    // Without a package name, the case expects no "Install" line, only the library and reason
    // followed by the closing sentence.
    unknown_package.module.package.clear();
    MidiPlayerMissing out_of_memory = ModuleMissing(kit::ModuleTrouble::kOutOfMemory);
    // With the reason cleared, the out-of-memory case expects its own wording in the parentheses
    // instead.
    out_of_memory.module.reason.clear();
    MidiPlayerMissing named_font_alone;
    named_font_alone.unreadable_font = "/games/a/Sound/font.sf2";
    named_font_alone.unreadable_reason = "No such file or directory";
    // The same unreadable font with an installed font added: this chooses "remove it to use the
    // installed font" over "remove it and install the package".
    MidiPlayerMissing named_font = named_font_alone;
    named_font.installed_font = "/usr/share/sounds/sf2/default-GM.sf2";
    struct Case {
        const char* what;
        MidiPlayerMissing missing;
        std::vector<std::string> english;  // in this order
        // Strings that must not appear anywhere in the English text of that case.
        std::vector<std::string> not_said;
    };
    // The leading line break is for cases whose previous part does not end with one; the other
    // cases list the sentence without it.
    const std::string goes_on = "\r\nThe game will start without MIDI playback.";
    const Case cases[] = {
        {"no sound font",
         font,
         {"The MIDI player could not be started: no General MIDI sound font was found "
          "(SoundFont= in Game.ini names one).",
          "\r\nInstall the Debian package fluid-soundfont-gm:\r\n"
          "    sudo apt-get install fluid-soundfont-gm\r\n",
          "The game will start without MIDI playback."},
         {"pelta-midi.so", "libfluidsynth", "Game.ini names could not be read"}},
        {"the sound font Game.ini names unreadable, a General MIDI font installed",
         named_font,
         {"The MIDI player could not be started: the sound font /games/a/Sound/font.sf2 that "
          "SoundFont= in Game.ini names could not be read (No such file or directory).\r\n",
          "Correct that line of Game.ini, or remove it to play MIDI music with the General MIDI "
          "sound font installed at /usr/share/sounds/sf2/default-GM.sf2.",
          goes_on},
         {"pelta-midi.so", "libfluidsynth", "Install", "apt-get", "no General MIDI sound font"}},
        {"the sound font Game.ini names unreadable, none installed",
         named_font_alone,
         {"The MIDI player could not be started: the sound font /games/a/Sound/font.sf2 that "
          "SoundFont= in Game.ini names could not be read (No such file or directory), and no "
          "General MIDI sound font is installed.\r\n",
          "Correct that line of Game.ini, or remove it and install the Debian package "
          "fluid-soundfont-gm:\r\n    sudo apt-get install fluid-soundfont-gm\r\n",
          "The game will start without MIDI playback."},
         {"pelta-midi.so", "libfluidsynth", "/usr/share/sounds"}},
        {"the module not found",
         ModuleMissing(kit::ModuleTrouble::kFileMissing),
         {"no module pelta-midi.so of this build was found (looked in /games/a/, "
          "/games/lib/pelta/, /usr/lib).",
          "Put the player's modules (pelta-*.so) beside the player, or keep the player in a folder "
          "bin/ and its modules in lib/pelta/ beside that folder, as the install does.",
          goes_on},
         {"libfluidsynth", "sound font"}},
        {"a library missing",
         ModuleMissing(kit::ModuleTrouble::kLibraryMissing),
         {"the library libfluidsynth.so.3 it needs could not be loaded (file too short).",
          "\r\nInstall the Debian package libfluidsynth3:\r\n"
          "    sudo apt-get install libfluidsynth3\r\n",
          "The game will start without MIDI playback."},
         {"Put the player's modules", "sound font"}},
        {"a library of no known package missing",
         unknown_package,
         {"the library libfluidsynth.so.3 it needs could not be loaded (file too short).", goes_on},
         {"Put the player's modules", "Install", "sound font"}},
        {"the module refused by the system",
         ModuleMissing(kit::ModuleTrouble::kNotLoaded),
         {"its module pelta-midi.so could not be loaded (pelta-midi.so: cannot be loaded (file too "
          "short)).",
          goes_on},
         {"Put the player's modules", "Install", "libfluidsynth", "sound font"}},
        {"memory that ran out in the module's load",
         out_of_memory,
         {"its module pelta-midi.so could not be loaded (memory ran out while the MIDI module was "
          "loaded).",
          goes_on},
         {"Put the player's modules", "Install", "libfluidsynth", "sound font"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case because the end of the previous case leaves language 0.
        SetMessageLanguage(1);
        const std::string text = MidiMissingText(c.missing);
        EXPECT_EQ(MidiMissingCaption(), "Initialization failed");
        size_t at = 0;
        for (const std::string& part : c.english) {
            const size_t found = text.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << "\nin\n" << text;
            // Each search starts where the last match ended, so the parts must appear in the
            // listed order; on a miss `at` stays put and the remaining parts are still checked.
            if (found != std::string::npos) at = found + part.size();
        }
        // Neither language's text may contain MessageErrorText.
        EXPECT_EQ(text.find(MessageErrorText), std::string::npos) << text;
        for (const std::string& part : c.not_said)
            EXPECT_EQ(text.find(part), std::string::npos) << part << "\nin\n" << text;
        // Japanese names the same things.
        SetMessageLanguage(0);
        const std::string japanese = MidiMissingText(c.missing);
        EXPECT_EQ(japanese.find(MessageErrorText), std::string::npos) << japanese;
        EXPECT_NE(japanese.find("MIDI再生なしで起動します。"), std::string::npos) << japanese;
        EXPECT_EQ(MidiMissingCaption(), "初期化失敗");
        // Each name must be in the Japanese text exactly when it is in the English one. For the
        // no-sound-font case, both hold fluid-soundfont-gm and neither holds pelta-midi.so, so the
        // two languages name the same files, packages and commands.
        for (const char* named :
             {"pelta-midi.so", "libfluidsynth.so.3", "libfluidsynth3", "fluid-soundfont-gm",
              "/games/a/Sound/font.sf2", "No such file or directory",
              "/usr/share/sounds/sf2/default-GM.sf2", "    sudo apt-get install "}) {
            const bool in_english = text.find(named) != std::string::npos;
            EXPECT_EQ(japanese.find(named) != std::string::npos, in_english) << named;
        }
    }
}

// The package the box names is the one the list of runtime packages installs a General MIDI
// sound font with, at a place the player looks for one.
TEST(MidiMissingBox, TheSoundFontPackageIsTheListedOne) {
    // PELTA_SOURCE_DIR is pasted before the literal, so the list is read from the source tree and
    // not from the folder the test runs in.
    std::ifstream list(PELTA_SOURCE_DIR "/scripts/runtime-packages.txt");
    ASSERT_TRUE(list) << "no scripts/runtime-packages.txt";
    bool listed = false;
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string package, path;
        // Only the first two words of a line are read; a line with one word leaves path empty,
        // which cannot pass the prefix test.
        words >> package >> path;
        // Once a line matches, listed stays true for the remaining lines.
        listed = listed || (package == kit::kDefaultSoundFontPackage &&
                            path.rfind("/usr/share/sounds/sf2/", 0) == 0);
    }
    EXPECT_TRUE(listed) << kit::kDefaultSoundFontPackage;
}

}  // namespace
