/*
 * Answers the variable command's read queries about the current map: CharacterFact for one
 * character, MapPositionFact for one half-tile cell and MapGameFact for the map as a whole. Each
 * picks its answer by item number in a switch, reading the character, the map's layers and
 * tile-set tables, or the scene's sprites. The loaded data version changes some answers: those for
 * erased map events, for events without an active page, and where item 0's tile tag comes from.
 * Sprite-based answers find the sprite by the character's address and give 0 when no map scene
 * exists.
 */
#include "map/world/map_facts.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "data/settings/game_settings.h"
#include "interpreter/chips/remap_index.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/scene/draw_context.h"
#include "map/scene/map_scene.h"
#include "map/scene/scene_feed.h"

namespace {

// Editor data versions whose behaviour differs.
constexpr int32_t kErasedAnswersOnlyId = 321;
// Above this version, item 13 of a map event with no active page gives -1.
constexpr int32_t kPagelessStartType = 229;
constexpr int32_t kLayerTagsBefore = 203;
constexpr int32_t kLayerTagsFrom = 318;

// Brings v into 0..size-1 even when negative, since % keeps the sign of v: Wrap(-1, 20) gives 19.
// A size of 0 or below returns v unchanged instead of dividing by zero.
int32_t Wrap(int32_t v, int32_t size) {
    if (size <= 0) return v;
    const int32_t r = v % size;
    return r < 0 ? r + size : r;
}

int32_t LoadedDataVersion() {
    return Game().globals.DataVersion;
}

// The sprite the scene draws the character with; null without a scene.
const CharacterSprite* SpriteOf(const Game_Character& c) {
    MapScene* scene = CurrentMapScene();
    if (scene == nullptr) return nullptr;
    // A pending graphic change reloads the scene's sprite graphics before any sprite is looked up.
    if (Game().control.GraphicsChanged != 0) LoadSceneSpriteGraphics();
    Game_Player& player = Player();
    if (&c == &player) return &scene->PlayerSprite;
    // Characters are matched by address, pairing the i-th follower or map event with the i-th
    // sprite; each loop stops at the shorter list, so a character beyond the sprites gets null.
    for (size_t i = 0; i < player.Followers.size() && i < scene->FollowerSprites.size(); ++i)
        if (&c == &player.Followers[i]) return &scene->FollowerSprites[i];
    const std::vector<Game_Event>& events = CurrentMap().MapEvents;
    for (size_t i = 0; i < events.size() && i < scene->EventSprites.size(); ++i)
        if (&c == &events[i]) return &scene->EventSprites[i];
    return nullptr;
}

// The pattern column the sprite shows: sheets with a standing cell (kind 1) and with standing
// patterns (kind 2) put the moving patterns after them.
int32_t DrawnPattern(const Game_Character& c) {
    const bool animating = c.IsCharacterMoving() || c.WalkInPlace == 1;
    if (!animating) return c.Pattern;
    // Example: a moving kind-1 character at pattern 2 reports column 3, one past the standing
    // cell; kind 2 adds the settings' patterns-per-direction byte instead of 1.
    if (c.GraphicKind == 1) return c.Pattern + 1;
    if (c.GraphicKind == 2) return c.Pattern + GameSettings().Byte(kPatternsPerDirection);
    return c.Pattern;
}

// The character's screen position lies on the view, with a margin of one chip.
bool OnScreen(const Game_Character& c) {
    const int32_t chip = MapChipSize();
    const int32_t x = c.CharacterScreenX(true);
    const int32_t y = c.CharacterScreenY(true);
    // The bounds include their edges: with a 16-pixel chip, x from -16 to ViewWidth() + 16 counts
    // as on the screen.
    return x >= -chip && x <= ViewWidth() + chip && y >= -chip && y <= ViewHeight() + chip;
}

int32_t EventFact(Game_Event& e, int32_t item) {
    switch (item) {
        case 12:
            e.RefreshEventPage(true);
            // The page is refreshed before reading, and the displayed page is reported counting
            // from 1.
            return e.DisplayedPage + 1;
        case 13:
            if (e.ActivePage < 0 && LoadedDataVersion() > kPagelessStartType) return -1;
            return e.EventStartType;
        case 14:
        case 15: {
            const EventPageData* page = e.ActivePageData();
            if (page == nullptr) return 0;
            const std::vector<uint8_t>& bytes = page->ExtraBytes;
            // Item 14 reads byte 1 and item 15 byte 2 of the active page's extra bytes; fewer than
            // three bytes, or no active page, give 0.
            return bytes.size() >= 3 ? bytes[size_t(item - 13)] : 0;
        }
        default:
            return 0;
    }
}

}  // namespace

