#include "core/system/system_control.h"

void SystemControl::ResetSystemControl(int32_t data_version) {
    message_text.clear();
    message_waiter_state = -1;
    choice_count = 0;
    choice_cancel_setting = 0;
    choice_option_bits = 0;
    choice_waiter_state = -1;
    window_open = 0;
    RequestedCommonEvent = -1;
    message_waiter = nullptr;
    choice_waiter = nullptr;
    choice_result = -1;
    choice_close_request = 0;
    message_continue_mark = 0;
    clock_mode = 0;
    clock_offset = 0;
    bgm_value = 0;
    bgs_value = 0;
    // Data of the oldest editors draws message text with the older renderer variant.
    old_text_variant = data_version <= 202 ? 1 : 0;
    draw_markers.fill(-99999);
}

void SystemControl::ResetSoundListCounts(int32_t bgm_data_count, int32_t bgs_data_count,
                                         int32_t se_data_count) {
    bgm_count = bgm_data_count - 10;
    bgs_count = bgs_data_count - 10;
    se_count = se_data_count - 10;
    appended_bgm = 0;
    appended_bgs = 0;
    appended_se = 0;
}
