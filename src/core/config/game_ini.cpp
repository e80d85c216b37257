#include "core/config/game_ini.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "core/errors/message_box.h"
#include "core/game_state.h"
#include "kit/files/host_files.h"
#include "kit/files/path_resolver.h"
#include "kit/files/regular_file.h"
#include "messages/message_dictionary.h"

namespace {

// Reading stops here: a settings file is a few hundred bytes, and a huge file is no settings file.
constexpr size_t kMaxGameIniBytes = 64 * 1024;

constexpr const char* kTemplateJapanese =
    "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # "
    "0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\n"
    "ScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\n"
    "MainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";
constexpr const char* kTemplateEnglish =
    "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # "
    "0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\n"
    "ScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\n"
    "MainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";

// The number at the start of `digits` as the C library's decimal conversion reads it (leading
// blanks and a sign, then digits; 0 when there is none), limited to the int range instead of
// overflowing.
int32_t LeadingNumber(std::string_view digits) {
    std::string copy(digits);
    errno = 0;
    long long value = std::strtoll(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The position just after the first "key=" in `text`, or npos.
size_t ValueStart(const std::string& text, std::string_view key) {
    std::string search(key);
    search += '=';
    size_t at = text.find(search);
    return at == std::string::npos ? at : at + search.size();
}

int32_t ReadInt(const std::string& text, std::string_view key, size_t width, int32_t fallback) {
    size_t at = ValueStart(text, key);
    if (at == std::string::npos) return fallback;
    return LeadingNumber(std::string_view(text).substr(at, width));
}

// The text after "key=" to the end of its line. A line may end in CR LF (as the runtime writes
// it), in a line feed alone (as an editor on this system writes it) or with the file.
std::string ReadText(const std::string& text, std::string_view key) {
    size_t at = ValueStart(text, key);
    if (at == std::string::npos) return {};
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at && text[end - 1] == '\r') --end;
    return text.substr(at, end - at);
}

// Fills a template's fourteen conversions, in order, with the settings' values. Only "%d" and
// "%s" are substituted: the template comes from the dictionary and is never a printf format.
std::string FillTemplate(std::string_view tmpl, const GameIniSettings& v) {
    const std::string numbers[] = {std::to_string(v.Start),
                                   std::to_string(v.SoftModeFlag),
                                   std::to_string(v.WindowModeFlag),
                                   std::to_string(v.SEandBGM),
                                   std::to_string(v.FrameSkip),
                                   v.Proxy,
                                   v.ProxyPort,
                                   std::to_string(v.ScreenShotFlag),
                                   std::to_string(v.F12_Reset),
                                   std::to_string(v.Display_Number),
                                   std::to_string(v.Old_DirectX_Use),
                                   std::to_string(v.ClipBoard_Use),
                                   std::to_string(v.MainText_to_ClipBoard),
                                   std::to_string(v.SelectedText_to_ClipBoard_F2)};
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == '%' && i + 1 < tmpl.size() && (tmpl[i + 1] == 'd' || tmpl[i + 1] == 's') &&
            next < std::size(numbers)) {
            out += numbers[next++];
            ++i;
        } else {
            out += tmpl[i];
        }
    }
    return out;
}

// The conversions of a template in order, as letters ("dd...s..."), to check a dictionary
// entry against the built-in template.
std::string ConversionsOf(std::string_view tmpl) {
    std::string letters;
    for (size_t i = 0; i + 1 < tmpl.size(); ++i) {
        if (tmpl[i] == '%' && (tmpl[i + 1] == 'd' || tmpl[i + 1] == 's')) {
            letters += tmpl[i + 1];
            ++i;
        }
    }
    return letters;
}

// The file as it is named on disk, in any case.
std::string GameIniPath() {
    return kit::ResolvePath(Game().globals.ProgramFolder + kGameIniName);
}

}  // namespace

