#include "interpreter/variables/system_values.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/startup/subsystem_hooks.h"
#include "core/text/text_encoding.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/text/control_token.h"
#include "interpreter/variables/character_attribute_access.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/variable_store.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return std::clamp(value, low, high);
}

// The field of a stored value, or null for the rows that are not plain stored fields.
int32_t* IntField(SystemState& s, int32_t x) {
    switch (x) {
        case 0:
            return &s.FaceGraphic;
        case 1:
            return &s.MessageWindowX;
        case 2:
            return &s.MessageWindowY;
        case 3:
            return &s.ChoiceWindowX;
        case 4:
            return &s.ChoiceWindowY;
        case 17:
            return &s.ChoiceDecideSound;
        case 18:
            return &s.ChoiceSelectSound;
        case 19:
            return &s.ChoiceCancelSound;
        case 7:
            return &s.NextChoiceCursor;
        case 8:
            return &s.TextSize;
        case 9:
            return &s.MessageSpeed;
        case 11:
            return &s.PictureTextSpeed;
        case 10:
            return &s.MessageWait;
        case 15:
            return &s.KeyRepeatDelay;
        case 16:
            return &s.KeyRepeatInterval;
        case 21:
            return &s.TextShadow;
        case 22:
            return &s.ChoiceCursorMode;
        case 23:
            return &s.RubyFontSize;
        case 24:
            return &s.SaveLoadResult;
        case 25:
            return &s.CurrentSaveNumber;
        case 26:
        case 27:
            return &s.ChoiceWindowMargins[x - 26];
        case 28:
            return &s.FrameCounter;
        case 29:
            return &s.PlayTime;
        case 31:
            return &s.FrameRate;
        case 32:
            return &s.DrawnFrameRate;
        case 33:
            return &s.FrameSkipMode;
        case 39:
            return &s.StringInputState;
        case 42:
            return &s.StringInputFontType;
        case 49:
            return &s.SpriteYOffset;
        case 50:
            return &s.RouteStepWhileMoving;
        case 59:
        case 60:
            return &s.KeyWaitRepeatFlags[x - 59];
        case 61:
        case 62:
        case 63:
        case 64:
        case 65:
            return &s.FogValues[x - 61];
        case 66:
        case 67:
        case 68:
            return &s.PanoramaValues[x - 66];
        case 73:
            return &s.MouseInWindows;
        case 87:
        case 88:
        case 89:
        case 90:
        case 91:
            if (s.FollowerShadows.size() < 5) s.FollowerShadows.resize(5, -1);
            return &s.FollowerShadows[x - 87];
        case 100:
        case 101:
        case 102:
            return &s.VolumeCorrections[x - 100];
        case 121:
            return &s.TileListMode;
        case 122:
            return &s.SmoothZoomedMap;
        case 123:
            return &s.CrispPictureScaling;
        case 125:
            return &s.FontWeight;
        case 127:
            return &s.MapTilesNotSaved;
        case 129:
        case 130:
            return &s.DiagonalSpeedPercentages[x - 129];
        case 131:
        case 132:
            return &s.ViewOffsets[x - 131];
        case 139:
            return &s.ZoomedOutMapDisplay;
        case 146:
            return &s.PadButtonLayout;
        default:
            return nullptr;
    }
}

int16_t* ShortField(SystemState& s, int32_t x) {
    switch (x) {
        case 5:
            return &s.PauseCursorX;
        case 6:
            return &s.PauseCursorY;
        case 36:
            return &s.PlayerShadowNumber;
        case 37:
            return &s.FollowerDistance;
        case 40:
            return &s.StringInputBoxX;
        case 41:
            return &s.StringInputBoxY;
        default:
            return nullptr;
    }
}

uint8_t* ByteField(SystemState& s, int32_t x) {
    switch (x) {
        case 14:
            return &s.ChoiceWindowShown;
        case 74:
            return &s.MouseCursorShown;
        case 134:
            return &s.HatDirectionFlag;
        case 135:
            return &s.StickDirectionFlag;
        default:
            return nullptr;
    }
}

bool IsNoneRow(int32_t x) {
    switch (x) {
        case 34:
        case 38:
        case 58:
        case 86:
        case 92:
        case 93:
        case 94:
        case 99:
        case 103:
        case 106:
        case 107:
        case 109:
        case 124:
        case 126:
        case 128:
        case 133:
        case 136:
        case 140:
        case 142:
        case 144:
        case 145:
            return true;
        default:
            return x < 0 || x > 146;
    }
}

// Rows that read a field but take no write.
bool IsReadOnly(int32_t x) {
    switch (x) {
        case 24:
        case 31:
        case 32:
        case 39:
            return true;
        default:
            return false;
    }
}

