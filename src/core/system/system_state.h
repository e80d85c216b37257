#pragma once

// The game's screen and system state that a saved game keeps: frame skip, the current music,
// the screen tone, flash and filters, the window, text and picture settings that the system
// values expose, the key configuration, the input-enable flags and the message-language choice.
// Every start replaces it by a freshly built one; a load replaces it and reads its save section.
//
// Owners: the system values (interpreter/variables) read and write the fields they expose; the
// screen effects, the windows and the transitions of the presentation write their settings;
// the sound code the music fields; the core's frame loop and hot keys the timing, the play time
// and the frame-skip mode; the map its layer files, the view and the follower settings; the
// commands that name a field write it. The save code alone reads and writes the whole record.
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
    std::array<uint8_t, 14> ButtonPairs{};
    std::array<uint8_t, 256> Keys{};
    std::array<uint8_t, 2> MouseAndPad{};
};

struct SystemState {
    explicit SystemState(const SystemStateBasis& basis = {});

    // Resets the fields that depend on the screen and the settings.
    void ResetSystemState(const SystemStateBasis& basis);

    float GetFrameSkipFactor() const { return FrameSkipFactor; }
    // Sets the frame-skip mode and the factor it gives.
    void SetFrameSkipMode(int32_t mode);

    // The save section. Saving always succeeds; in the measuring pass it only advances.
    bool SaveSystemState(SaveStream& stream) const;
    // Reads the section of a save of `stream.format_version`; false, with the stream's overrun
    // flag set, when an item would run past the end (fields read so far are kept).
    bool LoadSystemState(SaveStream& stream);