int32_t CharacterFact(int32_t ref, int32_t item) {
    Game_Character* c = FindCharacter(ref);
    if (c == nullptr) return -1;
    // The player and followers are exempt from the erased check below.
    const bool party = c->IsPlayer != 0 || c->IsFollower != 0;
    if (LoadedDataVersion() >= kErasedAnswersOnlyId && c->Erased != 0 && !party)
        return item == 10 ? c->Id : -1;
    const Game_CurrentMap& map = CurrentMap();
    switch (item) {
        case 0:
            // Items 0 and 1 halve the half-tile position to tiles before wrapping into the map
            // size: X = 41 on a 20-tile-wide map gives 20, wrapped to 0. Items 2 and 3 wrap the
            // half-tile value into twice the size.
            return Wrap(c->X / 2, map.MapWidth());
        case 1:
            return Wrap(c->Y / 2, map.MapHeight());
        case 2:
            return Wrap(c->X, map.MapWidth() * 2);
        case 3:
            return Wrap(c->Y, map.MapHeight() * 2);
        case 4:
            return c->Height;
        case 5:
            return c->Direction;
        case 6:
            return c->CharacterScreenX(true);
        case 7:
            return c->CharacterScreenY(true);
        case 8:
            return c->AttributeBytes.empty() ? -1 : c->AttributeBytes[0];
        case 9:
            return c->CharacterTileTag();
        case 10:
            return c->Id;
        case 11:
            return OnScreen(*c) ? 1 : 0;
        case 12:
        case 13:
        case 14:
        case 15:
            // Only references 0 and up are map events, so only they are cast to Game_Event; every
            // other character gives 0.
            return ref >= 0 ? EventFact(static_cast<Game_Event&>(*c), item) : 0;
        case 16:
            return DrawnPattern(*c);
        case 17:
            return (c->IsCharacterMoving() || c->IsJumping()) ? 1 : 0;
        case 18:
        case 19:
        case 20: {
            const CharacterSprite* sprite = SpriteOf(*c);
            // Items 18 to 20 pass 0 to 2 to the sprite's cell count query; without a sprite they
            // give 0.
            return sprite != nullptr ? sprite->SpriteCellCount(item - 18) : 0;
        }
        case 21:
        case 22:
            // The pixel offsets are answered only while a sprite draws the character.
            if (SpriteOf(*c) == nullptr) return 0;
            return item == 21 ? c->PixelOffsetX : c->PixelOffsetY;
        default:
            return 0;
    }
}

namespace {

int32_t TagOf(const Game_CurrentMap& map, int32_t index) {
    // An index outside the tag table, negative ones included, gives tag 0.
    return index >= 0 && size_t(index) < map.TileTags.size() ? map.TileTags[size_t(index)] : 0;
}

// The tile-set index as the game's own numbering counts it.
int32_t GameIndex(int32_t index) {
    return RemapIndex(index, -1);
}

// The highest layer holding an index above 0; layer 0 when every layer is empty, so callers always
// get a layer they can read.
int32_t TopLayer(const Game_CurrentMap& map, int32_t x, int32_t y) {
    for (int layer = kMapLayerCount - 1; layer >= 0; --layer)
        if (map.MapTileIndex(x, y, layer) > 0) return layer;
    return 0;
}

int32_t PassageBits(const Game_CurrentMap& map, int32_t index) {
    if (index < 0 || size_t(index) >= map.TileFlags.size()) return -1;
    const int32_t flags = map.TileFlags[size_t(index)];
    // Moves flag bits 8-9 to bits 1-2, bit 4 to bit 0 and bits 6-7 to bits 3-4, dropping the rest:
    // flags 0x110 give 3. An index outside the flag table gives -1.
    return (((flags >> 8) << 1) & 7) | ((flags >> 4) & 1) | (((flags >> 6) << 3) & 31);
}

}  // namespace

