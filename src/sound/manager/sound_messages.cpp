/*
 * Builds the sound manager's error texts from the message dictionary and shows or logs them.
 * FormatSoundMessage fills a looked-up template's placeholders in order, and the other functions
 * build on it. UnplayableSoundText turns the kit's diagnosis of a file into one dictionary text.
 * ReportUnplayableSound joins the path and that reason into one line for stderr and the error log,
 * at most once per path while the process runs. ShowSoundError always passes true as
 * ShowErrorScreen's first argument.
 */
#include "sound/manager/sound_messages.h"

#include <cstdio>
#include <set>

#include "core/errors/error_log.h"
#include "core/errors/error_screen.h"
#include "kit/audio/decoder.h"
#include "kit/audio/unplayable_sound.h"
#include "messages/message_dictionary.h"

std::string FormatSoundMessage(const char* japanese, const std::vector<MessageArg>& args) {
    const std::string tmpl = LookupMessageText(japanese);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        // Only %d and %s are placeholders, and each takes the next argument whatever its type, so
        // an int under %s prints as digits. Placeholders beyond the arguments drop out, extra
        // arguments are ignored, and any other % is copied. For example, "%s-%d" with {"a", 3}
        // gives "a-3".
        if (tmpl[i] == '%' && i + 1 < tmpl.size() && (tmpl[i + 1] == 'd' || tmpl[i + 1] == 's')) {
            if (next < args.size()) {
                const MessageArg& arg = args[next++];
                out += std::holds_alternative<int>(arg) ? std::to_string(std::get<int>(arg))
                                                        : std::get<std::string>(arg);
            }
            ++i;
        } else {
            out += tmpl[i];
        }
    }
    return out;
}

void ShowSoundError(const std::string& title, const std::string& line2, const std::string& line3) {
    ShowErrorScreen(true, title, line2, line3);
}

std::string UnplayableSoundText(const kit::UnplayableSound& why) {
    switch (why.kind) {
        case kit::UnplayableKind::kEmpty:
            return LookupMessageText("空のファイルです");
        case kit::UnplayableKind::kWaveEncodingNotRead:
            return FormatSoundMessage(
                "%s の WAV ファイル（フォーマットタグ %s）で、デコードできない形式です",
                {why.encoding, why.format_tag});
        case kit::UnplayableKind::kWaveOther:
            return FormatSoundMessage(
                "壊れているか、デコードできない形式の WAV ファイルです（フォーマットタグ %s）",
                {why.format_tag});
        case kit::UnplayableKind::kOgg:
            return LookupMessageText(
                "壊れているか、Vorbis の音声も Opus の音声も入っていない Ogg ファイルです");
        case kit::UnplayableKind::kOpusDamaged:
            return LookupMessageText("壊れた Ogg Opus ファイルです");
        case kit::UnplayableKind::kVorbisAndOpusJoined:
            return LookupMessageText(
                "Vorbis と Opus のファイルをつなげた Ogg "
                "ファイルで、一つの音声としては再生できません");
        case kit::UnplayableKind::kMp3Damaged:
            return LookupMessageText("壊れた MP3 ファイルです");
        case kit::UnplayableKind::kSndfileDamaged:
            return LookupMessageText("壊れているか、読めない種類の WAV、AIFF、FLAC ファイルです");
        // kNotASound falls out of the switch to the general "not a playable format" text below.
        case kit::UnplayableKind::kNotASound:
            break;
    }
    return LookupMessageText(
        "再生できる形式（WAV、Ogg Vorbis、Ogg Opus、MP3、FLAC、AIFF）の音声ではありません");
}

void ReportUnplayableSound(const std::string& path, const std::vector<uint8_t>& image) {
    // Once the player is asked to stop, a long open gives up (kit::OpenGivenUp): the file is not
    // at fault.
    if (kit::OpenGivenUp()) return;
    // The set is static across calls: a path once reported stays quiet until the process ends,
    // because insert's second is false for a duplicate.
    static std::set<std::string> reported;
    if (!reported.insert(path).second) return;
    const std::string line = FormatSoundMessage(
        "%s は再生できません: %s",
        {path, UnplayableSoundText(kit::WhyUnplayable(image.data(), image.size()))});
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    std::fflush(stderr);
    WriteErrorLog(line);
}
