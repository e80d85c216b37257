/*
 * Builds the saved system state from a SystemStateBasis. The constructor empties the tile-image
 * tables and sets five follower shadows to -1, then calls ResetSystemState. ResetSystemState
 * derives the text and ruby sizes, the pause-cursor and input-box positions, the choice margins
 * and the frame-skip factor from the screen width, window scale, chip size and data version. It
 * also returns the other reset fields to their first values.
 */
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
    TileImageNames.clear();
    for (auto& list : TileLists) list.clear();
    for (auto& list : FurtherTileLists) list.clear();
    FollowerShadows.assign(5, -1);
    ResetSystemState(basis);
}

void SystemState::SetFrameSkipMode(int32_t mode) {
    FrameSkipMode = mode;
    FrameSkipFactor = FrameSkipFactorOfMode(mode);
}

void SystemState::ResetSystemState(const SystemStateBasis& basis) {
    // A window scale of 0 or below counts as 1, so the divisions below never divide by zero.
    const int32_t scale = basis.window_scale > 0 ? basis.window_scale : 1;
    const int32_t game_width = basis.screen_width / scale;
    // The width is 1280 at scale 2, which gives 640, so TextSize is 22 and RubyFontSize 10; 800
    // and wider give 28, and narrower than 640 gives 12 and 5.
    TextSize = game_width >= 800 ? 28 : (game_width < 640 ? 12 : 22);
    FrameCounter = 0;
    VolumeCorrections = {100, 100, 100};
    RubyFontSize = game_width >= 640 ? 10 : 5;
    SpriteYOffset = 0;
    FrameSkipFactor = 1.0f;
    PauseCursorX = static_cast<int16_t>(basis.chip_size * 10);
    // The casts truncate: a chip size of 32 gives 320, 137 (from 137.6), 150 (from 150.4) and 400.
    PauseCursorY = static_cast<int16_t>(basis.chip_size * 4.3);
    StringInputBoxX = static_cast<int16_t>(basis.chip_size * 4.7);
    StringInputBoxY = static_cast<int16_t>(basis.chip_size * 12.5);
    SetFrameSkipMode(basis.frame_skip_setting);
    CrispPictureScaling = 0;
    FontWeight = 5;
    SmoothZoomedMap = 0;
    DiagonalSpeedPercentages = {100, 100};
    // Clearing every filter leaves no filter state behind.
    FilterV = {};
    FilterW = {};
    FilterX = {};
    FilterY = {};
    FilterValues = {};
    // Data older than version 230 gets -999 for both margins; otherwise a scale of 2 gives 14 / 2
    // = 7.
    const int32_t margin = basis.data_version < 230 ? -999 : 14 / scale;
    ChoiceWindowMargins = {margin, margin};
    MessageLanguageSetting = -1;
    TitleText.clear();
    FontFaces.assign(5, std::string());
    FontList.assign(5, 0);
    InputFlags.ButtonPairs.fill(1);
    InputFlags.Keys.fill(1);
    InputFlags.MouseAndPad.fill(1);
    PadButtonLayout = 1;
}
