#include "map/character/character_record.h"

#include <algorithm>

#include "core/stream/save_stream.h"
#include "core/text/text_encoding.h"
#include "map/character/game_character.h"
#include "map/current_map/game_current_map.h"

bool WriteCharacterSave(SaveStream& s, const Game_Character& c) {
    s.WriteInt32(c.Id);
    s.WriteInt32(c.X);
    s.WriteInt32(c.Y);
    s.WriteInt32(c.Height);
    s.WriteByte(c.Erased);
    s.WriteInt32(c.TileGraphic);
    s.WriteText16(c.GraphicFile);
    s.WriteInt16(c.Opacity);
    s.WriteInt16(c.BlendMode);
    s.WriteInt16(c.Direction);
    s.WriteInt16(c.Pattern);
    s.WriteByte(c.ForcedRoute);
    s.WriteByte(c.PassThrough);
    WriteMoveRoute(s, c.Route);
    WriteMoveRoute(s, c.SavedRoute);
    s.WriteInt16(c.MoveType);
    s.WriteInt16(c.Speed);
    s.WriteInt16(c.Frequency);
    s.WriteInt16(c.AnimationSpeed);
    s.WriteInt16(c.RouteIndex);
    s.WriteInt16(c.SavedRouteIndex);
    s.WriteByte(c.DirectionFix);
    s.WriteByte(c.AlwaysOnTop);
    s.WriteByte(c.TurnedToPlayer);
    s.WriteInts(c.KeptInts);
    s.WriteByte(c.WalkingAnimation);
    s.WriteByte(c.SteppingAnimation);
    s.WriteInt32(c.LoopColour);
    s.WriteInt32(c.LoopPeriod);
    s.WriteInt32(c.LoopPhase);
    s.WriteInt32(c.LoopKind);
    s.WriteInt32(c.Step);
    s.WriteInt32(c.FadeTarget);
    s.WriteInt32(c.FadeTotal);
    s.WriteInt32(c.FadeRemaining);
    // The count field holds 16 bits; more overlays than it can count are not kept.
    const size_t overlays = std::min<size_t>(c.ExtraGraphics.size(), 0x7FFF);
    s.WriteInt16(static_cast<int16_t>(overlays));
    for (size_t i = 0; i < overlays; ++i) s.WriteText16(c.ExtraGraphics[i]);
    s.WriteInt32(c.ForcedCell);
    s.WriteByte(c.MaskEnabled);
    s.WriteInt32(c.PixelOffsetX);
    s.WriteInt32(c.PixelOffsetY);
    s.WriteInt32(c.WalkInPlace);
    s.WriteInt16(c.BasePattern);
    s.WriteInt16(c.PageDirection);
    return true;
}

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

bool ReadInt16Field(SaveStream& s, int16_t& field) {
    return s.ReadInt16(field);
}

bool ReadByteField(SaveStream& s, uint8_t& field) {
    return s.ReadByte(field);
}

}  // namespace

bool ReadCharacterSave(SaveStream& s, Game_Character& c) {
    const int v = s.format_version;
    const int32_t chip = MapChipSize();
    if (!s.ReadInt32(c.Id) || !s.ReadInt32(c.X) || !s.ReadInt32(c.Y) || !s.ReadInt32(c.Height) ||
        !ReadByteField(s, c.Erased)) {
        return false;
    }
    // A loaded character stands still at its position (one a damaged save put far off the
    // map is brought near enough for its real position to be reckoned).
    c.X = ClampedPosition(c.X);
    c.Y = ClampedPosition(c.Y);
    c.RealX = static_cast<int32_t>(int64_t(c.X) * chip * 2);
    c.RealY = static_cast<int32_t>(int64_t(c.Y) * chip * 2);
    if (!s.ReadInt32(c.TileGraphic)) return false;
    std::string name;
    if (!ReadName(s, name)) return false;
    c.SetCharacterGraphic(name);
    if (!ReadInt16Field(s, c.Opacity) || !ReadInt16Field(s, c.BlendMode) ||
        !ReadInt16Field(s, c.Direction) || !ReadInt16Field(s, c.Pattern) ||
        !ReadByteField(s, c.ForcedRoute) || !ReadByteField(s, c.PassThrough)) {
        return false;
    }
    if (!ReadMoveRoute(s, c.Route) || !ReadMoveRoute(s, c.SavedRoute)) {
        // A route count that cannot be right is damage like a short buffer.
        s.overrun = true;
        return false;
    }
    if (!ReadInt16Field(s, c.MoveType) || !ReadInt16Field(s, c.Speed) ||
        !ReadInt16Field(s, c.Frequency) || !ReadInt16Field(s, c.AnimationSpeed) ||
        !ReadInt16Field(s, c.RouteIndex) || !ReadInt16Field(s, c.SavedRouteIndex) ||
        !ReadByteField(s, c.DirectionFix) || !ReadByteField(s, c.AlwaysOnTop) ||
        !ReadByteField(s, c.TurnedToPlayer)) {
        return false;
    }
    int32_t kept = 0;
    if (!s.ReadInt32(kept)) return false;
    if (kept < 0) kept = 0;
    if (!BytesLeft(s, size_t(kept) * 4)) {
        s.overrun = true;
        return false;
    }
    c.KeptInts.assign(size_t(kept), 0);
    for (int32_t& value : c.KeptInts) s.ReadInt32(value);

    if (v > 111 &&
        (!ReadByteField(s, c.WalkingAnimation) || !ReadByteField(s, c.SteppingAnimation))) {
        return false;
    }
    if (v > 114 && (!s.ReadInt32(c.LoopColour) || !s.ReadInt32(c.LoopPeriod) ||
                    !s.ReadInt32(c.LoopPhase) || !s.ReadInt32(c.LoopKind))) {
        return false;
    }
    if (v > 119 && !s.ReadInt32(c.Step)) return false;
    if (v > 132 && (!s.ReadInt32(c.FadeTarget) || !s.ReadInt32(c.FadeTotal) ||
                    !s.ReadInt32(c.FadeRemaining))) {
        return false;
    }
    if (v >= 138) {
        int16_t count = 0;
        if (!s.ReadInt16(count)) return false;
        if (count < 0) count = 0;
        // Each overlay takes at least its two length bytes.
        if (!BytesLeft(s, size_t(count) * 2)) {
            s.overrun = true;
            return false;
        }
        for (int16_t i = 0; i < count; ++i) {
            std::string overlay;
            if (!ReadName(s, overlay)) return false;
            c.SetExtraGraphic(overlay, i + 1);
        }
        if (!s.ReadInt32(c.ForcedCell) || !ReadByteField(s, c.MaskEnabled) ||
            !s.ReadInt32(c.PixelOffsetX) || !s.ReadInt32(c.PixelOffsetY)) {
            return false;
        }
        c.PixelOffsetX = ClampedPosition(c.PixelOffsetX);
        c.PixelOffsetY = ClampedPosition(c.PixelOffsetY);
        c.RealX = static_cast<int32_t>(int64_t(c.RealX) + int64_t(c.PixelOffsetX) * 4);
        c.RealY = static_cast<int32_t>(int64_t(c.RealY) + int64_t(c.PixelOffsetY) * 4);
    }
    if (v > 138 && !s.ReadInt32(c.WalkInPlace)) return false;
    if (v >= 140 && (!ReadInt16Field(s, c.BasePattern) || !ReadInt16Field(s, c.PageDirection))) {
        return false;
    }
    return true;
}
