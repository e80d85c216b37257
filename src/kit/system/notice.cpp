/*
 * Builds one English line for a Notice in a fixed buffer on the caller's stack and hands it to
 * SayWithoutMemory, so no step of the wording allocates. LineBuffer appends text and decimal
 * numbers to a caller's span and drops whatever would overflow it. SayNoticeInEnglish picks the
 * words by the notice's kind, and adds WithoutThreadText for kNoThread. MakeNotice and
 * NoThreadNotice fill in a Notice. SayNotice passes it to the process-wide NoticeEventsReport,
 * whose Say stays the English line until it is replaced; ResetNoticeEvents puts that default back.
 */
#include "kit/system/notice.h"

#include <charconv>
#include <span>

#include "kit/system/say_without_memory.h"

namespace kit {

namespace {

// A line put together in the caller's buffer: what does not fit is left out.
class LineBuffer {
  public:
    // The span is not owned, so it must outlive the LineBuffer; size_ never grows past the span's
    // size.
    explicit LineBuffer(std::span<char> bytes) : bytes_(bytes) {}
    LineBuffer& operator<<(std::string_view text) {
        // Appends only what fits: with 3 bytes of room left, "pelta: " adds "pel", and every later
        // append adds nothing, so a cut line never overruns.
        const size_t room = bytes_.size() - size_;
        const size_t taken = text.size() < room ? text.size() : room;
        for (size_t i = 0; i < taken; ++i) bytes_[size_ + i] = text[i];
        size_ += taken;
        return *this;
    }
    LineBuffer& operator<<(uint64_t number) {
        // The largest uint64_t has 20 digits, so to_chars always fits in 24 and there is no error
        // to check.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, size_t(end - digits));
    }
    std::string_view View() const { return {bytes_.data(), size_}; }

  private:
    std::span<char> bytes_;
    size_t size_ = 0;
};

std::string_view WithoutThreadText(WithoutThread without) {
    switch (without) {
        case WithoutThread::kPadsLookedForEveryFrame:
            return "game pads are looked for at every frame";
        case WithoutThread::kRewoundOnTheAudioThread:
            return "music that cannot seek is rewound on the audio thread";
        case WithoutThread::kSoundFontReadOnTheGameThread:
            return "the sound font is read on the game's thread";
        case WithoutThread::kMovieDecodedOnTheGameThread:
            return "the movie is decoded on the game's thread";
        case WithoutThread::kOpenerLeftUnreaped:
            return "the desktop's opener stays unreaped until the player ends";
        case WithoutThread::kDownloadFails:
            return "the download fails";
        // This case and any value outside the enum fall through to the text after the switch.
        case WithoutThread::kFontConfigurationReadAtTheFirstFont:
            break;
    }
    return "the font configuration is read when the first font is made";
}

}  // namespace

void SayNoticeInEnglish(const Notice& notice) {
    // A line of a path at most (a long one is cut): said on threads whose stacks are small.
    char bytes[2048];
    // The last byte is kept for the newline, which a line cut short keeps too.
    LineBuffer line(std::span<char>(bytes, sizeof bytes - 1));
    line << "pelta: ";
    switch (notice.kind) {
        case NoticeKind::kSoundFontUnloadable:
            line << "MIDI music cannot be played: the sound font " << notice.path
                 << " could not be loaded";
            break;
        case NoticeKind::kSoundFontMemoryShort:
            line << "MIDI music cannot be played: the sound font " << notice.path << " needs "
                 << notice.megabytes << " MB of memory to load, which cannot be had";
            break;
        case NoticeKind::kSoundFontOutOfMemory:
            line << "MIDI music cannot be played: memory ran out while the sound font was read";
            break;
        case NoticeKind::kRewindOutOfMemory:
            line << "memory ran out while music was rewound; it stops there";
            break;
        case NoticeKind::kMixOutOfMemory:
            line << "memory ran out while the sound was mixed; a moment of sound is left out";
            break;
        case NoticeKind::kFontConfigurationOutOfMemory:
            line << "memory ran out while the font configuration was read; it is read again "
                    "when the first font is made";
            break;
        case NoticeKind::kNoThread:
            line << "no thread could be made; " << WithoutThreadText(notice.without_thread);
            break;
    }
    // At most 2047 bytes are written, so the newline lands at index 2047 or lower and the whole
    // line is at most 2048 bytes.
    const size_t length = line.View().size();
    bytes[length] = '\n';
    SayWithoutMemory(std::string_view(bytes, length + 1));
}

Notice MakeNotice(NoticeKind kind, std::string_view path, uint64_t megabytes) {
    Notice notice;
    notice.kind = kind;
    // Only the view is kept: the text `path` points to must outlive every use of the Notice, Say
    // included.
    notice.path = path;
    notice.megabytes = megabytes;
    return notice;
}

Notice NoThreadNotice(WithoutThread without) {
    Notice notice;
    notice.kind = NoticeKind::kNoThread;
    notice.without_thread = without;
    return notice;
}

NoticeEventsReport& NoticeEvents() {
    static NoticeEventsReport report;
    return report;
}

void ResetNoticeEvents() {
    NoticeEvents() = NoticeEventsReport{};
}

// Calls whatever Say the report holds at that moment, with no lock taken.
void SayNotice(const Notice& notice) {
    NoticeEvents().Say(notice);
}

}  // namespace kit
