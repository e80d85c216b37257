/*
 * Gives the interpreter read and write access to the live characters of the current map through
 * CharacterAttributeAccess. Each call resolves a CharacterRef to the player, to a follower by its
 * 1-based number, or to the first map event with the given id, then reads or writes that object
 * directly. A reference that resolves to nothing reads as 0 or an empty name, and writes to it are
 * dropped. MapCharacterAttributes hands out one instance, which holds no state of its own.
 */
#include "map/current_map/character_attributes.h"

#include <algorithm>

#include "core/game_state.h"
#include "interpreter/variables/character_attribute_access.h"
#include "map/current_map/game_current_map.h"

namespace {

class LiveCharacterAttributes final : public CharacterAttributeAccess {
  public:
    bool HasMapEvent(int32_t event_id) const override { return Find(event_id) != nullptr; }

    int FollowerCount() const override {
        // At most five followers are reported, matching the five follower references.
        return static_cast<int>(std::min<size_t>(Player().Followers.size(), 5));
    }

    int32_t HalfTileX(CharacterRef who) const override { return Get(who, &Game_Character::X); }
    int32_t HalfTileY(CharacterRef who) const override { return Get(who, &Game_Character::Y); }
    void SetHalfTileX(CharacterRef who, int32_t value) override {
        // Stored positions are clamped to kPositionLimit half tiles.
        if (Game_Character* c = Resolve(who)) c->X = ClampedPosition(value);
    }
    void SetHalfTileY(CharacterRef who, int32_t value) override {
        if (Game_Character* c = Resolve(who)) c->Y = ClampedPosition(value);
    }
    int32_t Height(CharacterRef who) const override { return Get(who, &Game_Character::Height); }
    void SetHeight(CharacterRef who, int32_t value) override {
        if (Game_Character* c = Resolve(who)) c->Height = value;
    }
    int32_t ShadowNumber(CharacterRef who) const override {
        const Game_Character* c = Resolve(who);
        return (c && !c->AttributeBytes.empty()) ? c->AttributeBytes[0] : 0;
    }
    void SetShadowNumber(CharacterRef who, int32_t value) override {
        Game_Character* c = Resolve(who);
        if (!c) return;
        // Resizing first guarantees that index 0 exists; the value keeps only its low byte, e.g.
        // 300 is stored as 44.
        if (c->AttributeBytes.empty()) c->AttributeBytes.resize(1);
        c->AttributeBytes[0] = static_cast<uint8_t>(value);
    }
    int32_t Direction(CharacterRef who) const override {
        const Game_Character* c = Resolve(who);
        return c ? c->Direction : 0;
    }
    void SetDirection(CharacterRef who, int32_t value) override {
        // Written straight to the field, bypassing TurnTo: direction fix and the four-direction
        // fall-backs do not apply.
        if (Game_Character* c = Resolve(who)) c->Direction = static_cast<int16_t>(value);
    }
    bool MovesInEightDirections(CharacterRef who) const override {
        const Game_Character* c = Resolve(who);
        return c && c->EightDirectionSheet;
    }
    int32_t PixelOffsetX(CharacterRef who) const override {
        return Get(who, &Game_Character::PixelOffsetX);
    }
    int32_t PixelOffsetY(CharacterRef who) const override {
        return Get(who, &Game_Character::PixelOffsetY);
    }
    void PixelMove(CharacterRef who, int32_t dx, int32_t dy) override {
        if (Game_Character* c = Resolve(who)) c->PixelMove(dx, dy);
    }
    std::string GraphicFile(CharacterRef who) const override {
        const Game_Character* c = Resolve(who);
        return c ? c->GraphicFile : std::string();
    }
    void SetCharacterGraphic(CharacterRef who, const std::string& file) override {
        if (Game_Character* c = Resolve(who)) c->SetCharacterGraphic(file);
    }
    void RefreshEventPageAppearance(int32_t event_id) override {
        // Goes through the virtual call, so the event's own page refresh runs, asked for
        // appearance only.
        if (Game_Character* c = Find(event_id)) c->RefreshEventPage(true);
    }
    void RequestGraphicsReload() override { Game().control.GraphicsChanged = 1; }

  private:
    static Game_Character* Find(int32_t event_id) {
        Game_CurrentMap& map = CurrentMap();
        // No event is found while MapId is negative.
        if (map.MapId < 0) return nullptr;
        for (Game_Event& e : map.MapEvents) {
            if (e.Id == event_id) return &e;
        }
        return nullptr;
    }

    static Game_Character* Resolve(CharacterRef who) {
        switch (who.kind) {
            case CharacterKind::MapEvent:
                return Find(who.number);
            case CharacterKind::Player:
                return &Player();
            case CharacterKind::Follower: {
                auto& followers = Player().Followers;
                // Follower numbers are 1-based; 0 or a number past the end resolves to nothing.
                if (who.number < 1 || size_t(who.number) > followers.size()) return nullptr;
                return &followers[size_t(who.number) - 1];
            }
        }
        return nullptr;
    }

    // Reads any int32 field through a member pointer, and gives 0 when the reference is
    // unresolved.
    static int32_t Get(CharacterRef who, int32_t Game_Character::*field) {
        const Game_Character* c = Resolve(who);
        return c ? c->*field : 0;
    }
};

}  // namespace

CharacterAttributeAccess& MapCharacterAttributes() {
    // Built on the first call and shared by all later calls.
    static LiveCharacterAttributes access;
    return access;
}
