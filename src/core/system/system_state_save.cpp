// The save section of SystemState, described once: DescribeSection lists every item in the order
// it is stored, with the save format versions that hold it, and the same list both writes the
// section and reads it back. The writer writes the newest form; the reader reads the form of the
// stream's version and runs the steps a load takes after some items at their place in the order.

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "core/stream/save_stream.h"
#include "core/system/system_state.h"
#include "messages/message_language.h"

namespace {

constexpr int16_t kStillStored = INT16_MAX;

// The save format versions an item is stored in: from `from` on, up to `until`.
struct Versions {
    int16_t from = 0;
    int16_t until = kStillStored;
};
constexpr Versions kAlways{};
constexpr Versions From(int16_t version) {
    return {version, kStillStored};
}
constexpr Versions UpTo(int16_t version) {
    return {0, version};
}

// The number saved for a current BGM or BGS: -3 when it names a sound played by file name.
int32_t SavedSoundNumber(int32_t number, int32_t count) {
    return number >= count ? -3 : number;
}

// Reads a list item into `list`: the list grows to the stored count when it is shorter, and the
// stored entries overwrite it in order.
template <typename T>
void MergeList(std::vector<T>& list, const std::vector<T>& stored) {
    if (list.size() < stored.size()) list.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) list[i] = stored[i];
}

// Writes the newest form: every item that the current version still stores.
class SectionWriter {
  public:
    explicit SectionWriter(SaveStream& stream) : s_(stream) {}

    void Field(Versions v, uint8_t value) {
        if (Stored(v)) s_.WriteByte(value);
    }
    void Field(Versions v, int16_t value) {
        if (Stored(v)) s_.WriteInt16(value);
    }
    void Field(Versions v, int32_t value) {
        if (Stored(v)) s_.WriteInt32(value);
    }
    template <typename T, size_t N>
    void Field(Versions v, const std::array<T, N>& values) {
        for (const T& value : values) Field(v, value);
    }
    // An item stored as `written` and read back into `field`.
    void FieldWrittenAs(Versions v, int32_t /*field*/, int32_t written) { Field(v, written); }
    // An item a load reads past: the value stays as it is in the running game.
    void NotReadBack(Versions v, int32_t written) { Field(v, written); }
    void Text16(Versions v, const std::string& text) {
        if (Stored(v)) s_.WriteText16(text);
    }
    void Text32(Versions v, const std::string& text) {
        if (Stored(v)) s_.WriteText32(text);
    }
    void List(Versions v, const std::vector<std::string>& texts) {
        if (Stored(v)) s_.WriteTexts(texts);
    }
    void List(Versions v, const std::vector<int32_t>& values) {
        if (Stored(v)) s_.WriteInts(values);
    }
    template <typename State, typename Step>
    void AfterReading(Versions, State&, Step&&) {}

    bool Succeeded() const { return true; }

  private:
    static bool Stored(Versions v) { return v.until == kStillStored; }
    SaveStream& s_;
};

// Reads the form of the stream's version; stops at the first item that runs past the end (the
// items read so far are kept, and no later step runs).
class SectionReader {
  public:
    explicit SectionReader(SaveStream& stream) : s_(stream), version_(stream.format_version) {}

    void Field(Versions v, uint8_t& value) {
        if (Stored(v)) ok_ = s_.ReadByte(value);
    }
    void Field(Versions v, int16_t& value) {
        if (Stored(v)) ok_ = s_.ReadInt16(value);
    }
    void Field(Versions v, int32_t& value) {
        if (Stored(v)) ok_ = s_.ReadInt32(value);
    }
    template <typename T, size_t N>
    void Field(Versions v, std::array<T, N>& values) {
        for (T& value : values) Field(v, value);
    }
    void FieldWrittenAs(Versions v, int32_t& field, int32_t /*written*/) { Field(v, field); }
    void NotReadBack(Versions v, int32_t /*written*/) {
        int32_t skipped = 0;
        Field(v, skipped);
    }
    void Text16(Versions v, std::string& text) {
        if (Stored(v)) ok_ = s_.ReadText16(text);
    }
    void Text32(Versions v, std::string& text) {
        if (Stored(v)) ok_ = s_.ReadText32(text);
    }
    template <typename T>
    void List(Versions v, std::vector<T>& list) {
        if (!Stored(v)) return;
        std::vector<T> stored;
        if constexpr (std::is_same_v<T, std::string>) {
            ok_ = s_.ReadTexts(stored);
        } else {
            ok_ = s_.ReadInts(stored);
        }
        if (ok_) MergeList(list, stored);
    }
    // A step of the load on the state read so far, taken when the section's version holds `v`
    // and everything before it was read.
    template <typename State, typename Step>
    void AfterReading(Versions v, State& state, Step&& step) {
        if (Stored(v)) step(state);
    }

