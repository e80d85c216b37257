// The save section of SystemState: a fixed run of items, then items that later save formats
// added, each read only from the format version that introduced it.

#include <array>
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

// The window settings and the message timing in the order they are saved (const or not).
template <typename State>
auto WindowSettings(State& st) {
    return std::array{&st.FaceGraphic,       &st.MessageWindowX,    &st.MessageWindowY,
                      &st.ChoiceWindowX,     &st.ChoiceWindowY,     &st.ChoiceDecideSound,
                      &st.ChoiceSelectSound, &st.ChoiceCancelSound, &st.NextChoiceCursor};
}

template <typename State>
auto MessageTiming(State& st) {
    return std::array{&st.MessageSpeed, &st.PictureTextSpeed, &st.MessageWait};
}

void WriteFilterSet(SaveStream& s, const SystemState& st, int k) {
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.FilterV[k][i]);
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.FilterW[i][k]);
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.FilterX[k][i]);
    for (int i = 0; i < 3; ++i) s.WriteInt32(st.FilterY[i][k]);
}

bool ReadFilterSet(SaveStream& s, SystemState& st, int k) {
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.FilterV[k][i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.FilterW[i][k])) return false;
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.FilterX[k][i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!s.ReadInt32(st.FilterY[i][k])) return false;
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
    s.WriteByte(SaveOnlyBytes[0]);
    s.WriteByte(SaveOnlyBytes[1]);
    s.WriteInt32(PlayTime);
    s.WriteInt32(SaveOnlyInt);
    s.WriteInt32(SavedSoundNumber(BgmNumber, control.BgmCount));
    s.WriteInt32(SavedSoundNumber(BgsNumber, control.BgsCount));
    s.WriteInt32(std::bit_cast<int32_t>(FrameSkipFactor));
    s.WriteInt32(FrameSkipMode);
    for (const int32_t* v : WindowSettings(*this)) s.WriteInt32(*v);
    for (int16_t v : Tone) s.WriteInt16(v);
    s.WriteInt16(ToneFramesLeft);
    s.WriteInt16(ToneFramesTotal);
    for (int16_t v : FlashColour) s.WriteInt16(v);
    s.WriteInt16(FlashFramesLeft);
    s.WriteInt16(FlashFramesTotal);
    s.WriteInt32(TextSize);
    for (int32_t v : PanoramaValues) s.WriteInt32(v);
    for (int32_t v : FogValues) s.WriteInt32(v);
    s.WriteByte(MoveDuringEventFlag);
    s.WriteInt16(PlayerShadowNumber);
    s.WriteInt32(KeyRepeatDelay);
    s.WriteInt32(KeyRepeatInterval);
    s.WriteInt16(PauseCursorX);
    s.WriteInt16(PauseCursorY);
    s.WriteInt16(StringInputBoxX);
    s.WriteInt16(StringInputBoxY);
    for (const int32_t* v : MessageTiming(*this)) s.WriteInt32(*v);
    s.WriteByte(ChoiceWindowShown);
    s.WriteInt32(ViewLocked);
    s.WriteInt32(TextShadow);
    s.WriteInt32(MouseInWindows);
    s.WriteInt32(TransitionMaskNumber);
    s.WriteInt32(TransitionLength);
    s.WriteByte(TransitionBlocksGame);
    s.WriteTexts(SavedPartyGraphics);
    s.WriteInts(FollowerShadows);
    s.WriteInt32(ChoiceCursorMode);
    s.WriteInt32(PanoramaFollowDivisor);
    s.WriteInt32(FogFollowDivisor);
    s.WriteInt32(KeyWaitRepeatFlags[0]);
    s.WriteInt32(KeyWaitRepeatFlags[1]);
    for (int i = 0; i < 3; ++i) {
        s.WriteInt32(KeyConfig[i]);
        s.WriteInt32(KeyConfig[3 + i]);
    }
    s.WriteInt16(FollowerDistance);
    s.WriteText16(MessageTexts[0]);
    s.WriteText16(MessageTexts[1]);
    s.WriteInt32(FrameCounter);
    for (int32_t v : VolumeCorrections) s.WriteInt32(v);
    s.WriteText16(BgmName);
    for (int32_t v : BgmValues) s.WriteInt32(v);
    s.WriteText16(BgsName);
    for (int32_t v : BgsValues) s.WriteInt32(v);
    s.WriteText16(PanoramaFile);
    s.WriteText16(FogFile);
    s.WriteByte(MouseCursorShown);
    s.WriteByte(FollowersOn);
    s.WriteText16(SaveOnlyTexts[0]);
    s.WriteText16(SaveOnlyTexts[2]);
    s.WriteText16(SaveOnlyTexts[1]);
    s.WriteInt32(SpriteYOffset);
    s.WriteInt32(StringInputFontType);
    s.WriteInt32(RouteStepWhileMoving);
    s.WriteInt32(RubyFontSize);
    s.WriteInt32(TileListMode);
    s.WriteInt32(CrispPictureScaling);
    s.WriteInt32(FontWeight);
    s.WriteInt32(SmoothZoomedMap);
    s.WriteInt32(MapTilesNotSaved);
    for (int32_t v : DiagonalSpeedPercentages) s.WriteInt32(v);
    for (int32_t v : ViewOffsets) s.WriteInt32(v);
    s.WriteByte(HatDirectionFlag);
    s.WriteByte(StickDirectionFlag);
    s.WriteInt32(ZoomedOutMapDisplay);
    for (int32_t v : FilterValues) s.WriteInt32(v);
    WriteFilterSet(s, *this, 0);
    WriteFilterSet(s, *this, 1);
    s.WriteInt32(TileMapMasked);
    s.WriteInt32(ChoiceWindowMargins[0]);
    s.WriteInt32(ChoiceWindowMargins[1]);
    s.WriteInt32(MessageLanguageSetting);
    s.WriteText32(TitleText);
    s.WriteTexts(FontFaces);
    for (uint8_t b : InputFlags.button_pairs) s.WriteByte(b);
    for (uint8_t b : InputFlags.keys) s.WriteByte(b);
    for (uint8_t b : InputFlags.mouse_and_pad) s.WriteByte(b);
    s.WriteInt32(PadButtonLayout);
    return true;
}

