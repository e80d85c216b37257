#include "map/character/character_record.h"

#include <algorithm>

#include "core/stream/save_record.h"
#include "core/stream/save_stream.h"
#include "core/text/text_encoding.h"
#include "map/character/game_character.h"
#include "map/current_map/game_current_map.h"

namespace {

// A graphic name: converted from the game's code page unless the save holds UTF-8 texts.
bool ReadName(SaveStream& s, std::string& name) {
    const bool utf8 = s.texts_are_utf8;
    s.texts_are_utf8 = true;
    const bool ok = s.ReadText16(name);
    s.texts_are_utf8 = utf8;
    if (ok && !utf8) name = CodePageToUtf8(CurrentLocaleName(), name);
    return ok;
}

bool BytesLeft(const SaveStream& s, size_t size) {
    return s.position <= s.end && size <= s.end - s.position;
}

bool Overrun(SaveStream& s) {
    s.overrun = true;
    return false;
}

template <typename Io, typename... Field>
void Fields(Io& io, SavedIn v, Field&... fields) {
    (io.Field(v, fields), ...);
}

// Every item of the record in the order it is stored. `C` is const when writing.
template <typename Io, typename C>
void DescribeCharacter(Io& io, C& c) {
    Fields(io, kAlwaysSaved, c.Id, c.X, c.Y, c.Height, c.Erased);
    // A loaded character stands still at its position (one a damaged save put far off the
    // map is brought near enough for its real position to be reckoned).
    io.AfterReading(kAlwaysSaved, c, [](auto& read) {
        const int32_t chip = MapChipSize();
        read.X = ClampedPosition(read.X);
        read.Y = ClampedPosition(read.Y);
        read.RealX = static_cast<int32_t>(int64_t(read.X) * chip * 2);
        read.RealY = static_cast<int32_t>(int64_t(read.Y) * chip * 2);
    });
    io.Field(kAlwaysSaved, c.TileGraphic);
    io.Item(
        kAlwaysSaved, c,
        [](SaveStream& s, const Game_Character& w) { s.WriteText16(w.GraphicFile); },
        [](SaveStream& s, auto& read) {
            std::string name;
            if (!ReadName(s, name)) return false;
            read.SetCharacterGraphic(name);
            return true;
        });
    Fields(io, kAlwaysSaved, c.Opacity, c.BlendMode, c.Direction, c.Pattern, c.ForcedRoute,
           c.PassThrough);
    // A route count that cannot be right is damage like a short buffer.
    io.Item(
        kAlwaysSaved, c.Route, [](SaveStream& s, const MoveRoute& r) { WriteMoveRoute(s, r); },
        [](SaveStream& s, auto& r) { return ReadMoveRoute(s, r) || Overrun(s); });
    io.Item(
        kAlwaysSaved, c.SavedRoute, [](SaveStream& s, const MoveRoute& r) { WriteMoveRoute(s, r); },
        [](SaveStream& s, auto& r) { return ReadMoveRoute(s, r) || Overrun(s); });
    Fields(io, kAlwaysSaved, c.MoveType, c.Speed, c.Frequency, c.AnimationSpeed, c.RouteIndex,
           c.SavedRouteIndex, c.DirectionFix, c.AlwaysOnTop, c.TurnedToPlayer);
    // The kept numbers replace the character's: a negative count reads as none.
    io.Item(
        kAlwaysSaved, c.KeptInts,
        [](SaveStream& s, const std::vector<int32_t>& kept) { s.WriteInts(kept); },
        [](SaveStream& s, auto& kept) {
            int32_t count = 0;
            if (!s.ReadInt32(count)) return false;
            count = std::max(count, 0);
            if (!BytesLeft(s, size_t(count) * 4)) return Overrun(s);
            kept.assign(size_t(count), 0);
            for (int32_t& value : kept) s.ReadInt32(value);
            return true;
        });
    Fields(io, SavedFrom(112), c.WalkingAnimation, c.SteppingAnimation);
    Fields(io, SavedFrom(115), c.LoopColour, c.LoopPeriod, c.LoopPhase, c.LoopKind);
    io.Field(SavedFrom(120), c.Step);
    Fields(io, SavedFrom(133), c.FadeTarget, c.FadeTotal, c.FadeRemaining);
    io.Item(
        SavedFrom(138), c,
        [](SaveStream& s, const Game_Character& w) {
            // The count field holds 16 bits; more overlays than it can count are not kept.
            const size_t overlays = std::min<size_t>(w.ExtraGraphics.size(), 0x7FFF);
            s.WriteInt16(static_cast<int16_t>(overlays));
            for (size_t i = 0; i < overlays; ++i) s.WriteText16(w.ExtraGraphics[i]);
        },
        [](SaveStream& s, auto& read) {
            int16_t count = 0;
            if (!s.ReadInt16(count)) return false;
            count = std::max<int16_t>(count, 0);
            // Each overlay takes at least its two length bytes.
            if (!BytesLeft(s, size_t(count) * 2)) return Overrun(s);
            for (int16_t i = 0; i < count; ++i) {
                std::string overlay;
                if (!ReadName(s, overlay)) return false;
                read.SetExtraGraphic(overlay, i + 1);
            }
            return true;
        });
    Fields(io, SavedFrom(138), c.ForcedCell, c.MaskEnabled, c.PixelOffsetX, c.PixelOffsetY);
    io.AfterReading(SavedFrom(138), c, [](auto& read) {
        read.PixelOffsetX = ClampedPosition(read.PixelOffsetX);
        read.PixelOffsetY = ClampedPosition(read.PixelOffsetY);
        read.RealX = static_cast<int32_t>(int64_t(read.RealX) + int64_t(read.PixelOffsetX) * 4);
        read.RealY = static_cast<int32_t>(int64_t(read.RealY) + int64_t(read.PixelOffsetY) * 4);
    });
    io.Field(SavedFrom(139), c.WalkInPlace);
    Fields(io, SavedFrom(140), c.BasePattern, c.PageDirection);
}

}  // namespace

bool WriteCharacterSave(SaveStream& s, const Game_Character& c) {
    SaveRecordWriter writer(s);
    DescribeCharacter(writer, c);
    return writer.Succeeded();
}

bool ReadCharacterSave(SaveStream& s, Game_Character& c) {
    SaveRecordReader reader(s);
    DescribeCharacter(reader, c);
    return reader.Succeeded();
}