int32_t ScreenSizeCode(const GameSettingsView& settings) {
    if (settings.GameWidth == 320 && settings.GameHeight == 240) return 0;
    if (settings.GameWidth == 640 && settings.GameHeight == 480) return 1;
    if (settings.GameWidth == 800 && settings.GameHeight == 600) return 2;
    return -1;
}

// Live and computed rows that this library can answer; `handled` is false for the others.
int32_t ReadLiveValue(int32_t x, bool& handled) {
    GameState& game = Game();
    handled = true;
    switch (x) {
        case 12:
            return game.control.Windows.MessageShown;
        case 95:
            return game.control.BgmValue;
        case 97:
            return game.control.BgsValue;
        case 96:
        case 98:
            return Hooks().ReadSoundValue(x);
        case 20:
            return game.control.Windows.ChoiceResult;
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
            return game.control.DownloadProgress[size_t(x - 43)];
        case 51:
            return game.control.LastHttpStatus;
        case 69:
            return game.control.MouseConfinementGame;
        case 70:
            return game.control.MouseConfinementPlayer;
        case 75:
            return game.control.ClockMode;
        case 83:
            return game.control.ClockOffset;
        case 84:
            return ScreenSizeCode(game.settings);
        case 85:
            return 1;  // the runtime draws in software
        case 108:
            return game.control.CommandCounter;
        case 110:
            return GameRandom(kGameRandomGet);
        case 112:
            return game.globals.TestPlayFlag;
        case 113:
        case 114:
            return 0;
        case 115:
            return game.globals.ProgramVersion;
        case 116:
            return game.globals.ScreenWidth / std::max(1, game.globals.WindowScale);
        case 117:
            return game.globals.ScreenHeight / std::max(1, game.globals.WindowScale);
        case 118:
            return static_cast<int8_t>(game.settings.ChipSizeSetting);
        case 119:
            return game.globals.WindowScale;
        case 141:
            return MessageLanguage();
        case 143:
            return 1;
        default:
            handled = false;
            return 0;
    }
}

// Graphic names given through system strings 10 to 15: encoded backslashes become "/", and
// doubled slashes are folded.
std::string GraphicNameFromText(const std::string& text) {
    std::string name = ReplaceAll(text, std::string_view("\x01\x02\x01", 3), "/");
    while (name.find("//") != std::string::npos) name = ReplaceAll(name, "//", "/");
    return name;
}

}  // namespace

int32_t GetSystemValue(VariableStore& store, int32_t x) {
    if (store.LinkedSystemState == nullptr) return 0;
    if (IsNoneRow(x)) return -1;
    SystemState& s = *store.LinkedSystemState;
    if (int32_t* field = IntField(s, x)) return *field;
    if (int16_t* field = ShortField(s, x)) return *field;
    if (x == 14) return static_cast<int8_t>(s.ChoiceWindowShown);
    if (uint8_t* field = ByteField(s, x)) return *field;
    bool handled = false;
    const int32_t value = ReadLiveValue(x, handled);
    return handled ? value : 0;
}

void SetSystemValue(VariableStore& store, int32_t x, int32_t value) {
    if (store.LinkedSystemState == nullptr || IsNoneRow(x) || IsReadOnly(x)) return;
    SystemState& s = *store.LinkedSystemState;
    GameState& game = Game();
    const int32_t chip = game.globals.ChipSize;
    // The playing music follows 95 to 98 at once, and the volume corrections 100 and 101 when
    // they are written to the live state (the correction itself is stored below).
    if (x >= 95 && x <= 98) {
        Hooks().WriteSoundValue(x, value, true);
        return;
    }
    if ((x == 100 || x == 101) && &s == &game.state) Hooks().WriteSoundValue(x, value, true);
    switch (x) {
        case 1:
            if (value == -1) value = chip / 2;
            break;
        case 2:
            if (value == -1) value = static_cast<int32_t>(chip * 9.5);
            break;
        case 3:
            if (value == -1) value = chip * 10;
            break;
        case 4:
            if (value == -1) value = 170 / std::max(1, game.globals.WindowScale);
            break;
        case 15:
        case 16:
            value = std::max(value, 1);
            break;
        case 22:
        case 42:
            value = Clamp(value, 0, 3);
            break;
        case 23:
            value = std::max(value, 0);
            break;
        case 26:
        case 27:
            if (game.globals.DataVersion <= 229) return;
            break;
        case 100:
        case 101:
            value = std::max(value, 0);
            break;
        case 122:
        case 123:
        case 127:
        case 134:
        case 135:
        case 139:
        case 146:
            value = Clamp(value, 0, 1);
            break;
        case 125:
            value = Clamp(value, 1, 10);
            break;
        case 129:
        case 130:
            value = Clamp(value, 0, 10000);
            break;
        case 131:
        case 132:
            value = Clamp(value, -99999, 99999);
            break;
        default:
            break;
    }
    if (int32_t* field = IntField(s, x)) {
        *field = value;
        if (x == 33) s.SetFrameSkipMode(value);
        return;
    }
    if (int16_t* field = ShortField(s, x)) {
        *field = static_cast<int16_t>(value);
        return;
    }
    if (uint8_t* field = ByteField(s, x)) {
        *field = x == 74 ? (value != 0) : static_cast<uint8_t>(value);
        return;
    }
    switch (x) {
        case 48:
            if (value == -1) Hooks().CancelDownload();
            break;
        case 69:
            game.control.MouseConfinementGame = value;
            Links().ConfineMouse(-1);
            break;
        case 70:
            Links().ConfineMouse(value);
            break;
        case 75:
            game.control.ClockMode = value;
            break;
        case 83:
            game.control.ClockOffset = value;
            break;
        case 110:
            GameRandom(kGameRandomSet, value);
            break;
        case 141: {
            const LanguageOverrideChoice choice =
                LanguageForSystemValue(value, GameSettings().Byte(kMessageLanguageSetting));
            s.MessageLanguageSetting = choice.language_override;
            SetMessageLanguage(choice.message_language);
            break;
        }
        default:
            break;
    }
}