bool SystemState::LoadSystemState(SaveStream& s) {
    const int32_t version = s.format_version;
    int32_t skipped = 0;
    if (!ReadBytes(s, SaveOnlyBytes)) return false;
    if (!s.ReadInt32(PlayTime) || !s.ReadInt32(SaveOnlyInt)) return false;
    if (!s.ReadInt32(BgmNumber) || !s.ReadInt32(BgsNumber)) return false;
    // The frame-skip factor and mode stay as the player set them.
    if (!s.ReadInt32(skipped) || !s.ReadInt32(skipped)) return false;
    for (int32_t* v : WindowSettings(*this))
        if (!s.ReadInt32(*v)) return false;
    for (auto& v : Tone)
        if (!s.ReadInt16(v)) return false;
    if (!s.ReadInt16(ToneFramesLeft) || !s.ReadInt16(ToneFramesTotal)) return false;
    for (auto& v : FlashColour)
        if (!s.ReadInt16(v)) return false;
    if (!s.ReadInt16(FlashFramesLeft) || !s.ReadInt16(FlashFramesTotal)) return false;
    if (!s.ReadInt32(TextSize)) return false;
    for (auto& v : PanoramaValues)
        if (!s.ReadInt32(v)) return false;
    for (auto& v : FogValues)
        if (!s.ReadInt32(v)) return false;
    if (!s.ReadByte(MoveDuringEventFlag) || !s.ReadInt16(PlayerShadowNumber)) return false;
    if (!s.ReadInt32(KeyRepeatDelay) || !s.ReadInt32(KeyRepeatInterval)) return false;
    if (!s.ReadInt16(PauseCursorX) || !s.ReadInt16(PauseCursorY)) return false;
    if (!s.ReadInt16(StringInputBoxX) || !s.ReadInt16(StringInputBoxY)) return false;
    for (int32_t* v : MessageTiming(*this))
        if (!s.ReadInt32(*v)) return false;
    if (!s.ReadByte(ChoiceWindowShown)) return false;
    if (version <= 96 && !s.ReadInt32(skipped)) return false;
    if (!s.ReadInt32(ViewLocked)) return false;
    if (version >= 98 && (!s.ReadInt32(TextShadow) || !s.ReadInt32(MouseInWindows)))
        return false;
    if (version >= 100) {
        if (!s.ReadInt32(TransitionMaskNumber) || !s.ReadInt32(TransitionLength) ||
            !s.ReadByte(TransitionBlocksGame))
            return false;
        std::vector<std::string> graphics;
        if (!s.ReadTexts(graphics)) return false;
        MergeList(SavedPartyGraphics, graphics);
        std::vector<int32_t> shadows;
        if (!s.ReadInts(shadows)) return false;
        MergeList(FollowerShadows, shadows);
        if (!s.ReadInt32(ChoiceCursorMode) || !s.ReadInt32(PanoramaFollowDivisor) ||
            !s.ReadInt32(FogFollowDivisor) || !s.ReadInt32(KeyWaitRepeatFlags[0]) ||
            !s.ReadInt32(KeyWaitRepeatFlags[1]))
            return false;
    }
    if (version >= 101) {
        for (int i = 0; i < 3; ++i)
            if (!s.ReadInt32(KeyConfig[i]) || !s.ReadInt32(KeyConfig[3 + i])) return false;
    }
    if (version >= 102 && !s.ReadInt16(FollowerDistance)) return false;
    if (version >= 103 && (!s.ReadText16(MessageTexts[0]) || !s.ReadText16(MessageTexts[1])))
        return false;
    if (version >= 104 && !s.ReadInt32(FrameCounter)) return false;
    if (version >= 106) {
        for (auto& v : VolumeCorrections)
            if (!s.ReadInt32(v)) return false;
    }
    if (version >= 108) {
        if (!s.ReadText16(BgmName)) return false;
        for (auto& v : BgmValues)
            if (!s.ReadInt32(v)) return false;
        if (!s.ReadText16(BgsName)) return false;
        for (auto& v : BgsValues)
            if (!s.ReadInt32(v)) return false;
    }
    if (version >= 109) {
        if (!s.ReadText16(PanoramaFile) || !s.ReadText16(FogFile) ||
            !s.ReadByte(MouseCursorShown))
            return false;
        Hooks().ShowMouseCursor(MouseCursorShown != 0);
    }
    if (version >= 110 && !s.ReadByte(FollowersOn)) return false;
    if (version >= 119 && (!s.ReadText16(SaveOnlyTexts[0]) || !s.ReadText16(SaveOnlyTexts[2]) ||
                           !s.ReadText16(SaveOnlyTexts[1])))
        return false;
    if (version < 125) {
        PanoramaFile = Hooks().ConvertOldControlTokens(PanoramaFile);
        FogFile = Hooks().ConvertOldControlTokens(FogFile);
        for (auto& text : SaveOnlyTexts) text = Hooks().ConvertOldControlTokens(text);
    }
    if (version >= 121 && !s.ReadInt32(SpriteYOffset)) return false;
    if (version >= 122 && !s.ReadInt32(StringInputFontType)) return false;
    if (version >= 124 && !s.ReadInt32(RouteStepWhileMoving)) return false;
    if (version >= 126 && !s.ReadInt32(RubyFontSize)) return false;
    if (version >= 128 && !s.ReadInt32(TileListMode)) return false;
    if (version >= 129 && (!s.ReadInt32(CrispPictureScaling) || !s.ReadInt32(FontWeight)))
        return false;
    if (version >= 130 && !s.ReadInt32(SmoothZoomedMap)) return false;
    if (version >= 131 && !s.ReadInt32(MapTilesNotSaved)) return false;
    if (version >= 132) {
        if (!s.ReadInt32(DiagonalSpeedPercentages[0]) ||
            !s.ReadInt32(DiagonalSpeedPercentages[1]) || !s.ReadInt32(ViewOffsets[0]) ||
            !s.ReadInt32(ViewOffsets[1]))
            return false;
    }
    if (version >= 134 && !s.ReadByte(HatDirectionFlag)) return false;
    if (version >= 136 && !s.ReadByte(StickDirectionFlag)) return false;
    if (version >= 137) {
        if (!s.ReadInt32(ZoomedOutMapDisplay)) return false;
        for (auto& v : FilterValues)
            if (!s.ReadInt32(v)) return false;
        if (!ReadFilterSet(s, *this, 0) || !ReadFilterSet(s, *this, 1)) return false;
        Hooks().EnsureEffectScreen();
    }
    if (version >= 138) {
        if (!s.ReadInt32(TileMapMasked) || !s.ReadInt32(ChoiceWindowMargins[0]) ||
            !s.ReadInt32(ChoiceWindowMargins[1]) || !s.ReadInt32(MessageLanguageSetting))
            return false;
        // The language a script chose is the game's language again after the load.
        SetMessageLanguage(LanguageAfterLoad(MessageLanguageSetting, MessageLanguage()));
        if (!s.ReadText32(TitleText)) return false;
        std::vector<std::string> faces;
        if (!s.ReadTexts(faces)) return false;
        MergeList(FontFaces, faces);
    }
    if (version >= 141) {
        if (!ReadBytes(s, InputFlags.button_pairs) ||
            !ReadBytes(s, InputFlags.keys) ||
            !ReadBytes(s, InputFlags.mouse_and_pad))
            return false;
    }
    if (version >= 142 && !s.ReadInt32(PadButtonLayout)) return false;
    return true;
}
