/*
 * Sets the control record's first values and its per-kind sound-list counts. The constructor runs
 * only ResetSystemControl, so the sound-list counts stay 0 until ResetSoundListCounts is called.
 */
#include "core/system/system_control.h"

void WindowControl::Reset() {
    MessageText.clear();
    MessageWaiterState = -1;
    ChoiceCount = 0;
    ChoiceCancelSetting = 0;
    ChoiceOptionBits = 0;
    ChoiceWaiterState = -1;
    WindowOpen = 0;
    MessageWaiter = nullptr;
    ChoiceWaiter = nullptr;
    ChoiceResult = -1;
    ChoiceCloseRequest = 0;
    MessageContinueMark = 0;
}

void SystemControl::ResetSystemControl(int32_t data_version) {
    // Only the fields listed in WindowControl::Reset are cleared; ChoiceText, MessageShown,
    // MessageComplete, MessageOpenDelay and the last texts keep their values.
    Windows.Reset();
    RequestedCommonEvent = -1;
    ClockMode = 0;
    ClockOffset = 0;
    BgmValue = 0;
    BgsValue = 0;
    // Data of the oldest editors draws message text with the older renderer variant.
    OldTextVariant = data_version <= 202 ? 1 : 0;
    DrawMarkers.fill(-99999);
}

void SystemControl::ResetSoundListCounts(int32_t bgm_data_count, int32_t bgs_data_count,
                                         int32_t se_data_count) {
    // A data count of 50 gives BgmCount 40, so BGM numbers 40 and above then name sounds appended
    // by file name.
    BgmCount = bgm_data_count - 10;
    BgsCount = bgs_data_count - 10;
    SeCount = se_data_count - 10;
    AppendedBgm = 0;
    AppendedBgs = 0;
    AppendedSe = 0;
}
