// The save section of SystemState, described once (see core/stream/save_record.h): DescribeSection
// lists every item in the order it is stored, with the save format versions that hold it, and
// the same list both writes the section and reads it back. The reader runs the steps a load takes
// after some items at their place in the order; what a load brings about above the core (the old
// display codes converted, the mouse cursor, the effect screen) the save's loader does after the
// read (save/snapshot/loaded_system_state.h).

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_record.h"
#include "core/stream/save_stream.h"
#include "core/system/system_state.h"
#include "messages/message_language.h"

namespace {

// The number saved for a current BGM or BGS: -3 when it names a sound played by file name.
int32_t SavedSoundNumber(int32_t number, int32_t count) {
    return number >= count ? -3 : number;
}

// Per filter set k (0 the map, 1 the whole screen).
template <typename Io, typename State>
void DescribeFilterSet(Io& io, State& st, int k) {
    for (int i = 0; i < 3; ++i) io.Field(SavedFrom(137), st.FilterV[k][i]);
    for (int i = 0; i < 3; ++i) io.Field(SavedFrom(137), st.FilterW[i][k]);
    for (int i = 0; i < 3; ++i) io.Field(SavedFrom(137), st.FilterX[k][i]);
    for (int i = 0; i < 3; ++i) io.Field(SavedFrom(137), st.FilterY[i][k]);
}

// Every item of the section in the order it is stored. `State` is const when writing.
template <typename Io, typename State>
void DescribeSection(Io& io, State& st) {
    const SystemControl& control = Game().control;
    io.Field(kAlwaysSaved, st.SaveOnlyBytes);
    io.Field(kAlwaysSaved, st.PlayTime);
    io.Field(kAlwaysSaved, st.SaveOnlyInt);
    io.FieldWrittenAs(kAlwaysSaved, st.BgmNumber, SavedSoundNumber(st.BgmNumber, control.BgmCount));
    io.FieldWrittenAs(kAlwaysSaved, st.BgsNumber, SavedSoundNumber(st.BgsNumber, control.BgsCount));
    // The frame-skip factor and mode stay as the player set them.
    io.NotReadBack(kAlwaysSaved, std::bit_cast<int32_t>(st.FrameSkipFactor));
    io.NotReadBack(kAlwaysSaved, st.FrameSkipMode);
    io.Field(kAlwaysSaved, st.FaceGraphic);
    io.Field(kAlwaysSaved, st.MessageWindowX);
    io.Field(kAlwaysSaved, st.MessageWindowY);
    io.Field(kAlwaysSaved, st.ChoiceWindowX);
    io.Field(kAlwaysSaved, st.ChoiceWindowY);
    io.Field(kAlwaysSaved, st.ChoiceDecideSound);
    io.Field(kAlwaysSaved, st.ChoiceSelectSound);
    io.Field(kAlwaysSaved, st.ChoiceCancelSound);
    io.Field(kAlwaysSaved, st.NextChoiceCursor);
    io.Field(kAlwaysSaved, st.Tone);
    io.Field(kAlwaysSaved, st.ToneFramesLeft);
    io.Field(kAlwaysSaved, st.ToneFramesTotal);
    io.Field(kAlwaysSaved, st.FlashColour);
    io.Field(kAlwaysSaved, st.FlashFramesLeft);
    io.Field(kAlwaysSaved, st.FlashFramesTotal);
    io.Field(kAlwaysSaved, st.TextSize);
    io.Field(kAlwaysSaved, st.PanoramaValues);
    io.Field(kAlwaysSaved, st.FogValues);
    io.Field(kAlwaysSaved, st.MoveDuringEventFlag);
    io.Field(kAlwaysSaved, st.PlayerShadowNumber);
    io.Field(kAlwaysSaved, st.KeyRepeatDelay);
    io.Field(kAlwaysSaved, st.KeyRepeatInterval);
    io.Field(kAlwaysSaved, st.PauseCursorX);
    io.Field(kAlwaysSaved, st.PauseCursorY);
    io.Field(kAlwaysSaved, st.StringInputBoxX);
    io.Field(kAlwaysSaved, st.StringInputBoxY);
    io.Field(kAlwaysSaved, st.MessageSpeed);
    io.Field(kAlwaysSaved, st.PictureTextSpeed);
    io.Field(kAlwaysSaved, st.MessageWait);
    io.Field(kAlwaysSaved, st.ChoiceWindowShown);
    io.NotReadBack(SavedUpTo(96), 0);
    io.Field(kAlwaysSaved, st.ViewLocked);
    io.Field(SavedFrom(98), st.TextShadow);
    io.Field(SavedFrom(98), st.MouseInWindows);
    io.Field(SavedFrom(100), st.TransitionMaskNumber);
    io.Field(SavedFrom(100), st.TransitionLength);
    io.Field(SavedFrom(100), st.TransitionBlocksGame);
    io.List(SavedFrom(100), st.SavedPartyGraphics);
    io.List(SavedFrom(100), st.FollowerShadows);
    io.Field(SavedFrom(100), st.ChoiceCursorMode);
    io.Field(SavedFrom(100), st.PanoramaFollowDivisor);
    io.Field(SavedFrom(100), st.FogFollowDivisor);
    io.Field(SavedFrom(100), st.KeyWaitRepeatFlags);
    for (int i = 0; i < 3; ++i) {
        io.Field(SavedFrom(101), st.KeyConfig[i]);
        io.Field(SavedFrom(101), st.KeyConfig[3 + i]);
    }
    io.Field(SavedFrom(102), st.FollowerDistance);
    io.Text16(SavedFrom(103), st.MessageTexts[0]);
    io.Text16(SavedFrom(103), st.MessageTexts[1]);
    io.Field(SavedFrom(104), st.FrameCounter);
    io.Field(SavedFrom(106), st.VolumeCorrections);
    io.Text16(SavedFrom(108), st.BgmName);
    io.Field(SavedFrom(108), st.BgmValues);
    io.Text16(SavedFrom(108), st.BgsName);
    io.Field(SavedFrom(108), st.BgsValues);
    io.Text16(SavedFrom(109), st.PanoramaFile);
    io.Text16(SavedFrom(109), st.FogFile);
    io.Field(SavedFrom(109), st.MouseCursorShown);
    io.Field(SavedFrom(110), st.FollowersOn);
    io.Text16(SavedFrom(119), st.SaveOnlyTexts[0]);
    io.Text16(SavedFrom(119), st.SaveOnlyTexts[2]);
    io.Text16(SavedFrom(119), st.SaveOnlyTexts[1]);
    io.Field(SavedFrom(121), st.SpriteYOffset);
    io.Field(SavedFrom(122), st.StringInputFontType);
    io.Field(SavedFrom(124), st.RouteStepWhileMoving);
    io.Field(SavedFrom(126), st.RubyFontSize);
    io.Field(SavedFrom(128), st.TileListMode);
    io.Field(SavedFrom(129), st.CrispPictureScaling);
    io.Field(SavedFrom(129), st.FontWeight);
    io.Field(SavedFrom(130), st.SmoothZoomedMap);
    io.Field(SavedFrom(131), st.MapTilesNotSaved);
    io.Field(SavedFrom(132), st.DiagonalSpeedPercentages);
    io.Field(SavedFrom(132), st.ViewOffsets);
    io.Field(SavedFrom(134), st.HatDirectionFlag);
    io.Field(SavedFrom(136), st.StickDirectionFlag);
    io.Field(SavedFrom(137), st.ZoomedOutMapDisplay);
    io.Field(SavedFrom(137), st.FilterValues);
    DescribeFilterSet(io, st, 0);
    DescribeFilterSet(io, st, 1);
    io.Field(SavedFrom(138), st.TileMapMasked);
    io.Field(SavedFrom(138), st.ChoiceWindowMargins);
    io.Field(SavedFrom(138), st.MessageLanguageSetting);
    // The language a script chose is the game's language again after the load.
    io.AfterReading(SavedFrom(138), st, [](auto& read) {
        SetMessageLanguage(LanguageAfterLoad(read.MessageLanguageSetting, MessageLanguage()));
    });
    io.Text32(SavedFrom(138), st.TitleText);
    io.List(SavedFrom(138), st.FontFaces);
    io.Field(SavedFrom(141), st.InputFlags.ButtonPairs);
    io.Field(SavedFrom(141), st.InputFlags.Keys);
    io.Field(SavedFrom(141), st.InputFlags.MouseAndPad);
    io.Field(SavedFrom(142), st.PadButtonLayout);
}

}  // namespace

bool SystemState::SaveSystemState(SaveStream& stream) const {
    SaveRecordWriter writer(stream);
    DescribeSection(writer, *this);
    return writer.Succeeded();
}

bool SystemState::LoadSystemState(SaveStream& stream) {
    SaveRecordReader reader(stream);
    DescribeSection(reader, *this);
    return reader.Succeeded();
}
