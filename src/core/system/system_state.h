#pragma once

// The game's screen and system state that a saved game keeps: frame skip, the current music,
// the screen tone, flash and filters, the window, text and picture settings that the system
// values expose, the key configuration, the input-enable flags and the message-language choice.
// Every start replaces it by a freshly built one; a load replaces it and reads its save section.
//
// The main interpreter, which belongs with this record in the game's model, is kept by the
// interpreter library (it sits above the core); it is replaced together with this record.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SaveStream;

// What the record's first values depend on: the screen, the chip size, the player's frame-skip
// setting and the data version, all known once the game's settings and "Game.ini" were read.
struct SystemStateBasis {
    int32_t screen_width = 640;
    int32_t window_scale = 1;
    int32_t chip_size = 32;
    int32_t frame_skip_setting = 0;
    int32_t data_version = 0;
};

// The frame-skip factor of a frame-skip mode: 0 draws every frame, 1 every second, 2 every
// fourth; other modes count as 0.
float FrameSkipFactorOfMode(int32_t mode);

// The input-enable flags in the order they are saved.
struct InputEnableFlags {
    std::array<uint8_t, 14> button_pairs{};
    std::array<uint8_t, 256> keys{};
    std::array<uint8_t, 2> mouse_and_pad{};
};

struct SystemState {
    explicit SystemState(const SystemStateBasis& basis = {});

    // Resets the fields that depend on the screen and the settings.
    void ResetSystemState(const SystemStateBasis& basis);

    float GetFrameSkipFactor() const { return frame_skip_factor; }
    void SetFrameSkipFactor(float factor) { frame_skip_factor = factor; }
    // Sets the frame-skip mode and the factor it gives.
    void SetFrameSkipMode(int32_t mode);

    // The save section. Saving always succeeds; in the measuring pass it only advances.
    bool SaveSystemState(SaveStream& stream) const;
    // Reads the section of a save of `stream.format_version`; false, with the stream's overrun
    // flag set, when an item would run past the end (fields read so far are kept).
    bool LoadSystemState(SaveStream& stream);

    float frame_skip_factor = 1.0f;
    std::array<uint8_t, 2> two_bytes{};
    int32_t play_time = 0;
    int32_t section_int = 0;
    int32_t play_time_remainder_ms = 0;
    int32_t bgm_number = -1;
    int32_t bgs_number = -1;
    int32_t frame_rate = 0;
    int32_t drawn_frame_rate = 0;
    std::array<int32_t, 9> window_settings{0, -1, -1, -1, -1, -1, -1, -1, 0};
    std::array<int16_t, 9> tone{};  // current, target, start: R, G, B each
    int16_t tone_frames_left = -1;
    int16_t tone_frames_total = -1;
    std::array<int16_t, 3> flash_colour{255, 255, 255};
    int16_t flash_frames_left = -1;
    int16_t flash_frames_total = -1;
    int32_t save_load_result = 0;
    int32_t frame_skip_mode = 0;
    int32_t text_size = 22;
    std::array<int32_t, 3> panorama_values{-1, 0, 0};
    std::array<int32_t, 5> fog_values{-1, 0, 0, 0, 255};
    int16_t player_shadow_number = 0;
    int32_t key_repeat_delay = 16;
    int32_t key_repeat_interval = 5;
    int32_t current_save_number = -1;
    uint8_t MoveDuringEventFlag = 0;
    int16_t pause_cursor_x = 320;
    int16_t pause_cursor_y = 137;
    uint8_t map_display_on = 1;
    int16_t follower_distance = 2;
    int32_t string_input_state = 0;
    int16_t string_input_box_x = 150;
    int16_t string_input_box_y = 400;
    std::array<int32_t, 3> message_timing{120, 1000000, 1};
    uint8_t choice_window_shown = 1;
    int32_t ViewLocked = 0;
    int32_t text_shadow = 0;
    int32_t mouse_in_windows = 0;
    int32_t transition_setting_1 = -1;
    int32_t transition_setting_2 = 20;
    uint8_t transition_setting_3 = 0;
    std::vector<std::string> SavedPartyGraphics;
    std::vector<int32_t> follower_shadow_list{-1, -1, -1, -1, -1};
    int32_t choice_cursor_mode = 0;
    int32_t panorama_follow_divisor = 0;
    int32_t fog_follow_divisor = 0;
    std::array<int32_t, 2> key_wait_repeat_flags{};
    // Keyboard 1..3, then pad 1..3.
    std::array<int32_t, 6> KeyConfig{144, 145, 146, 16, 32, 64};
    int32_t frame_counter = 0;
    std::array<std::string, 2> message_texts;
    std::array<int32_t, 3> volume_corrections{100, 100, 100};
    std::string bgm_name;
    std::string bgs_name;
    std::array<int32_t, 3> bgm_values{};
    std::array<int32_t, 3> bgs_values{};
    std::string panorama_file;
    std::string fog_file;
    std::array<std::string, 3> three_texts;
    uint8_t mouse_cursor_shown = 1;
    uint8_t FollowersOn = 1;
    int32_t sprite_y_offset = 0;
    int32_t string_input_font_type = 1;
    int32_t route_step_while_moving = 0;
    int32_t ruby_font_size = 10;
    int32_t tile_list_mode = 0;
    // The tile-image table of the list drawing, parallel lists by list index: the image names;
    // tile_lists holds the x offset, the y offset, the frame count and the frame interval (in
    // frames); the first of further_tile_lists receives the size of one frame (width * 10000 +
    // height) when the images are loaded.
    std::vector<std::string> tile_image_names;
    std::array<std::vector<int32_t>, 4> tile_lists;
    int32_t crisp_picture_scaling = 0;
    int32_t smooth_zoomed_map = 0;
    int32_t font_weight = 5;
    int32_t map_tiles_not_saved = 0;
    std::array<int32_t, 2> diagonal_speed_percentages{100, 100};
    std::array<int32_t, 2> view_offsets{};
    uint8_t hat_direction_flag = 1;
    uint8_t stick_direction_flag = 1;
    std::array<std::vector<int32_t>, 2> further_tile_lists;
    int32_t zoomed_out_map_display = 1;
    std::array<int32_t, 3> filter_values{};
    // Per filter set k (0 the map, 1 the whole screen): V[k][i], W[i][k], X[k][i], Y[i][k].
    std::array<std::array<int32_t, 3>, 2> filter_v{};
    std::array<std::array<int32_t, 2>, 3> filter_w{};
    std::array<std::array<int32_t, 3>, 2> filter_x{};
    std::array<std::array<int32_t, 2>, 3> filter_y{};
    int32_t map_screenshot_image = -1;
    int32_t screenshot_image = -1;
    std::array<int32_t, 6> screenshot_sizes{-1, -1, 0, 0, 0, 0};
    int32_t TileMapMasked = 0;
    std::array<int32_t, 2> choice_window_margins{14, 14};
    int32_t message_language_setting = -1;
    std::string title_text;
    std::vector<std::string> font_faces = std::vector<std::string>(5);
    std::string font_text;
    std::vector<int32_t> font_list = std::vector<int32_t>(5);
    InputEnableFlags input_enable_flags;
    int32_t pad_button_layout = 1;
};
