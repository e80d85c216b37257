#pragma once

// The run-time control record that a saved game does not keep: the run state, the pending map
// transfer, the reset flag, the per-frame command count, frame timing, the state the message,
// choice and string-input windows and the screen transitions share with the interpreter, mouse
// confinement and the per-kind sound-list counts. Every start and every return to the title
// replaces it by a freshly built one.

#include <array>
#include <cstdint>
#include <string>

class InterpreterView;

// Kit image handles: -1 is none.
using ImageHandle = int32_t;

struct SystemControl {
    // `data_version` is the data version of the game's settings (0 before any were read).
    explicit SystemControl(int32_t data_version = 0) { ResetSystemControl(data_version); }

    // Sets the fields that every reset returns to their first values.
    void ResetSystemControl(int32_t data_version);
    // Per-kind counts of the sound lists: the system database's data counts of types 1, 2 and 3
    // less 10, and no appended entries.
    void ResetSoundListCounts(int32_t bgm_data_count, int32_t bgs_data_count,
                              int32_t se_data_count);

    // 1 running, 0 return to the title requested, -1 quit requested.
    int32_t RunState = 0;
    std::string message_text;
    std::string transition_mask_name;
    std::string choice_text;
    int32_t message_waiter_state = -1;
    int32_t choice_count = 0;
    int32_t choice_cancel_setting = 0;
    int32_t choice_option_bits = 0;
    int32_t choice_waiter_state = -1;
    int32_t RequestedCommonEvent = -1;
    uint8_t window_open = 0;
    uint8_t transfer_pending = 0;
    uint8_t transfer_in_transition = 0;
    int32_t target_map = 0;
    int32_t target_x = 0;
    int32_t target_y = 0;
    InterpreterView* message_waiter = nullptr;
    InterpreterView* choice_waiter = nullptr;
    std::array<uint8_t, 2> message_or_choice_mark{};
    uint8_t drawing_suspended = 0;
    uint8_t transition_prepared = 0;
    uint8_t transition_mode_flag = 1;
    int32_t transition_frames_1 = 20;
    int32_t transition_frames_2 = 20;
    ImageHandle transition_mask_image = -1;
    ImageHandle transition_capture = -1;
    uint8_t transition_running = 0;
    uint8_t reset_flag = 0;
    ImageHandle held_screen = -1;
    int32_t message_shown = 0;
    uint8_t message_state_byte = 0;
    uint8_t message_continue_mark = 0;
    // 0 the game's title, 1 the frame-rate line, -10 / -11 write the one or the other once.
    int32_t TitleInfoMode = 0;
    int32_t choice_result = -1;
    uint8_t choice_close_request = 0;
    uint8_t tile_set_changed = 0;
    // Start times of the last five frames (µs), newest first; after a frame's update the newest
    // holds that update's duration instead.
    std::array<int64_t, 5> frame_timestamps{};
    int64_t draw_time = 0;
    // The system's platform id, read by the font code (2: an NT-style system).
    int32_t system_platform_id = 2;
    std::string last_message_text;
    uint8_t graphics_changed = 0;
    std::array<std::string, 10> last_choices;
    int32_t string_input_open = 0;
    uint8_t midi_paused = 0;
    int32_t clock_mode = 0;
    int32_t clock_offset = 0;
    int32_t bgm_count = 0;
    int32_t bgs_count = 0;
    int32_t se_count = 0;
    int32_t appended_bgm = 0;
    int32_t appended_bgs = 0;
    int32_t appended_se = 0;
    uint8_t panorama_mark = 0;
    uint8_t fog_mark = 0;
    int32_t bgm_value = 0;
    int32_t bgs_value = 0;
    // Event commands run in this frame; 5,000,000 stops every interpreter for the frame.
    int32_t CommandCounter = 0;
    int32_t old_text_variant = 0;
    int32_t last_by_name_volume = 100;
    int32_t mouse_confinement_player = 1;
    int32_t mouse_confinement_game = 0;
    int32_t download_value = 0;
    uint8_t map_reload = 0;
    std::string last_error_text;
    uint8_t cell_cache_valid = 1;
    const InterpreterView* running_interpreter = nullptr;
    const void* tile_drawing_reference = nullptr;
    // Milliseconds the frame loop still has to sleep.
    int32_t wait_debt = 0;
    std::array<int32_t, 6> draw_markers{};
    int32_t play_clock_base = 0;
    std::array<int32_t, 4> transition_state{-1, -1, -1, -1};
    int32_t screen_clear_request = 0;
    const void* sprite_reference_1 = nullptr;
    const void* sprite_reference_2 = nullptr;
    int32_t message_font_value = 0;
};

// Limit of event commands in one frame.
constexpr int32_t kCommandLimitPerFrame = 5'000'000;
