// The save section of SystemState: a fixed run of items, then items that later save formats
// added, each read only from the format version that introduced it.

#include <bit>

#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "core/stream/save_stream.h"
#include "core/system/system_state.h"
#include "messages/message_language.h"

namespace {

// The number saved for a current BGM or BGS: -3 when it names a sound played by file name.
int32_t SavedSoundNumber(int32_t number, int32_t count) {
    return number >= count ? -3 : number;
}

void WriteFilterSet(SaveStream& s, const SystemState& st, int k) {
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.filter_v[k][i]);
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.filter_w[i][k]);
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.filter_x[k][i]);
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.filter_y[i][k]);
}

bool ReadFilterSet(SaveStream& s, SystemState& st, int k) {
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.filter_v[k][i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.filter_w[i][k])) return false;
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.filter_x[k][i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.filter_y[i][k])) return false;
    return true;
}

template <size_t N>
bool ReadBytes(SaveStream& s, std::array<uint8_t, N>& bytes) {
    for (auto& b : bytes)
        if (!s.ReadByte(b)) return false;
    return true;
}

// Reads a list item into `list`: the list grows to the stored count when it is shorter, and the
// stored entries overwrite it in order.
template <typename T>
void MergeList(std::vector<T>& list, const std::vector<T>& stored) {
    if (list.size() < stored.size()) list.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) list[i] = stored[i];
}

}  // namespace

bool SystemState::SaveSystemState(SaveStream& s) const {
    const SystemControl& control = Game().control;
    s.WriteByte(two_bytes[0]);
    s.WriteByte(two_bytes[1]);
    s.WriteInt32(play_time);
    s.WriteInt32(section_int);
    s.WriteInt32(SavedSoundNumber(bgm_number, control.bgm_count));
    s.WriteInt32(SavedSoundNumber(bgs_number, control.bgs_count));
    s.WriteInt32(std::bit_cast<int32_t>(frame_skip_factor));
    s.WriteInt32(frame_skip_mode);
    for (int32_t v : window_settings) s.WriteInt32(v);
    for (int16_t v : tone) s.WriteInt16(v);
    s.WriteInt16(tone_frames_left);
    s.WriteInt16(tone_frames_total);
    for (int16_t v : flash_colour) s.WriteInt16(v);
    s.WriteInt16(flash_frames_left);
    s.WriteInt16(flash_frames_total);
    s.WriteInt32(text_size);
    for (int32_t v : panorama_values) s.WriteInt32(v);
    for (int32_t v : fog_values) s.WriteInt32(v);
    s.WriteByte(MoveDuringEventFlag);
    s.WriteInt16(player_shadow_number);
    s.WriteInt32(key_repeat_delay);
    s.WriteInt32(key_repeat_interval);
    s.WriteInt16(pause_cursor_x);
    s.WriteInt16(pause_cursor_y);
    s.WriteInt16(string_input_box_x);
    s.WriteInt16(string_input_box_y);
    for (int32_t v : message_timing) s.WriteInt32(v);
    s.WriteByte(choice_window_shown);
    s.WriteInt32(ViewLocked);
    s.WriteInt32(text_shadow);
    s.WriteInt32(mouse_in_windows);
    s.WriteInt32(transition_setting_1);
    s.WriteInt32(transition_setting_2);
    s.WriteByte(transition_setting_3);
    s.WriteTexts(SavedPartyGraphics);
    s.WriteInts(follower_shadow_list);
    s.WriteInt32(choice_cursor_mode);
    s.WriteInt32(panorama_follow_divisor);
    s.WriteInt32(fog_follow_divisor);
    s.WriteInt32(key_wait_repeat_flags[0]);
    s.WriteInt32(key_wait_repeat_flags[1]);
    for (int i = 0; i < 3; ++i) {
        s.WriteInt32(KeyConfig[i]);
        s.WriteInt32(KeyConfig[3 + i]);
    }
    s.WriteInt16(follower_distance);
    s.WriteText16(message_texts[0]);
    s.WriteText16(message_texts[1]);
    s.WriteInt32(frame_counter);
    for (int32_t v : volume_corrections) s.WriteInt32(v);
    s.WriteText16(bgm_name);
    for (int32_t v : bgm_values) s.WriteInt32(v);
    s.WriteText16(bgs_name);
    for (int32_t v : bgs_values) s.WriteInt32(v);
    s.WriteText16(panorama_file);
    s.WriteText16(fog_file);
    s.WriteByte(mouse_cursor_shown);
    s.WriteByte(FollowersOn);
    s.WriteText16(three_texts[0]);
    s.WriteText16(three_texts[2]);
    s.WriteText16(three_texts[1]);
    s.WriteInt32(sprite_y_offset);
    s.WriteInt32(string_input_font_type);
    s.WriteInt32(route_step_while_moving);
    s.WriteInt32(ruby_font_size);
    s.WriteInt32(tile_list_mode);
    s.WriteInt32(crisp_picture_scaling);
    s.WriteInt32(font_weight);
    s.WriteInt32(smooth_zoomed_map);
    s.WriteInt32(map_tiles_not_saved);
    for (int32_t v : diagonal_speed_percentages) s.WriteInt32(v);
    for (int32_t v : view_offsets) s.WriteInt32(v);
    s.WriteByte(hat_direction_flag);
    s.WriteByte(stick_direction_flag);
    s.WriteInt32(zoomed_out_map_display);
    for (int32_t v : filter_values) s.WriteInt32(v);
    WriteFilterSet(s, *this, 0);
    WriteFilterSet(s, *this, 1);
    s.WriteInt32(TileMapMasked);
    s.WriteInt32(choice_window_margins[0]);
    s.WriteInt32(choice_window_margins[1]);
    s.WriteInt32(message_language_setting);
    s.WriteText32(title_text);
    s.WriteTexts(font_faces);
    for (uint8_t b : input_enable_flags.button_pairs) s.WriteByte(b);
    for (uint8_t b : input_enable_flags.keys) s.WriteByte(b);
    for (uint8_t b : input_enable_flags.mouse_and_pad) s.WriteByte(b);
    s.WriteInt32(pad_button_layout);
    return true;
}

