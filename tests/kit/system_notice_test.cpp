// The kit's own lines go upward as notices (what happened and its details), which the player
// words; unwired, the kit says them in English, each whole on one line, a long path cut and the
// line still ended.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/system/notice.h"
#include "kit/system/thread_start.h"
#include "support/standard_error.h"

namespace {

using kit::Notice;
using kit::NoticeKind;
using kit::WithoutThread;

// Builds the notice that NoThreadNotice gives for one fallback, so the table below stays short.
Notice NoThread(WithoutThread without) {
    return NoThreadNotice(without);
}

TEST(KitNotice, UnwiredEachIsSaidInEnglishOnALineOfItsOwn) {
    // Unwires the report so the kit prints each notice itself instead of handing it on.
    kit::ResetNoticeEvents();
    struct Case {
        Notice notice;
        const char* line;
    };
    const Case cases[] = {
        {MakeNotice(NoticeKind::kSoundFontUnloadable, "/a/b.sf2"),
         "pelta: MIDI music cannot be played: the sound font /a/b.sf2 could not be loaded\n"},
        {MakeNotice(NoticeKind::kSoundFontMemoryShort, "/a/b.sf2", 18446744073709ull),
         "pelta: MIDI music cannot be played: the sound font /a/b.sf2 needs 18446744073709 MB of "
         "memory to load, which cannot be had\n"},
        {MakeNotice(NoticeKind::kSoundFontOutOfMemory),
         "pelta: MIDI music cannot be played: memory ran out while the sound font was read\n"},
        {MakeNotice(NoticeKind::kRewindOutOfMemory),
         "pelta: memory ran out while music was rewound; it stops there\n"},
        {MakeNotice(NoticeKind::kMixOutOfMemory),
         "pelta: memory ran out while the sound was mixed; a moment of sound is left out\n"},
        {MakeNotice(NoticeKind::kFontConfigurationOutOfMemory),
         "pelta: memory ran out while the font configuration was read; it is read again when the "
         "first font is made\n"},
        {NoThread(WithoutThread::kPadsLookedForEveryFrame),
         "pelta: no thread could be made; game pads are looked for at every frame\n"},
        {NoThread(WithoutThread::kRewoundOnTheAudioThread),
         "pelta: no thread could be made; music that cannot seek is rewound on the audio thread\n"},
        {NoThread(WithoutThread::kSoundFontReadOnTheGameThread),
         "pelta: no thread could be made; the sound font is read on the game's thread\n"},
        {NoThread(WithoutThread::kMovieDecodedOnTheGameThread),
         "pelta: no thread could be made; the movie is decoded on the game's thread\n"},
        {NoThread(WithoutThread::kOpenerLeftUnreaped),
         "pelta: no thread could be made; the desktop's opener stays unreaped until the player "
         "ends\n"},
        {NoThread(WithoutThread::kDownloadFails),
         "pelta: no thread could be made; the download fails\n"},
        {NoThread(WithoutThread::kFontConfigurationReadAtTheFirstFont),
         "pelta: no thread could be made; the font configuration is read when the first font is "
         "made\n"},
    };
    for (const Case& c : cases) {
        // Each notice must produce exactly its line, prefix and newline included, and nothing else
        // on standard error.
        EXPECT_EQ(test_support::StandardErrorDuring([&] { kit::SayNotice(c.notice); }), c.line);
    }
}

TEST(KitNotice, ALongPathIsCutAndTheLineStillEnds) {
    kit::ResetNoticeEvents();
    // 10006 characters, well beyond the 4096-byte bound checked below.
    const std::string path = "/" + std::string(10000, 'p') + ".sf2";
    const std::string said = test_support::StandardErrorDuring(
        [&] { kit::SayNotice(MakeNotice(NoticeKind::kSoundFontUnloadable, path)); });
    ASSERT_GT(said.size(), 1000u);
    EXPECT_LT(said.size(), 4096u);
    // rfind from position 0 checks that the line starts with the usual wording, so the cut falls
    // inside the path and not at its head.
    EXPECT_EQ(said.rfind("pelta: MIDI music cannot be played: the sound font /pppp", 0), 0u);
    // The only newline is the last byte: the cut text keeps its line ending and nothing else
    // wraps.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, ended";
}

// Wired, the report is given the notice and the kit says nothing of its own; a thread that could
// not be made reports what is done instead.
TEST(KitNotice, AWiredReportIsGivenTheNoticeAlone) {
    std::vector<Notice> heard;
    // Wires the report; until the reset it receives every notice instead of standard error.
    kit::NoticeEvents().Say = [&](const Notice& notice) { heard.push_back(notice); };
    const std::string said = test_support::StandardErrorDuring([] {
        kit::ReportNoThread(WithoutThread::kMovieDecodedOnTheGameThread);
        kit::SayNotice(MakeNotice(NoticeKind::kSoundFontMemoryShort, "/f.sf2", 65));
    });
    // Reset before the checks, so a failing ASSERT cannot return and leave the wiring in place for
    // later tests.
    kit::ResetNoticeEvents();
    EXPECT_EQ(said, "");
    ASSERT_EQ(heard.size(), 2u);
    // ReportNoThread arrives as a kNoThread notice that carries the fallback in without_thread.
    EXPECT_EQ(heard[0].kind, NoticeKind::kNoThread);
    EXPECT_EQ(heard[0].without_thread, WithoutThread::kMovieDecodedOnTheGameThread);
    EXPECT_EQ(heard[1].kind, NoticeKind::kSoundFontMemoryShort);
    EXPECT_EQ(heard[1].path, "/f.sf2");
    EXPECT_EQ(heard[1].megabytes, 65u);
}

}  // namespace
