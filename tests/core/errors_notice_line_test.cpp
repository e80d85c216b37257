// The player's words for the kit's notices and for the like lines of the floors above it: in
// English the kit's own lines word for word, in Japanese every word from the dictionary with the
// details (a path, a size) in their places; written without asking for memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/notice_line.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "support/standard_error.h"

namespace {

using kit::Notice;
using kit::NoticeKind;
using kit::WithoutThread;

// Every notice the kit gives, with details where it has them.
std::vector<Notice> EveryNotice() {
    std::vector<Notice> notices = {
        MakeNotice(NoticeKind::kSoundFontUnloadable, "/ゲーム/音色.sf2"),
        MakeNotice(NoticeKind::kSoundFontMemoryShort, "/ゲーム/音色.sf2", 213),
        MakeNotice(NoticeKind::kSoundFontOutOfMemory),
        MakeNotice(NoticeKind::kRewindOutOfMemory),
        MakeNotice(NoticeKind::kMixOutOfMemory),
        MakeNotice(NoticeKind::kFontConfigurationOutOfMemory),
    };
    for (WithoutThread without :
         {WithoutThread::kPadsLookedForEveryFrame, WithoutThread::kRewoundOnTheAudioThread,
          WithoutThread::kSoundFontReadOnTheGameThread, WithoutThread::kMovieDecodedOnTheGameThread,
          WithoutThread::kOpenerLeftUnreaped, WithoutThread::kDownloadFails,
          WithoutThread::kFontConfigurationReadAtTheFirstFont})
        notices.push_back(NoThreadNotice(without));
    return notices;
}

// Captures everything that SayKitNotice writes to standard error while the lambda runs, so a
// notice's words can be compared as a string.
std::string Said(const Notice& notice) {
    return test_support::StandardErrorDuring([&] { SayKitNotice(notice); });
}

// Every test here switches the message language, so the fixture records the language at SetUp and
// restores it at TearDown; otherwise a later test would start in whichever language the last one
// left behind.
class NoticeLine : public ::testing::Test {
  protected:
    void SetUp() override { language_ = MessageLanguage(); }
    void TearDown() override { SetMessageLanguage(language_); }

  private:
    int language_ = 1;
};

// For each notice, English must match the kit's own line byte for byte, and Japanese must be a
// single translated line.
TEST_F(NoticeLine, EnglishIsTheKitsOwnLineAndJapaneseIsWordedWhole) {
    std::vector<std::string> japanese_lines;
    for (const Notice& notice : EveryNotice()) {
        SetMessageLanguage(1);
        const std::string english = Said(notice);
        const std::string kits_own =
            test_support::StandardErrorDuring([&] { kit::SayNoticeInEnglish(notice); });
        EXPECT_EQ(english, kits_own);
        SetMessageLanguage(0);
        const std::string japanese = Said(notice);
        SCOPED_TRACE(japanese);
        // rfind with position 0 can only match at the start, so this checks that the line begins
        // with the program's prefix.
        EXPECT_EQ(japanese.rfind("pelta: ", 0), 0u);
        // The only newline is the last character, so the line has exactly one ending.
        EXPECT_EQ(japanese.find('\n'), japanese.size() - 1) << "one line, ended";
        // The dictionary's error text appears only when a lookup fails, so its absence means every
        // phrase was found.
        EXPECT_EQ(japanese.find(MessageErrorText), std::string::npos);
        // No English word of the kit's line is left (the program's name aside).
        for (const char* word : {"memory", "thread", "cannot", "sound", "font", "MB of"})
            EXPECT_EQ(japanese.find(word, 7), std::string::npos) << word;
        // Where a notice carries a path, the path must appear in the line and no %s placeholder
        // may be left behind.
        if (!notice.path.empty()) {
            EXPECT_NE(japanese.find(notice.path), std::string::npos);
            EXPECT_EQ(japanese.find("%s"), std::string::npos);
        }
        if (notice.megabytes != 0) {
            // Only the memory-short notice has a size, and it is 213, so that number must stand
            // between spaces in front of MB.
            EXPECT_NE(japanese.find(" 213 MB "), std::string::npos);
            EXPECT_EQ(japanese.find("%d"), std::string::npos);
        }
        // Each Japanese line is compared with every earlier one, so no two notices may share a
        // wording.
        for (const std::string& before : japanese_lines) EXPECT_NE(japanese, before);
        japanese_lines.push_back(japanese);
    }
}

TEST_F(NoticeLine, TheSoundFontsLinesSayFirstThatMidiCannotBePlayed) {
    SetMessageLanguage(0);
    EXPECT_EQ(Said(MakeNotice(NoticeKind::kSoundFontMemoryShort, "/f.sf2", 65)),
              "pelta: MIDIの曲を再生できません: サウンドフォント /f.sf2 の読み込みには 65 MB "
              "のメモリが必要ですが、確保できません\n");
    EXPECT_EQ(Said(NoThreadNotice(WithoutThread::kDownloadFails)),
              "pelta: スレッドを作れませんでした。ダウンロードは失敗します\n");
}

// SayLineWithoutMemory takes the Japanese text as its dictionary key along with its English text,
// and prints whichever one belongs to the current language: 0 prints the key and 1 prints the
// English.
TEST_F(NoticeLine, ALineOfItsOwnIsTheDictionarysTextInEitherLanguage) {
    constexpr const char* kKey = "ダウンロード中にメモリが不足しました。ダウンロードは失敗します";
    constexpr const char* kEnglish = "memory ran out during a download; the download fails";
    SetMessageLanguage(0);
    EXPECT_EQ(test_support::StandardErrorDuring([&] { SayLineWithoutMemory(kKey, kEnglish); }),
              std::string("pelta: ") + kKey + "\n");
    SetMessageLanguage(1);
    EXPECT_EQ(test_support::StandardErrorDuring([&] { SayLineWithoutMemory(kKey, kEnglish); }),
              std::string("pelta: ") + kEnglish + "\n");
}

}  // namespace