int32_t MapPositionFact(int32_t x, int32_t y, int32_t item) {
    const Game_CurrentMap& map = CurrentMap();
    // Without a loaded map every item answers 0.
    if (map.MapId < 0) return 0;
    switch (item) {
        case 0: {
            const int32_t version = LoadedDataVersion();
            // In this version range the cell's tag comes from the map's own lookup; otherwise the
            // highest layer with a non-zero tag wins, so an upper layer's tag hides a lower one's.
            if (version >= kLayerTagsBefore && version < kLayerTagsFrom) return map.TileTagAt(x, y);
            for (int layer = kMapLayerCount - 1; layer >= 0; --layer)
                if (const int32_t tag = TagOf(map, map.MapTileIndex(x, y, layer)); tag != 0)
                    return tag;
            return 0;
        }
        case 1:
            for (const Game_Event& e : map.MapEvents)
                if (e.X == x && e.Y == y && !e.IsErasing()) return e.Id;
            return -1;
        case 2:
            // Passability is answered inverted: 0 passable, 1 blocked. Item 3 also counts the cell
            // blocked when an event stands on it.
            return map.IsTilePassable(x, y, 0, 1, false) ? 0 : 1;
        case 3:
            return map.IsTilePassable(x, y, 0, 1, false) && Game_Character::IsCellFreeOfEvents(x, y)
                       ? 0
                       : 1;
        case 4:
            // Item 4 reports the index on the top layer, items 5 to 7 those on layers 0 to 2, all
            // renumbered by GameIndex.
            return GameIndex(map.MapTileIndex(x, y, TopLayer(map, x, y)));
        case 5:
        case 6:
        case 7:
            return GameIndex(map.MapTileIndex(x, y, item - 5));
        case 8:
        case 9:
        case 10:
            return TagOf(map, map.MapTileIndex(x, y, item - 8));
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16: {
            // The query asks about the cell's top layer; its piece codes per quarter need the
            // half-tile position, which the coordinates always give here.
            const int32_t layer = TopLayer(map, x, y);
            const int32_t index = map.MapTileIndex(x, y, layer);
            // Items 11 to 15 give the piece query's kinds 0 to 4 as they come; item 16 asks kind 5
            // and renumbers its answer like a tile index.
            const int32_t piece = SceneAutotilePiece(item - 11, index, x, y, layer, 1);
            return item == 16 ? GameIndex(piece) : piece;
        }
        case 17:
        case 18:
        case 19:
            // Items 17 to 19 give the passage bits of the indexes on layers 0 to 2.
            return PassageBits(map, map.MapTileIndex(x, y, item - 17));
        default:
            return 0;
    }
}

namespace {

// The map event whose drawn cell holds the mouse cursor (the smallest id of several); -1 none.
// The cell is where the sprite last drew it: centred on its x, standing on its y.
int32_t MapEventUnderMouse() {
    MapScene* scene = CurrentMapScene();
    if (scene == nullptr) return -1;
    const InputState& input = Input();
    const int32_t y_offset = CurrentDrawSettings().SpriteYOffset;
    const std::vector<Game_Event>& events = CurrentMap().MapEvents;
    int32_t found = -1;
    for (size_t i = 0; i < events.size() && i < scene->EventSprites.size(); ++i) {
        const CharacterSprite& sprite = scene->EventSprites[i];
        // Sprites without a cell size are skipped, so they can never be hit.
        if (sprite.CellWidth <= 0 || sprite.CellHeightFull <= 0) continue;
        const int32_t left = sprite.DrawX - sprite.HalfCellWidth;
        const int32_t bottom = sprite.DrawY + y_offset;
        // The box is half-open: CellWidth pixels from DrawX minus half a cell, and CellHeightFull
        // pixels up from DrawY plus the sprite y offset, excluding the right and bottom edges.
        const bool holds = input.MouseX >= left && input.MouseX < left + sprite.CellWidth &&
                           input.MouseY >= bottom - sprite.CellHeightFull && input.MouseY < bottom;
        // Overlapping events resolve to the smallest id whatever their list order.
        if (holds && (found == -1 || events[i].Id < found)) found = events[i].Id;
    }
    return found;
}

}  // namespace

int32_t MapGameFact(int32_t item) {
    const Game_CurrentMap& map = CurrentMap();
    const bool loaded = map.MapId >= 0;
    switch (item) {
        case 13:
            // Item 13 needs only the scene, not a loaded map id.
            return MapEventUnderMouse();
        case 15:
            // Other item numbers give 0, and so do these items without a loaded map.
            return loaded ? map.MapWidth() : 0;
        case 16:
            return loaded ? map.MapHeight() : 0;
        case 25:
            return loaded ? map.MapFile.Head.TilesetId : 0;
        default:
            return 0;
    }
}
