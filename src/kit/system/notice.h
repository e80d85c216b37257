#pragma once

// The lines the kit says of its own on standard error: work given up on a thread of the
// player's for want of memory, a thread that could not be made and what is done without it, a
// sound font that cannot be loaded. The kit reports what happened (a Notice) upward, and the
// player words it in its message language and writes it (NoticeEvents); unwired, the kit says it
// in English. Each is said on the thread that met it, where memory may be gone.

#include <cstdint>
#include <functional>
#include <string_view>

namespace kit {

// What is done without a thread that could not be made.
enum class WithoutThread {
    kPadsLookedForEveryFrame,
    kRewoundOnTheAudioThread,
    kSoundFontReadOnTheGameThread,
    kMovieDecodedOnTheGameThread,
    kOpenerLeftUnreaped,
    kDownloadFails,
    kFontConfigurationReadAtTheFirstFont,
};

enum class NoticeKind {
    // MIDI music cannot be played: the sound font at `path` could not be loaded.
    kSoundFontUnloadable,
    // MIDI music cannot be played: the sound font at `path` needs `megabytes` of memory to load,
    // which cannot be had.
    kSoundFontMemoryShort,
    // MIDI music cannot be played: memory ran out while the sound font was read.
    kSoundFontOutOfMemory,
    // Memory ran out while music that cannot seek was rewound; it stops there.
    kRewindOutOfMemory,
    // Memory ran out while the sound was mixed; a moment of sound is left out.
    kMixOutOfMemory,
    // Memory ran out while the font configuration was read ahead; it is read at the first font.
    kFontConfigurationOutOfMemory,
    // No thread could be made; `without_thread` says what is done instead.
    kNoThread,
};

struct Notice {
    NoticeKind kind = NoticeKind::kNoThread;
    std::string_view path;
    uint64_t megabytes = 0;
    WithoutThread without_thread = WithoutThread::kPadsLookedForEveryFrame;
};

// The notice of `kind`, with the path and the size it names where it names them.
Notice MakeNotice(NoticeKind kind, std::string_view path = {}, uint64_t megabytes = 0);
// The notice that no thread could be made, and what is done `without` it.
Notice NoThreadNotice(WithoutThread without);

// The kit's own line for `notice`, in English ("pelta: " first), written without asking for
// memory: the default report, and what the player falls back on where it cannot word the line.
void SayNoticeInEnglish(const Notice& notice);

struct NoticeEventsReport {
    // Writes the line for `notice` to standard error, on the thread that met it. It must not
    // throw, and asks for no memory when the notice says memory ran out.
    std::function<void(const Notice& notice)> Say = [](const Notice& notice) {
        SayNoticeInEnglish(notice);
    };
};

// Set before the first thread of the player's own is made, and read by every thread after.
NoticeEventsReport& NoticeEvents();
// Puts the report back to its default.
void ResetNoticeEvents();

// Reports `notice` (NoticeEvents().Say).
void SayNotice(const Notice& notice);

}  // namespace kit