std::string GetSystemString(int32_t x) {
    GameState& game = Game();
    SystemState& s = game.state;
    switch (x) {
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            CharacterAttributeAccess* chars = LiveCharacterAccess();
            if (chars == nullptr) return {};
            if (x == 10) return chars->GraphicFile({CharacterKind::Player, 0});
            if (x - 10 > chars->FollowerCount()) return {};
            return chars->GraphicFile({CharacterKind::Follower, x - 10});
        }
        case 20:
            return game.ini.Proxy;
        case 21:
            return game.ini.ProxyPort;
        case 26:
        case 27:
            return s.MessageTexts[x - 26];
        case 30:
            return s.PanoramaFile;
        case 31:
            return s.FogFile;
        case 33:
            return s.BgmName;
        case 34:
            return s.BgsName;
        case 51:
            return game.Part<LiveSystemTexts>().free_text;
        case 52:
            return game.globals.DataFolderPath;
        case 54:
            return game.control.LastErrorText.substr(0, game.control.LastErrorText.find('\n'));
        case 60:
            return s.TitleText;
        case 62:
        case 63:
        case 64:
        case 65:
        case 67: {
            const size_t slot = x == 67 ? 4 : static_cast<size_t>(x - 62);
            if (slot >= s.FontFaces.size() || s.FontFaces[slot].empty()) return "<<NotFound>>";
            return s.FontFaces[slot];
        }
        default:
            return {};
    }
}

void SetSystemString(VariableStore& store, const std::string& text, int32_t x) {
    GameState& game = Game();
    SystemState& s = store.LinkedSystemState ? *store.LinkedSystemState : game.state;
    switch (x) {
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            CharacterAttributeAccess* chars = LiveCharacterAccess();
            if (chars == nullptr) return;
            if (x == 10) {
                chars->SetCharacterGraphic({CharacterKind::Player, 0}, GraphicNameFromText(text));
            } else if (x - 10 <= chars->FollowerCount()) {
                chars->SetCharacterGraphic({CharacterKind::Follower, x - 10},
                                           GraphicNameFromText(text));
            }
            return;
        }
        case 20:
            game.ini.Proxy = text;
            return;
        case 21:
            game.ini.ProxyPort = text;
            return;
        case 26:
        case 27:
            s.MessageTexts[x - 26] = text;
            return;
        case 30:
            s.PanoramaFile = text;
            return;
        case 31:
            s.FogFile = text;
            return;
        case 51:
            game.Part<LiveSystemTexts>().free_text = text;
            return;
        case 60: {
            std::string title = ReplaceAll(text, "<TITLE>", game.settings.GameTitle);
            title = ReplaceAll(title, "<TITLE_PLUS>", game.settings.TitleAddition);
            title = ReplaceAll(title, "<SOFT>",
                               game.globals.SoftwareModeFlag >= 1
                                   ? LookupMessageText("【ソフトウェアモード】")
                                   : std::string());
            s.TitleText = title;
            return;
        }
        case 62:
        case 63:
        case 64:
        case 65:
        case 67: {
            const size_t slot = x == 67 ? 4 : static_cast<size_t>(x - 62);
            if (s.FontFaces.size() < 5) s.FontFaces.resize(5);
            s.FontFaces[slot] = text;
            Links().SetFontFace(static_cast<int32_t>(slot), text);
            return;
        }
        default:
            return;
    }
}