    float FrameSkipFactor = 1.0f;
    // SaveOnlyBytes, SaveOnlyInt and SaveOnlyTexts: kept only to be saved and loaded again.
    std::array<uint8_t, 2> SaveOnlyBytes{};
    int32_t PlayTime = 0;
    int32_t SaveOnlyInt = 0;
    int32_t PlayTimeRemainderMs = 0;
    int32_t BgmNumber = -1;
    int32_t BgsNumber = -1;
    int32_t FrameRate = 0;
    int32_t DrawnFrameRate = 0;
    // System values 0, 1, 2, 3, 4, 17, 18, 19 and 7, saved in this order.
    int32_t FaceGraphic = 0;
    int32_t MessageWindowX = -1;
    int32_t MessageWindowY = -1;
    int32_t ChoiceWindowX = -1;
    int32_t ChoiceWindowY = -1;
    int32_t ChoiceDecideSound = -1;
    int32_t ChoiceSelectSound = -1;
    int32_t ChoiceCancelSound = -1;
    // The cursor position of the next choice list (-1: the default); used once.
    int32_t NextChoiceCursor = 0;
    std::array<int16_t, 9> Tone{};  // current, target, start: R, G, B each
    int16_t ToneFramesLeft = -1;
    int16_t ToneFramesTotal = -1;
    std::array<int16_t, 3> FlashColour{255, 255, 255};
    int16_t FlashFramesLeft = -1;
    int16_t FlashFramesTotal = -1;
    int32_t SaveLoadResult = 0;
    int32_t FrameSkipMode = 0;
    int32_t TextSize = 22;
    std::array<int32_t, 3> PanoramaValues{-1, 0, 0};
    std::array<int32_t, 5> FogValues{-1, 0, 0, 0, 255};
    int16_t PlayerShadowNumber = 0;
    int32_t KeyRepeatDelay = 16;
    int32_t KeyRepeatInterval = 5;
    int32_t CurrentSaveNumber = -1;
    uint8_t MoveDuringEventFlag = 0;
    int16_t PauseCursorX = 320;
    int16_t PauseCursorY = 137;
    uint8_t MapDisplayOn = 1;
    int16_t FollowerDistance = 2;
    int32_t StringInputState = 0;
    int16_t StringInputBoxX = 150;
    int16_t StringInputBoxY = 400;
    // Characters per second of messages and of picture texts, and the frames a message waits
    // before its window opens (system values 9, 11 and 10), saved in this order.
    int32_t MessageSpeed = 120;
    int32_t PictureTextSpeed = 1000000;
    int32_t MessageWait = 1;
    uint8_t ChoiceWindowShown = 1;
    int32_t ViewLocked = 0;
    int32_t TextShadow = 0;
    int32_t MouseInWindows = 0;
    // The transition settings command's mask number, length and blocking, saved for a load.
    int32_t TransitionMaskNumber = -1;
    int32_t TransitionLength = 20;
    uint8_t TransitionBlocksGame = 0;
    std::vector<std::string> SavedPartyGraphics;
    std::vector<int32_t> FollowerShadows{-1, -1, -1, -1, -1};
    int32_t ChoiceCursorMode = 0;
    int32_t PanoramaFollowDivisor = 0;
    int32_t FogFollowDivisor = 0;
    std::array<int32_t, 2> KeyWaitRepeatFlags{};
    // Keyboard 1..3, then pad 1..3.
    std::array<int32_t, 6> KeyConfig{144, 145, 146, 16, 32, 64};
    int32_t FrameCounter = 0;
    std::array<std::string, 2> MessageTexts;
    std::array<int32_t, 3> VolumeCorrections{100, 100, 100};
    std::string BgmName;
    std::string BgsName;
    std::array<int32_t, 3> BgmValues{};
    std::array<int32_t, 3> BgsValues{};
    std::string PanoramaFile;
    std::string FogFile;
    std::array<std::string, 3> SaveOnlyTexts;
    uint8_t MouseCursorShown = 1;
    uint8_t FollowersOn = 1;
    int32_t SpriteYOffset = 0;
    int32_t StringInputFontType = 1;
    int32_t RouteStepWhileMoving = 0;
    int32_t RubyFontSize = 10;
    int32_t TileListMode = 0;
    // The tile-image table of the list drawing, parallel lists by list index: the image names;
    // TileLists holds the x offset, the y offset, the frame count and the frame interval (in
    // frames); the first of FurtherTileLists receives the size of one frame (width * 10000 +
    // height) when the images are loaded.
    std::vector<std::string> TileImageNames;
    std::array<std::vector<int32_t>, 4> TileLists;
    int32_t CrispPictureScaling = 0;
    int32_t SmoothZoomedMap = 0;
    int32_t FontWeight = 5;
    int32_t MapTilesNotSaved = 0;
    std::array<int32_t, 2> DiagonalSpeedPercentages{100, 100};
    std::array<int32_t, 2> ViewOffsets{};
    uint8_t HatDirectionFlag = 1;
    uint8_t StickDirectionFlag = 1;
    std::array<std::vector<int32_t>, 2> FurtherTileLists;
    int32_t ZoomedOutMapDisplay = 1;
    std::array<int32_t, 3> FilterValues{};
    // Per filter set k (0 the map, 1 the whole screen): V[k][i], W[i][k], X[k][i], Y[i][k].
    std::array<std::array<int32_t, 3>, 2> FilterV{};
    std::array<std::array<int32_t, 2>, 3> FilterW{};
    std::array<std::array<int32_t, 3>, 2> FilterX{};
    std::array<std::array<int32_t, 2>, 3> FilterY{};
    int32_t MapScreenshotImage = -1;
    int32_t ScreenshotImage = -1;
    std::array<int32_t, 6> ScreenshotSizes{-1, -1, 0, 0, 0, 0};
    int32_t TileMapMasked = 0;
    std::array<int32_t, 2> ChoiceWindowMargins{14, 14};
    int32_t MessageLanguageSetting = -1;
    std::string TitleText;
    std::vector<std::string> FontFaces = std::vector<std::string>(5);
    std::string FontText;
    std::vector<int32_t> FontList = std::vector<int32_t>(5);
    InputEnableFlags InputFlags;
    int32_t PadButtonLayout = 1;
};
