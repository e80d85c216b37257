#include "interpreter/variables/system_values.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/random/game_random.h"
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
            return &s.window_settings[0];
        case 1:
        case 2:
        case 3:
        case 4:
            return &s.window_settings[x];
        case 17:
        case 18:
        case 19:
            return &s.window_settings[x - 12];
        case 7:
            return &s.window_settings[8];
        case 8:
            return &s.text_size;
        case 9:
            return &s.message_timing[0];
        case 11:
            return &s.message_timing[1];
        case 10:
            return &s.message_timing[2];
        case 15:
            return &s.key_repeat_delay;
        case 16:
            return &s.key_repeat_interval;
        case 21:
            return &s.text_shadow;
        case 22:
            return &s.choice_cursor_mode;
        case 23:
            return &s.ruby_font_size;
        case 24:
            return &s.save_load_result;
        case 25:
            return &s.current_save_number;
        case 26:
        case 27:
            return &s.choice_window_margins[x - 26];
        case 28:
            return &s.frame_counter;
        case 29:
            return &s.play_time;
        case 31:
            return &s.frame_rate;
        case 32:
            return &s.drawn_frame_rate;
        case 33:
            return &s.frame_skip_mode;
        case 39:
            return &s.string_input_state;
        case 42:
            return &s.string_input_font_type;
        case 49:
            return &s.sprite_y_offset;
        case 50:
            return &s.route_step_while_moving;
        case 59:
        case 60:
            return &s.key_wait_repeat_flags[x - 59];
        case 61:
        case 62:
        case 63:
        case 64:
        case 65:
            return &s.fog_values[x - 61];
        case 66:
        case 67:
        case 68:
            return &s.panorama_values[x - 66];
        case 73:
            return &s.mouse_in_windows;
        case 87:
        case 88:
        case 89:
        case 90:
        case 91:
            if (s.follower_shadow_list.size() < 5) s.follower_shadow_list.resize(5, -1);
            return &s.follower_shadow_list[x - 87];
        case 100:
        case 101:
        case 102:
            return &s.volume_corrections[x - 100];
        case 121:
            return &s.tile_list_mode;
        case 122:
            return &s.smooth_zoomed_map;
        case 123:
            return &s.crisp_picture_scaling;
        case 125:
            return &s.font_weight;
        case 127:
            return &s.map_tiles_not_saved;
        case 129:
        case 130:
            return &s.diagonal_speed_percentages[x - 129];
        case 131:
        case 132:
            return &s.view_offsets[x - 131];
        case 139:
            return &s.zoomed_out_map_display;
        case 146:
            return &s.pad_button_layout;
        default:
            return nullptr;
    }
}

int16_t* ShortField(SystemState& s, int32_t x) {
    switch (x) {
        case 5:
            return &s.pause_cursor_x;
        case 6:
            return &s.pause_cursor_y;
        case 36:
            return &s.player_shadow_number;
        case 37:
            return &s.follower_distance;
        case 40:
            return &s.string_input_box_x;
        case 41:
            return &s.string_input_box_y;
        default:
            return nullptr;
    }
}

uint8_t* ByteField(SystemState& s, int32_t x) {
    switch (x) {
        case 14:
            return &s.choice_window_shown;
        case 74:
            return &s.mouse_cursor_shown;
        case 134:
            return &s.hat_direction_flag;
        case 135:
            return &s.stick_direction_flag;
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
            return game.control.message_shown;
        case 20:
            return game.control.choice_result;
        case 69:
            return game.control.mouse_confinement_game;
        case 70:
            return game.control.mouse_confinement_player;
        case 75:
            return game.control.clock_mode;
        case 83:
            return game.control.clock_offset;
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
    if (x == 14) return static_cast<int8_t>(s.choice_window_shown);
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
        case 69:
            game.control.mouse_confinement_game = value;
            Links().ConfineMouse(-1);
            break;
        case 70:
            Links().ConfineMouse(value);
            break;
        case 75:
            game.control.clock_mode = value;
            break;
        case 83:
            game.control.clock_offset = value;
            break;
        case 110:
            GameRandom(kGameRandomSet, value);
            break;
        case 141: {
            const LanguageOverrideChoice choice =
                LanguageForSystemValue(value, GameSettings().Byte(kMessageLanguageSetting));
            s.message_language_setting = choice.language_override;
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
            return s.message_texts[x - 26];
        case 30:
            return s.panorama_file;
        case 31:
            return s.fog_file;
        case 33:
            return s.bgm_name;
        case 34:
            return s.bgs_name;
        case 51:
            return game.Part<LiveSystemTexts>().free_text;
        case 52:
            return game.globals.DataFolderPath;
        case 54:
            return game.control.last_error_text.substr(0, game.control.last_error_text.find('\n'));
        case 60:
            return s.title_text;
        case 62:
        case 63:
        case 64:
        case 65:
        case 67: {
            const size_t slot = x == 67 ? 4 : static_cast<size_t>(x - 62);
            if (slot >= s.font_faces.size() || s.font_faces[slot].empty()) return "<<NotFound>>";
            return s.font_faces[slot];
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
            s.message_texts[x - 26] = text;
            return;
        case 30:
            s.panorama_file = text;
            return;
        case 31:
            s.fog_file = text;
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
            s.title_text = title;
            return;
        }
        case 62:
        case 63:
        case 64:
        case 65:
        case 67: {
            const size_t slot = x == 67 ? 4 : static_cast<size_t>(x - 62);
            if (s.font_faces.size() < 5) s.font_faces.resize(5);
            s.font_faces[slot] = text;
            Links().SetFontFace(static_cast<int32_t>(slot), text);
            return;
        }
        default:
            return;
    }
}
