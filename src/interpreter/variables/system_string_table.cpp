/*
 * Defines the system string table. Each row pairs a system string number with a reader and, for
 * writable strings, a writer; a writer receives the linked SystemState, a flag telling whether the
 * write acts on the live game, and the text. FindSystemStringRow scans the rows for a number, and
 * a static_assert keeps them in ascending order. Readers draw on the game state, the key
 * configuration, the connected characters, pad 0 or the system clipboard. Writers store into the
 * linked state or game-wide settings and, when live, pass the change on.
 */
#include <array>
#include <string>

#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/input/key_config.h"
#include "core/text/control_token.h"
#include "core/text/text_encoding.h"
#include "interpreter/variables/character_attribute_access.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/live_world.h"
#include "interpreter/variables/system_value_effects.h"
#include "interpreter/variables/system_value_table.h"
#include "interpreter/variables/system_values.h"
#include "kit/backend/backend.h"
#include "kit/input/input.h"
#include "messages/message_dictionary.h"

namespace {

constexpr const char* kNotFound = "<<NotFound>>";
constexpr const char* kAccessDenied = "<<AccessDenied>>";

LiveSystemTexts& Texts() {
    return Game().Part<LiveSystemTexts>();
}

template <int32_t Slot, bool Keyboard>
std::string KeyName() {
    return GetKeyConfigName(Slot, Keyboard);
}

// Member 0 is the player, 1 to 5 the followers.
CharacterRef Member(int32_t member) {
    return member == 0 ? CharacterRef{CharacterKind::Player, 0}
                       : CharacterRef{CharacterKind::Follower, member};
}
// Member 0 always exists; a follower exists only up to FollowerCount, so with two followers
// members 3 to 5 read as empty text and ignore writes.
bool MemberExists(const CharacterAttributeAccess& characters, int32_t member) {
    return member == 0 || member <= characters.FollowerCount();
}

template <int32_t MemberNumber>
std::string CharacterGraphic() {
    CharacterAttributeAccess* characters = LiveCharacterAccess();
    if (characters == nullptr || !MemberExists(*characters, MemberNumber)) return {};
    return characters->GraphicFile(Member(MemberNumber));
}

// Encoded backslashes separate folders like "/"; doubled slashes are folded.
std::string GraphicNameFromText(const std::string& text) {
    // The loop repeats until no "//" is left, so any run of slashes, such as "a///b", folds down
    // to a single one.
    std::string name = ReplaceAll(text, control_token::kLiteralBackslash, "/");
    while (name.find("//") != std::string::npos) name = ReplaceAll(name, "//", "/");
    return name;
}

template <int32_t MemberNumber>
void SetCharacterGraphic(SystemState&, bool, const std::string& text) {
    CharacterAttributeAccess* characters = LiveCharacterAccess();
    if (characters == nullptr || !MemberExists(*characters, MemberNumber)) return;
    characters->SetCharacterGraphic(Member(MemberNumber), GraphicNameFromText(text));
}

std::string Proxy() {
    return Game().ini.Proxy;
}
// Proxy settings live in the game's ini settings, not in the linked state, so the write ignores
// both linked and live.
void SetProxy(SystemState&, bool, const std::string& text) {
    Game().ini.Proxy = text;
}
std::string ProxyPort() {
    return Game().ini.ProxyPort;
}
void SetProxyPort(SystemState&, bool, const std::string& text) {
    Game().ini.ProxyPort = text;
}

std::string MessageText() {
    return Game().control.Windows.LastMessageText;
}
template <size_t I>
std::string ChoiceText() {
    // Rows 40 to 49 read entries 0 to 9 of LastChoices.
    return Game().control.Windows.LastChoices[I];
}

template <size_t I>
std::string MessageWrap() {
    return Game().state.MessageTexts[I];
}
template <size_t I>
void SetMessageWrap(SystemState& linked, bool, const std::string& text) {
    // Reads come from Game().state, while writes go to the linked state passed in.
    linked.MessageTexts[I] = text;
}

// The layer reads its file again at its next drawing; the scene shows the live game only.
std::string PanoramaFile() {
    return Game().state.PanoramaFile;
}
void SetPanoramaFile(SystemState& linked, bool live, const std::string& text) {
    linked.PanoramaFile = text;
    if (live) Game().control.PanoramaMark = 1;
}
std::string FogFile() {
    return Game().state.FogFile;
}
void SetFogFile(SystemState& linked, bool live, const std::string& text) {
    linked.FogFile = text;
    if (live) Game().control.FogMark = 1;
}

std::string BgmName() {
    return Game().state.BgmName;
}
std::string BgsName() {
    return Game().state.BgsName;
}

std::string FreeText() {
    return Texts().FreeText;
}
// Free text is kept in LiveSystemTexts in the game state, so the linked state is not touched.
void SetFreeText(SystemState&, bool, const std::string& text) {
    Texts().FreeText = text;
}

std::string DataFolder() {
    return Game().globals.DataFolderPath;
}
std::string LastErrorLine() {
    const std::string& text = Game().control.LastErrorText;
    // Only the text before the first newline is returned; with no newline, find gives npos and the
    // whole text comes back.
    return text.substr(0, text.find('\n'));
}
// The running interpreter and the callers that are waiting for it.
std::string CallChain() {
    return FormatCallChain(Game().control.RunningInterpreter, true);
}

// The system's clipboard is handed to the game only once the player agreed (outside test
// play); until the game writes its own text, the text found at start-up is not handed out.
std::string Clipboard() {
    GameState& game = Game();
    LiveSystemTexts& texts = Texts();
    // With clipboard use off, only the text the game wrote itself is read back and the system
    // clipboard is never read.
    if (game.ini.ClipBoard_Use <= 0) return texts.OwnClipboardText;
    // The flag is cleared before the box shows, so the player is asked at most once; test play
    // (flag 1) skips the question, and any answer but No goes on to read.
    if (game.globals.TestPlayFlag != 1 && texts.AskBeforeReadingClipboard) {
        texts.AskBeforeReadingClipboard = false;
        const kit::MessageBoxAnswer answer = kit::CurrentBackend().ShowMessageBox(
            LookupMessageText("確認"),
            LookupMessageText("ゲーム側がクリップボード情報を要求しています。\r\n\r\n"
                              "クリップボード情報を送信しても問題ありませんか？\r\n"
                              "「いいえ」にするとこのプレイ中はクリップボード情報を渡しません。"),
            kit::MessageBoxButtons::kYesNo);
        if (answer == kit::MessageBoxAnswer::kNo) {
            texts.ClipboardRefused = true;
            return kAccessDenied;
        }
    }
    // A refusal holds from then on: every later read is denied without asking.
    if (texts.ClipboardRefused) return kAccessDenied;
    const std::string now = kit::CurrentBackend().GetClipboardText();
    std::string& at_start = game.globals.StartupClipboardText;
    // While the clipboard still holds its start-up text and the game has written none, the marker
    // is returned; once other text is read, the start-up copy is cleared so it no longer masks
    // later reads.
    if (now == at_start && texts.OwnClipboardText.empty()) return "<<StartClipBoard>>";
    at_start.clear();
    return now;
}
void SetClipboard(SystemState&, bool, const std::string& text) {
    // The game's own text is always kept for reading back; the system clipboard is written only
    // when clipboard use is 1 or more.
    Texts().OwnClipboardText = text;
    if (Game().ini.ClipBoard_Use >= 1) SetClipboardText(text);
}

std::string TitleOverride() {
    return Game().state.TitleText;
}
void SetTitleOverride(SystemState& linked, bool, const std::string& text) {
    const GameState& game = Game();
    // Placeholders are replaced in this order; for example "<TITLE> <SOFT>" with SoftwareModeFlag
    // 0 becomes the game title followed by a space.
    std::string title = ReplaceAll(text, "<TITLE>", game.settings.GameTitle);
    title = ReplaceAll(title, "<TITLE_PLUS>", game.settings.TitleAddition);
    title =
        ReplaceAll(title, "<SOFT>",
                   game.globals.SoftwareModeFlag >= 1 ? LookupMessageText("【ソフトウェアモード】")
                                                      : std::string());
    linked.TitleText = title;
    // The window title update is requested after the linked state holds the new text.
    RequestWindowTitleUpdate();
}

// A slot reads "<<NotFound>>" while no face was named for it, or the named face is not there.
template <size_t Slot>
std::string FontFace() {
    const SystemState& s = Game().state;
    // A slot past the end of either list counts as unnamed or as present, so an empty FontFaces
    // reads "<<NotFound>>" and a short FontList never marks a face missing.
    const bool named = Slot < s.FontFaces.size() && !s.FontFaces[Slot].empty();
    const bool missing = Slot < s.FontList.size() && s.FontList[Slot] == -1;
    return named && !missing ? s.FontFaces[Slot] : kNotFound;
}
template <size_t Slot>
void WriteFontFace(SystemState& linked, bool live, const std::string& text) {
    // The list is grown to five so that slot 4 (row 67) can be written into a state that had fewer
    // faces.
    if (linked.FontFaces.size() < 5) linked.FontFaces.resize(5);
    linked.FontFaces[Slot] = text;
    if (live) TheLiveWorld().SetFontFace(int32_t(Slot), text);
}

std::string PadName() {
    // Only pad 0 is read; with no pad connected, both pad strings are empty.
    const kit::PadState pad = kit::ReadPad(0);
    return pad.connected ? pad.name : std::string();
}
// The pad's kind in the names games test for; kinds with no name of their own read as unknown.
std::string PadKind() {
    const kit::PadState pad = kit::ReadPad(0);
    if (!pad.connected) return {};
    switch (pad.type) {
        case 0:   // unknown
        case 6:   // virtual
        case 8:   // Amazon Luna
        case 9:   // Google Stadia
        case 10:  // NVIDIA Shield
            return "UNKNOWN";
        case 1:
            return "XBOX_360";
        case 2:
            return "XBOX_ONE";
        case 3:
            return "PS_DUAL_SHOCK_3";
        case 4:
            return "PS_DUAL_SHOCK_4";
        case 5:   // Switch Pro controller
        case 13:  // a pair of Joy-Cons held as one pad
            return "SWITCH_PRO_CON";
        case 7:
            return "PS_DUAL_SENSE";
        case 11:
            return "SWITCH_JOY_CON_L";
        case 12:
            return "SWITCH_JOY_CON_R";
        default:
            return "?????";
    }
}

// clang-format off
constexpr SystemStringRow kRows[] = {
    {1, KeyName<0, true>, nullptr},
    {2, KeyName<1, true>, nullptr},
    {3, KeyName<2, true>, nullptr},
    {4, KeyName<0, false>, nullptr},
    {5, KeyName<1, false>, nullptr},
    {6, KeyName<2, false>, nullptr},
    {10, CharacterGraphic<0>, SetCharacterGraphic<0>},
    {11, CharacterGraphic<1>, SetCharacterGraphic<1>},
    {12, CharacterGraphic<2>, SetCharacterGraphic<2>},
    {13, CharacterGraphic<3>, SetCharacterGraphic<3>},
    {14, CharacterGraphic<4>, SetCharacterGraphic<4>},
    {15, CharacterGraphic<5>, SetCharacterGraphic<5>},
    {20, Proxy, SetProxy},
    {21, ProxyPort, SetProxyPort},
    {25, MessageText, nullptr},
    {26, MessageWrap<0>, SetMessageWrap<0>},
    {27, MessageWrap<1>, SetMessageWrap<1>},
    {30, PanoramaFile, SetPanoramaFile},
    {31, FogFile, SetFogFile},
    {33, BgmName, nullptr},
    {34, BgsName, nullptr},
    {40, ChoiceText<0>, nullptr},
    {41, ChoiceText<1>, nullptr},
    {42, ChoiceText<2>, nullptr},
    {43, ChoiceText<3>, nullptr},
    {44, ChoiceText<4>, nullptr},
    {45, ChoiceText<5>, nullptr},
    {46, ChoiceText<6>, nullptr},
    {47, ChoiceText<7>, nullptr},
    {48, ChoiceText<8>, nullptr},
    {49, ChoiceText<9>, nullptr},
    {51, FreeText, SetFreeText},
    {52, DataFolder, nullptr},
    {54, LastErrorLine, nullptr},
    {55, CallChain, nullptr},
    {57, Clipboard, SetClipboard},
    {60, TitleOverride, SetTitleOverride},
    {62, FontFace<0>, WriteFontFace<0>},
    {63, FontFace<1>, WriteFontFace<1>},
    {64, FontFace<2>, WriteFontFace<2>},
    {65, FontFace<3>, WriteFontFace<3>},
    {67, FontFace<4>, WriteFontFace<4>},
    {70, PadName, nullptr},
    {71, PadKind, nullptr},
};
// clang-format on

constexpr bool StringRowsInNumberOrder() {
    // Each number must be strictly greater than the one before, which also rules out duplicate
    // numbers.
    for (size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i].x <= kRows[i - 1].x) return false;
    return true;
}
static_assert(StringRowsInNumberOrder(), "system string rows are kept in number order");

}  // namespace

// A linear scan returns the first row with the number, or null for a number not listed, such as 7
// or 50.
const SystemStringRow* FindSystemStringRow(int32_t x) {
    for (const SystemStringRow& row : kRows)
        if (row.x == x) return &row;
    return nullptr;
}
