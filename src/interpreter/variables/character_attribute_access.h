#pragma once

// What the variable store needs of the characters on the map, for the attribute numbers
// 9,100,000 + event x 10 + a (map events) and 9,180,000 + member x 10 + a (the player and the
// followers). The map subsystem implements it over its characters; the store keeps the rules
// of the attribute table (tile and half-tile positions, direction normalisation, shadow and
// graphic side effects) so that they hold whatever the characters are.

#include <cstdint>
#include <string>

enum class CharacterKind : uint8_t { MapEvent, Player, Follower };

// A character named by an attribute number: a map event by its id on the current map, the
// player, or follower `number` (1 to 5).
struct CharacterRef {
    CharacterKind kind = CharacterKind::Player;
    int32_t number = 0;
};

class CharacterAttributeAccess {
  public:
    virtual ~CharacterAttributeAccess() = default;

    // True when the current map has a map event with this id.
    virtual bool HasMapEvent(int32_t event_id) const = 0;
    // Number of followers (0 to 5).
    virtual int FollowerCount() const = 0;

    virtual int32_t HalfTileX(CharacterRef who) const = 0;
    virtual int32_t HalfTileY(CharacterRef who) const = 0;
    virtual void SetHalfTileX(CharacterRef who, int32_t value) = 0;
    virtual void SetHalfTileY(CharacterRef who, int32_t value) = 0;
    virtual int32_t Height(CharacterRef who) const = 0;
    virtual void SetHeight(CharacterRef who, int32_t value) = 0;
    // The first byte of the character's shadow list (0 for a map event whose list is empty).
    virtual int32_t ShadowNumber(CharacterRef who) const = 0;
    virtual void SetShadowNumber(CharacterRef who, int32_t value) = 0;
    virtual int32_t Direction(CharacterRef who) const = 0;
    virtual void SetDirection(CharacterRef who, int32_t value) = 0;
    virtual bool MovesInEightDirections(CharacterRef who) const = 0;
    virtual int32_t PixelOffsetX(CharacterRef who) const = 0;
    virtual int32_t PixelOffsetY(CharacterRef who) const = 0;
    virtual void PixelMove(CharacterRef who, int32_t dx, int32_t dy) = 0;
    virtual std::string GraphicFile(CharacterRef who) const = 0;
    virtual void SetCharacterGraphic(CharacterRef who, const std::string& file) = 0;
    // Re-applies the map event's page appearance before an attribute overrides part of it, so
    // that the page cannot later undo the written value.
    virtual void RefreshEventPageAppearance(int32_t event_id) = 0;
    // Asks the sprite code to reload the character graphics.
    virtual void RequestGraphicsReload() = 0;
};