    bool Succeeded() const { return ok_; }

  private:
    bool Stored(Versions v) const { return ok_ && version_ >= v.from && version_ <= v.until; }
    SaveStream& s_;
    int16_t version_;
    bool ok_ = true;
};

// Per filter set k (0 the map, 1 the whole screen).
template <typename Io, typename State>
void DescribeFilterSet(Io& io, State& st, int k) {
    for (int i = 0; i < 3; ++i) io.Field(From(137), st.FilterV[k][i]);
    for (int i = 0; i < 3; ++i) io.Field(From(137), st.FilterW[i][k]);
    for (int i = 0; i < 3; ++i) io.Field(From(137), st.FilterX[k][i]);
    for (int i = 0; i < 3; ++i) io.Field(From(137), st.FilterY[i][k]);
}

// Every item of the section in the order it is stored. `State` is const when writing.
template <typename Io, typename State>
void DescribeSection(Io& io, State& st) {
    const SystemControl& control = Game().control;
    io.Field(kAlways, st.SaveOnlyBytes);
    io.Field(kAlways, st.PlayTime);
    io.Field(kAlways, st.SaveOnlyInt);
    io.FieldWrittenAs(kAlways, st.BgmNumber, SavedSoundNumber(st.BgmNumber, control.BgmCount));
    io.FieldWrittenAs(kAlways, st.BgsNumber, SavedSoundNumber(st.BgsNumber, control.BgsCount));
    // The frame-skip factor and mode stay as the player set them.
    io.NotReadBack(kAlways, std::bit_cast<int32_t>(st.FrameSkipFactor));
    io.NotReadBack(kAlways, st.FrameSkipMode);
    io.Field(kAlways, st.FaceGraphic);
    io.Field(kAlways, st.MessageWindowX);
    io.Field(kAlways, st.MessageWindowY);
    io.Field(kAlways, st.ChoiceWindowX);
    io.Field(kAlways, st.ChoiceWindowY);
    io.Field(kAlways, st.ChoiceDecideSound);
    io.Field(kAlways, st.ChoiceSelectSound);
    io.Field(kAlways, st.ChoiceCancelSound);
    io.Field(kAlways, st.NextChoiceCursor);
    io.Field(kAlways, st.Tone);
    io.Field(kAlways, st.ToneFramesLeft);
    io.Field(kAlways, st.ToneFramesTotal);
    io.Field(kAlways, st.FlashColour);
    io.Field(kAlways, st.FlashFramesLeft);
    io.Field(kAlways, st.FlashFramesTotal);
    io.Field(kAlways, st.TextSize);
    io.Field(kAlways, st.PanoramaValues);
    io.Field(kAlways, st.FogValues);
    io.Field(kAlways, st.MoveDuringEventFlag);
    io.Field(kAlways, st.PlayerShadowNumber);
    io.Field(kAlways, st.KeyRepeatDelay);
    io.Field(kAlways, st.KeyRepeatInterval);
    io.Field(kAlways, st.PauseCursorX);
    io.Field(kAlways, st.PauseCursorY);
    io.Field(kAlways, st.StringInputBoxX);
    io.Field(kAlways, st.StringInputBoxY);
    io.Field(kAlways, st.MessageSpeed);
    io.Field(kAlways, st.PictureTextSpeed);
    io.Field(kAlways, st.MessageWait);
    io.Field(kAlways, st.ChoiceWindowShown);
    io.NotReadBack(UpTo(96), 0);
    io.Field(kAlways, st.ViewLocked);
    io.Field(From(98), st.TextShadow);
    io.Field(From(98), st.MouseInWindows);
    io.Field(From(100), st.TransitionMaskNumber);
    io.Field(From(100), st.TransitionLength);
    io.Field(From(100), st.TransitionBlocksGame);
    io.List(From(100), st.SavedPartyGraphics);
    io.List(From(100), st.FollowerShadows);
    io.Field(From(100), st.ChoiceCursorMode);
    io.Field(From(100), st.PanoramaFollowDivisor);
    io.Field(From(100), st.FogFollowDivisor);
    io.Field(From(100), st.KeyWaitRepeatFlags);
    for (int i = 0; i < 3; ++i) {
        io.Field(From(101), st.KeyConfig[i]);
        io.Field(From(101), st.KeyConfig[3 + i]);
    }
    io.Field(From(102), st.FollowerDistance);
    io.Text16(From(103), st.MessageTexts[0]);
    io.Text16(From(103), st.MessageTexts[1]);
    io.Field(From(104), st.FrameCounter);
    io.Field(From(106), st.VolumeCorrections);
    io.Text16(From(108), st.BgmName);
    io.Field(From(108), st.BgmValues);
    io.Text16(From(108), st.BgsName);
    io.Field(From(108), st.BgsValues);
    io.Text16(From(109), st.PanoramaFile);
    io.Text16(From(109), st.FogFile);
    io.Field(From(109), st.MouseCursorShown);
    io.AfterReading(From(109), st,
                    [](auto& read) { Hooks().ShowMouseCursor(read.MouseCursorShown != 0); });
    io.Field(From(110), st.FollowersOn);
    io.Text16(From(119), st.SaveOnlyTexts[0]);
    io.Text16(From(119), st.SaveOnlyTexts[2]);
    io.Text16(From(119), st.SaveOnlyTexts[1]);
    // Saves before 125 hold the old control tokens in these texts.
    io.AfterReading(UpTo(124), st, [](auto& read) {
        read.PanoramaFile = Hooks().ConvertOldControlTokens(read.PanoramaFile);
        read.FogFile = Hooks().ConvertOldControlTokens(read.FogFile);
        for (auto& text : read.SaveOnlyTexts) text = Hooks().ConvertOldControlTokens(text);
    });
    io.Field(From(121), st.SpriteYOffset);
    io.Field(From(122), st.StringInputFontType);
    io.Field(From(124), st.RouteStepWhileMoving);
    io.Field(From(126), st.RubyFontSize);
    io.Field(From(128), st.TileListMode);
    io.Field(From(129), st.CrispPictureScaling);
    io.Field(From(129), st.FontWeight);
    io.Field(From(130), st.SmoothZoomedMap);
    io.Field(From(131), st.MapTilesNotSaved);
    io.Field(From(132), st.DiagonalSpeedPercentages);
    io.Field(From(132), st.ViewOffsets);
    io.Field(From(134), st.HatDirectionFlag);
    io.Field(From(136), st.StickDirectionFlag);
    io.Field(From(137), st.ZoomedOutMapDisplay);
    io.Field(From(137), st.FilterValues);
    DescribeFilterSet(io, st, 0);
    DescribeFilterSet(io, st, 1);
    io.AfterReading(From(137), st, [](auto&) { Hooks().EnsureEffectScreen(); });
    io.Field(From(138), st.TileMapMasked);
    io.Field(From(138), st.ChoiceWindowMargins);
    io.Field(From(138), st.MessageLanguageSetting);
    // The language a script chose is the game's language again after the load.
    io.AfterReading(From(138), st, [](auto& read) {
        SetMessageLanguage(LanguageAfterLoad(read.MessageLanguageSetting, MessageLanguage()));
    });
    io.Text32(From(138), st.TitleText);
    io.List(From(138), st.FontFaces);
    io.Field(From(141), st.InputFlags.button_pairs);
    io.Field(From(141), st.InputFlags.keys);
    io.Field(From(141), st.InputFlags.mouse_and_pad);
    io.Field(From(142), st.PadButtonLayout);
}

}  // namespace

bool SystemState::SaveSystemState(SaveStream& stream) const {
    SectionWriter writer(stream);
    DescribeSection(writer, *this);
    return writer.Succeeded();
}

bool SystemState::LoadSystemState(SaveStream& stream) {
    SectionReader reader(stream);
    DescribeSection(reader, *this);
    return reader.Succeeded();
}
