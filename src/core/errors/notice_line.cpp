#include "core/errors/notice_line.h"

#include <initializer_list>
#include <new>
#include <span>

#include "core/errors/fixed_text.h"
#include "kit/system/say_without_memory.h"
#include "messages/message_dictionary.h"

namespace {

using kit::NoticeKind;
using kit::WithoutThread;

constexpr std::string_view kNoMidi = "MIDIの曲を再生できません: %s";
constexpr std::string_view kNoThread = "スレッドを作れませんでした。%s";

// The dictionary's key for the line of `kind` (within kNoMidi for the sound font's), and for
// what is done without a thread.
std::string_view KeyOf(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::kSoundFontUnloadable:
            return "サウンドフォント %s を読み込めませんでした";
        case NoticeKind::kSoundFontMemoryShort:
            return "サウンドフォント %s の読み込みには %d MB のメモリが必要ですが、確保できません";
        case NoticeKind::kSoundFontOutOfMemory:
            return "サウンドフォントの読み込み中にメモリが不足しました";
        case NoticeKind::kRewindOutOfMemory:
            return "音楽の巻き戻し中にメモリが不足しました。曲はそこで止まります";
        case NoticeKind::kMixOutOfMemory:
            return "音声のミキシング中にメモリが不足しました。音声が一瞬途切れます";
        case NoticeKind::kFontConfigurationOutOfMemory:
            return "フォント設定の読み込み中にメモリが不足しました。最初のフォントを作るときに読み"
                   "込み直します";
        case NoticeKind::kNoThread:
            break;
    }
    return kNoThread;
}

std::string_view KeyOf(WithoutThread without) {
    switch (without) {
        case WithoutThread::kPadsLookedForEveryFrame:
            return "ゲームパッドは毎フレーム探します";
        case WithoutThread::kRewoundOnTheAudioThread:
            return "シークできない音楽はオーディオスレッドで巻き戻します";
        case WithoutThread::kSoundFontReadOnTheGameThread:
            return "サウンドフォントはゲームのスレッドで読み込みます";
        case WithoutThread::kMovieDecodedOnTheGameThread:
            return "動画はゲームのスレッドでデコードします";
        case WithoutThread::kOpenerLeftUnreaped:
            return "デスクトップのオープナーはプレイヤーの終了まで回収されません";
        case WithoutThread::kDownloadFails:
            return "ダウンロードは失敗します";
        case WithoutThread::kFontConfigurationReadAtTheFirstFont:
            break;
    }
    return "フォント設定は最初のフォントを作るときに読み込みます";
}

// `format` with its places ("%s", "%d") filled in order by `values`, into `text`: the message
// formatter without memory.
void AppendFilled(FixedText& text, std::string_view format,
                  std::initializer_list<std::string_view> values) {
    const std::string_view* value = values.begin();
    size_t from = 0;
    for (size_t at = format.find('%'); at != std::string_view::npos && value != values.end();
         at = format.find('%', at + 1)) {
        if (at + 1 >= format.size() || (format[at + 1] != 's' && format[at + 1] != 'd')) continue;
        text.Append(format.substr(from, at - from));
        text.Append(*value++);
        from = at + 2;
        at = from - 1;
    }
    text.Append(format.substr(from));
}

// The notice's line without "pelta: ", from the dictionary's texts. May throw std::bad_alloc
// where the dictionary was never built.
void AppendNotice(FixedText& line, const kit::Notice& notice) {
    const std::string_view own = LookupMessageView(KeyOf(notice.kind));
    switch (notice.kind) {
        case NoticeKind::kSoundFontUnloadable:
        case NoticeKind::kSoundFontMemoryShort:
        case NoticeKind::kSoundFontOutOfMemory: {
            char number_bytes[24];
            FixedText number(number_bytes);
            number.AppendNumber(int64_t(notice.megabytes));
            char why_bytes[1536];
            FixedText why(why_bytes);
            AppendFilled(why, own, {notice.path, number.View()});
            AppendFilled(line, LookupMessageView(kNoMidi), {why.View()});
            return;
        }
        case NoticeKind::kNoThread:
            AppendFilled(line, own, {LookupMessageView(KeyOf(notice.without_thread))});
            return;
        default:
            line.Append(own);
            return;
    }
}

}  // namespace

void SayKitNotice(const kit::Notice& notice) {
    // A line of a path at most (a long one is cut): said on threads whose stacks are small.
    char bytes[2048];
    // The last byte is kept for the newline, which a line cut short keeps too.
    FixedText line(std::span<char>(bytes, sizeof bytes - 1));
    try {
        line.Append("pelta: ");
        AppendNotice(line, notice);
    } catch (const std::bad_alloc&) {
        kit::SayNoticeInEnglish(notice);
        return;
    }
    const size_t length = line.View().size();
    bytes[length] = '\n';
    kit::SayWithoutMemory(std::string_view(bytes, length + 1));
}

void SayLineWithoutMemory(std::string_view key, std::string_view english) {
    char bytes[1024];
    FixedText line(std::span<char>(bytes, sizeof bytes - 1));
    line.Append("pelta: ");
    try {
        line.Append(LookupMessageView(key));
    } catch (const std::bad_alloc&) {
        line.Append(english);
    }
    const size_t length = line.View().size();
    bytes[length] = '\n';
    kit::SayWithoutMemory(std::string_view(bytes, length + 1));
}