bool SystemState::LoadSystemState(SaveStream& s) {
    const int32_t version = s.format_version;
    int32_t skipped = 0;
    if (!ReadBytes(s, two_bytes)) return false;
    if (!s.ReadInt32(play_time) || !s.ReadInt32(section_int)) return false;
    if (!s.ReadInt32(bgm_number) || !s.ReadInt32(bgs_number)) return false;
    // The frame-skip factor and mode stay as the player set them.
    if (!s.ReadInt32(skipped) || !s.ReadInt32(skipped)) return false;
    for (auto& v : window_settings)
        if (!s.ReadInt32(v)) return false;
    for (auto& v : tone)
        if (!s.ReadInt16(v)) return false;
    if (!s.ReadInt16(tone_frames_left) || !s.ReadInt16(tone_frames_total)) return false;
    for (auto& v : flash_colour)
        if (!s.ReadInt16(v)) return false;
    if (!s.ReadInt16(flash_frames_left) || !s.ReadInt16(flash_frames_total)) return false;
    if (!s.ReadInt32(text_size)) return false;
    for (auto& v : panorama_values)
        if (!s.ReadInt32(v)) return false;
    for (auto& v : fog_values)
        if (!s.ReadInt32(v)) return false;
    if (!s.ReadByte(MoveDuringEventFlag) || !s.ReadInt16(player_shadow_number)) return false;
    if (!s.ReadInt32(key_repeat_delay) || !s.ReadInt32(key_repeat_interval)) return false;
    if (!s.ReadInt16(pause_cursor_x) || !s.ReadInt16(pause_cursor_y)) return false;
    if (!s.ReadInt16(string_input_box_x) || !s.ReadInt16(string_input_box_y)) return false;
    for (auto& v : message_timing)
        if (!s.ReadInt32(v)) return false;
    if (!s.ReadByte(choice_window_shown)) return false;
    if (version <= 96 && !s.ReadInt32(skipped)) return false;
    if (!s.ReadInt32(ViewLocked)) return false;
    if (version >= 98 && (!s.ReadInt32(text_shadow) || !s.ReadInt32(mouse_in_windows)))
        return false;
    if (version >= 100) {
        if (!s.ReadInt32(transition_setting_1) || !s.ReadInt32(transition_setting_2) ||
            !s.ReadByte(transition_setting_3))
            return false;
        std::vector<std::string> graphics;
        if (!s.ReadTexts(graphics)) return false;
        MergeList(SavedPartyGraphics, graphics);
        std::vector<int32_t> shadows;
        if (!s.ReadInts(shadows)) return false;
        MergeList(follower_shadow_list, shadows);
        if (!s.ReadInt32(choice_cursor_mode) || !s.ReadInt32(panorama_follow_divisor) ||
            !s.ReadInt32(fog_follow_divisor) || !s.ReadInt32(key_wait_repeat_flags[0]) ||
            !s.ReadInt32(key_wait_repeat_flags[1]))
            return false;
    }
    if (version >= 101) {
        for (int i = 0; i < 3; ++i)
            if (!s.ReadInt32(KeyConfig[i]) || !s.ReadInt32(KeyConfig[3 + i])) return false;
    }
    if (version >= 102 && !s.ReadInt16(follower_distance)) return false;
    if (version >= 103 && (!s.ReadText16(message_texts[0]) || !s.ReadText16(message_texts[1])))
        return false;
    if (version >= 104 && !s.ReadInt32(frame_counter)) return false;
    if (version >= 106) {
        for (auto& v : volume_corrections)
            if (!s.ReadInt32(v)) return false;
    }
    if (version >= 108) {
        if (!s.ReadText16(bgm_name)) return false;
        for (auto& v : bgm_values)
            if (!s.ReadInt32(v)) return false;
        if (!s.ReadText16(bgs_name)) return false;
        for (auto& v : bgs_values)
            if (!s.ReadInt32(v)) return false;
    }
    if (version >= 109) {
        if (!s.ReadText16(panorama_file) || !s.ReadText16(fog_file) ||
            !s.ReadByte(mouse_cursor_shown))
            return false;
        Hooks().ShowMouseCursor(mouse_cursor_shown != 0);
    }
    if (version >= 110 && !s.ReadByte(FollowersOn)) return false;
    if (version >= 119 && (!s.ReadText16(three_texts[0]) || !s.ReadText16(three_texts[2]) ||
                           !s.ReadText16(three_texts[1])))
        return false;
    if (version < 125) {
        panorama_file = Hooks().ConvertOldControlTokens(panorama_file);
        fog_file = Hooks().ConvertOldControlTokens(fog_file);
        for (auto& text : three_texts) text = Hooks().ConvertOldControlTokens(text);
    }
    if (version >= 121 && !s.ReadInt32(sprite_y_offset)) return false;
    if (version >= 122 && !s.ReadInt32(string_input_font_type)) return false;
    if (version >= 124 && !s.ReadInt32(route_step_while_moving)) return false;
    if (version >= 126 && !s.ReadInt32(ruby_font_size)) return false;
    if (version >= 128 && !s.ReadInt32(tile_list_mode)) return false;
    if (version >= 129 && (!s.ReadInt32(crisp_picture_scaling) || !s.ReadInt32(font_weight)))
        return false;
    if (version >= 130 && !s.ReadInt32(smooth_zoomed_map)) return false;
    if (version >= 131 && !s.ReadInt32(map_tiles_not_saved)) return false;
    if (version >= 132) {
        if (!s.ReadInt32(diagonal_speed_percentages[0]) ||
            !s.ReadInt32(diagonal_speed_percentages[1]) || !s.ReadInt32(view_offsets[0]) ||
            !s.ReadInt32(view_offsets[1]))
            return false;
    }
    if (version >= 134 && !s.ReadByte(hat_direction_flag)) return false;
    if (version >= 136 && !s.ReadByte(stick_direction_flag)) return false;
    if (version >= 137) {
        if (!s.ReadInt32(zoomed_out_map_display)) return false;
        for (auto& v : filter_values)
            if (!s.ReadInt32(v)) return false;
        if (!ReadFilterSet(s, *this, 0) || !ReadFilterSet(s, *this, 1)) return false;
        Hooks().EnsureEffectScreen();
    }
    if (version >= 138) {
        if (!s.ReadInt32(TileMapMasked) || !s.ReadInt32(choice_window_margins[0]) ||
            !s.ReadInt32(choice_window_margins[1]) || !s.ReadInt32(message_language_setting))
            return false;
        // The language a script chose is the game's language again after the load.
        SetMessageLanguage(LanguageAfterLoad(message_language_setting, MessageLanguage()));
        if (!s.ReadText32(title_text)) return false;
        std::vector<std::string> faces;
        if (!s.ReadTexts(faces)) return false;
        MergeList(font_faces, faces);
    }
    if (version >= 141) {
        if (!ReadBytes(s, input_enable_flags.button_pairs) ||
            !ReadBytes(s, input_enable_flags.keys) ||
            !ReadBytes(s, input_enable_flags.mouse_and_pad))
            return false;
    }
    if (version >= 142 && !s.ReadInt32(pad_button_layout)) return false;
    return true;
}