GameIniSettings ParseGameIni(std::string text) {
    // A path may hold blanks: read before they are removed below, to the line's end.
    std::string sound_font;
    if (size_t at = ValueStart(text, "SoundFont"); at != std::string::npos) {
        sound_font = text.substr(at, text.find('\n', at) - at);
        while (!sound_font.empty() && (sound_font.back() == '\r' || sound_font.back() == ' '))
            sound_font.pop_back();
    }
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    GameIniSettings s;
    const GameIniSettings d;
    // Start is a whole number; WindowModeFlag two characters (so "-1" reads); the other
    // numbers one character.
    s.Start = ReadInt(text, "Start", std::string::npos, d.Start);
    s.SoftModeFlag = ReadInt(text, "SoftModeFlag", 1, d.SoftModeFlag);
    s.WindowModeFlag = ReadInt(text, "WindowModeFlag", 2, d.WindowModeFlag);
    s.SEandBGM = ReadInt(text, "SEandBGM", 1, d.SEandBGM);
    s.FrameSkip = ReadInt(text, "FrameSkip", 1, d.FrameSkip);
    s.Proxy = ReadText(text, "Proxy");
    s.ProxyPort = ReadText(text, "ProxyPort");
    s.ScreenShotFlag = ReadInt(text, "ScreenShotFlag", 1, d.ScreenShotFlag);
    s.F12_Reset = ReadInt(text, "F12_Reset", 1, d.F12_Reset);
    s.Display_Number = ReadInt(text, "Display_Number", 1, d.Display_Number);
    s.Old_DirectX_Use = ReadInt(text, "Old_DirectX_Use", 1, d.Old_DirectX_Use);
    s.ClipBoard_Use = ReadInt(text, "ClipBoard_Use", 1, d.ClipBoard_Use);
    s.MainText_to_ClipBoard = ReadInt(text, "MainText_to_ClipBoard", 1, d.MainText_to_ClipBoard);
    s.SelectedText_to_ClipBoard_F2 =
        ReadInt(text, "SelectedText_to_ClipBoard_F2", 1, d.SelectedText_to_ClipBoard_F2);
    s.SoundFont = sound_font;
    return s;
}

std::string FormatGameIni(const GameIniSettings& settings) {
    std::string tmpl = LookupMessageText(kTemplateJapanese);
    // A dictionary without this entry (or with a damaged one) must not damage the file.
    if (ConversionsOf(tmpl) != "dddddssddddddd")
        tmpl = MessageLanguage() == 0 ? kTemplateJapanese : kTemplateEnglish;
    std::string text = FillTemplate(tmpl, settings);
    if (!settings.SoundFont.empty()) text += "SoundFont=" + settings.SoundFont + "\n";
    return text;
}

int ReadGameIni(int32_t& start, int32_t& soft_mode_flag, int32_t& window_mode_flag,
                int32_t& se_and_bgm, int32_t& frame_skip) {
    GameState& game = Game();
    // A name that is no regular file (a FIFO, a device, a folder) reads like a missing file,
    // and never holds up the start.
    std::vector<uint8_t> bytes;
    kit::ReadRegularFile(GameIniPath(), kMaxGameIniBytes, kit::OverLimit::kReadHead, bytes);
    game.ini = ParseGameIni(std::string(bytes.begin(), bytes.end()));
    start = game.ini.Start;
    soft_mode_flag = game.ini.SoftModeFlag;
    window_mode_flag = game.ini.WindowModeFlag;
    se_and_bgm = game.ini.SEandBGM;
    frame_skip = game.ini.FrameSkip;
    game.globals.SoftwareModeFlag = soft_mode_flag;
    game.globals.WindowMode = window_mode_flag;
    game.globals.GameIniRead = true;
    return 1;
}

bool WriteGameIni(int32_t start, int32_t frame_skip) {
    GameState& game = Game();
    GameIniSettings values = game.ini;
    values.Start = start;
    values.FrameSkip = frame_skip;
    values.SoftModeFlag = game.globals.SoftwareModeFlag;
    values.WindowModeFlag = game.globals.WindowMode;
    std::string text = FormatGameIni(values);
    // Written as a text file of the original platform: every line feed becomes CR LF.
    std::string bytes;
    bytes.reserve(text.size() + 32);
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    // Replaced whole, as the saves are: a link in its place is replaced, never written through.
    const bool written = kit::WriteWholeFile(GameIniPath(), bytes);
    if (!written) {
        ShowMessageBox(LookupMessageText("書き込みエラー"),
                       LookupMessageText(
                           "Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
                       MessageBoxButtons::Ok);
        return false;
    }
    return true;
}
