#include "core/system/system_state.h"

float FrameSkipFactorOfMode(int32_t mode) {
    switch (mode) {
        case 1:
            return 0.5f;
        case 2:
            return 0.25f;
        default:
            return 1.0f;
    }
}

SystemState::SystemState(const SystemStateBasis& basis) {
    tile_image_names.clear();
    for (auto& list : tile_lists) list.clear();
    for (auto& list : further_tile_lists) list.clear();
    follower_shadow_list.assign(5, -1);
    ResetSystemState(basis);
}

void SystemState::SetFrameSkipMode(int32_t mode) {
    frame_skip_mode = mode;
    frame_skip_factor = FrameSkipFactorOfMode(mode);
}

void SystemState::ResetSystemState(const SystemStateBasis& basis) {
    const int32_t scale = basis.window_scale > 0 ? basis.window_scale : 1;
    const int32_t game_width = basis.screen_width / scale;
    text_size = game_width >= 800 ? 28 : (game_width < 640 ? 12 : 22);
    frame_counter = 0;
    volume_corrections = {100, 100, 100};
    ruby_font_size = game_width >= 640 ? 10 : 5;
    sprite_y_offset = 0;
    frame_skip_factor = 1.0f;
    pause_cursor_x = static_cast<int16_t>(basis.chip_size * 10);
    pause_cursor_y = static_cast<int16_t>(basis.chip_size * 4.3);
    string_input_box_x = static_cast<int16_t>(basis.chip_size * 4.7);
    string_input_box_y = static_cast<int16_t>(basis.chip_size * 12.5);
    SetFrameSkipMode(basis.frame_skip_setting);
    crisp_picture_scaling = 0;
    font_weight = 5;
    smooth_zoomed_map = 0;
    diagonal_speed_percentages = {100, 100};
    // Clearing every filter leaves no filter state behind.
    filter_v = {};
    filter_w = {};
    filter_x = {};
    filter_y = {};
    filter_values = {};
    const int32_t margin = basis.data_version < 230 ? -999 : 14 / scale;
    choice_window_margins = {margin, margin};
    message_language_setting = -1;
    title_text.clear();
    font_faces.assign(5, std::string());
    font_list.assign(5, 0);
    input_enable_flags.button_pairs.fill(1);
    input_enable_flags.keys.fill(1);
    input_enable_flags.mouse_and_pad.fill(1);
    pad_button_layout = 1;
}
