/*
 * Copies the live player, followers, map events and map into the SceneFrame the map scene draws
 * from, and copies back the few fields the sprites set. A full fill gives every character its
 * placement and appearance. The drawing fill gives events their placement only, and DrawCode
 * completes each through CompleteSceneEvent just before drawing it. WithScene runs fill, scene
 * action and write-back in that order, while WithSceneMap refreshes only the map part.
 */
#include "map/scene/scene_feed.h"

#include <algorithm>

#include "core/game_state.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/player/game_player.h"
#include "map/scene/draw_context.h"
#include "map/scene/map_scene.h"
#include "map/scene/scene_frame.h"

namespace {

// What sorts the character into the rows. The screen position is taken here, before the frame
// draws: drawing the lower tiles moves the view's markers that the position reads.
void FillPlacement(const Game_Character& c, SceneCharacter& out) {
    out.ScreenX = c.CharacterScreenX(true);
    out.ScreenY = c.CharacterScreenY(true);
    out.BaseScreenY = c.CharacterBaseScreenY();
    out.PassThrough = c.PassThrough != 0;
    out.AlwaysOnTop = c.AlwaysOnTop != 0;
    out.CellHeight = c.CellHeight;
}

// Whether a character standing at (x, y) (half tiles) has a translucent foot, asked of the map
// once for a run of characters on one place: the party stands on one place while it does not
// walk, and the map does not change while one record is filled.
class FootTranslucency {
  public:
    // The map is asked again only when the place differs from the last one asked. Each fill makes
    // a fresh cache, so it never outlives one filling.
    bool At(int32_t x, int32_t y) {
        if (!known_ || x != x_ || y != y_) {
            known_ = true;
            x_ = x;
            y_ = y;
            translucent_ = CurrentMap().IsFootTranslucent(x, y);
        }
        return translucent_;
    }

  private:
    bool known_ = false;
    int32_t x_ = 0, y_ = 0;
    bool translucent_ = false;
};

// Everything else the sprite reads.
void FillAppearance(const Game_Character& c, SceneCharacter& out, FootTranslucency& foot) {
    out.PlacementOnly = false;
    out.GraphicFile = c.GraphicFile;
    out.TileGraphic = c.TileGraphic;
    out.GraphicKind = c.GraphicKind;
    out.EightDirectionSheet = c.EightDirectionSheet != 0;
    out.Direction = c.Direction;
    out.Pattern = c.Pattern;
    out.Animating = c.IsCharacterMoving() || c.WalkInPlace == 1;
    out.ForcedCell = c.ForcedCell;
    out.Opacity = c.Opacity;
    // Interpolates between FadeOffset and FadeTarget by the time left: offset 100, target 0 and 5
    // of 10 left give 0 - (-100 * 5 / 10) = 50. A FadeTotal of 0 is read as 1.
    out.FadeOffsetNow =
        c.FadeTarget - (c.FadeTarget - c.FadeOffset) * c.FadeRemaining / std::max(1, c.FadeTotal);
    out.BlendMode = c.BlendMode;
    // The map is asked only for a character that is not jumping and stands at height 0 or below.
    out.FootTranslucent = !c.IsJumping() && c.Height <= 0 && foot.At(c.X, c.Y);
    out.Height = c.Height;
    // The shadow number is the first attribute byte, or 0 when there are none.
    out.ShadowNumber = c.AttributeBytes.empty() ? 0 : c.AttributeBytes[0];
    out.LoadedShadow = c.LoadedShadow;
    out.FlashColour = c.FlashColour;
    out.FlashRemaining = c.FlashRemaining;
    out.FlashTotal = c.FlashTotal;
    out.LoopColour = c.LoopColour;
    out.LoopPeriod = c.LoopPeriod;
    out.LoopPhase = c.LoopPhase;
    out.LoopKind = c.LoopKind;
    out.ExtraGraphics = c.ExtraGraphics;
    out.ExtraGraphicsChanged = c.ExtraGraphicsChanged;
    out.MaskEnabled = c.MaskEnabled != 0;
    out.CellWidth = c.CellWidth;
}

void FillCharacter(const Game_Character& c, SceneCharacter& out, FootTranslucency& foot) {
    out.Present = true;
    FillPlacement(c, out);
    FillAppearance(c, out, foot);
}

void WriteBack(const SceneCharacter& in, Game_Character& c) {
    if (in.PlacementOnly) return;  // the sprite saw none of it
    // Only the cell size, loaded shadow and extra-graphics flag go back to the live character.
    c.CellWidth = in.CellWidth;
    c.CellHeight = in.CellHeight;
    c.LoadedShadow = static_cast<int16_t>(in.LoadedShadow);
    c.ExtraGraphicsChanged = in.ExtraGraphicsChanged;
}

// The frame record the scene draws from; rebuilt at every use.
SceneFrame& Frame() {
    // Kept in a part of the game state, so its vectors keep their storage between uses.
    return Game().Part<SceneFrame>();
}

// The player and the followers, whole.
void FillPartyCharacters(SceneFrame& frame, FootTranslucency& foot) {
    Game_Player& player = Player();
    FillCharacter(player, frame.Player, foot);
    for (size_t i = 0; i < frame.Followers.size(); ++i) {
        if (i < player.Followers.size())
            FillCharacter(player.Followers[i], frame.Followers[i], foot);
        else {
            // Follower slots past the player's followers are reset and marked absent, so the row
            // lists and sprites skip them.
            frame.Followers[i] = SceneCharacter{};
            frame.Followers[i].Present = false;
        }
    }
}

// Steps that read the map alone fill the map alone; the characters' records stay as they were.
template <typename Action>
void WithSceneMap(Action action) {
    MapScene* scene = CurrentMapScene();
    if (!scene) return;
    SceneFrame& frame = Frame();
    FillSceneMap(frame.Map);
    action(*scene, frame);
}

template <typename Action>
void WithScene(Action action) {
    MapScene* scene = CurrentMapScene();
    if (!scene) return;
    SceneFrame& frame = Frame();
    // Fields the sprites set during the action reach the live characters through the write-back
    // that follows.
    FillSceneFrame(frame);
    action(*scene, frame);
    WriteBackSceneFrame(frame);
}

}  // namespace

void FillSceneMap(SceneMap& m) {
    Game_CurrentMap& map = CurrentMap();
    m.MapId = map.MapId;
    m.Tiles = &map.MapFile;
    m.Width = map.MapWidth();
    m.Height = map.MapHeight();
    m.LoopHorizontal = map.LoopHorizontal != 0;
    m.LoopVertical = map.LoopVertical != 0;
    m.TileFlags = &map.TileFlags;
    m.TileImageName = map.TileImageName;
    m.AutotileNames = map.AutotileNames;
    m.FrameCounter = map.FrameCounter;
    m.ScrollX = map.MapScrollX;
    m.ScrollY = map.MapScrollY;
    m.ShakePixelsX = map.ShakePixelsX;
    m.ShakePixelsY = map.ShakePixelsY;
    m.ZoomPercent = map.ZoomPercent;
    m.ZoomX = map.ZoomX;
    m.ZoomY = map.ZoomY;
}

void FillSceneFrame(SceneFrame& frame) {
    Game_CurrentMap& map = CurrentMap();
    FillSceneMap(frame.Map);
    FootTranslucency foot;
    FillPartyCharacters(frame, foot);
    // Records match events by index; the frame grows or shrinks with the map's event list.
    frame.Events.resize(map.MapEvents.size());
    for (size_t i = 0; i < map.MapEvents.size(); ++i) {
        FillCharacter(map.MapEvents[i], frame.Events[i], foot);
        // Set after FillCharacter, which marks every record present, so an erased event ends up
        // absent.
        frame.Events[i].Present = map.MapEvents[i].Erased == 0;
    }
}

void FillSceneFrameToDraw(SceneFrame& frame) {
    Game_CurrentMap& map = CurrentMap();
    FillSceneMap(frame.Map);
    FootTranslucency foot;
    FillPartyCharacters(frame, foot);
    frame.Events.resize(map.MapEvents.size());
    for (size_t i = 0; i < map.MapEvents.size(); ++i) {
        const Game_Event& event = map.MapEvents[i];
        SceneCharacter& out = frame.Events[i];
        out.Present = event.Erased == 0;
        // Only the placement is refreshed; appearance fields keep their old values until
        // CompleteSceneEvent fills this index.
        out.PlacementOnly = true;
        FillPlacement(event, out);
    }
}

void CompleteSceneEvent(size_t index, SceneCharacter& event) {
    const std::vector<Game_Event>& events = CurrentMap().MapEvents;
    FootTranslucency foot;
    // An index past the map's events leaves the record as it is.
    if (index < events.size()) FillAppearance(events[index], event, foot);
}

void WriteBackSceneFrame(const SceneFrame& frame) {
    Game_CurrentMap& map = CurrentMap();
    Game_Player& player = Player();
    WriteBack(frame.Player, player);
    // Each loop stops at the shorter of the live list and the frame list.
    for (size_t i = 0; i < player.Followers.size() && i < frame.Followers.size(); ++i)
        WriteBack(frame.Followers[i], player.Followers[i]);
    for (size_t i = 0; i < map.MapEvents.size() && i < frame.Events.size(); ++i)
        WriteBack(frame.Events[i], map.MapEvents[i]);
}

void RebuildSceneSprites() {
    WithScene([](MapScene& scene, SceneFrame& frame) { scene.RebuildSceneSprites(frame); });
}

void LoadSceneSpriteGraphics() {
    WithScene([](MapScene& scene, SceneFrame& frame) { scene.LoadSpriteGraphics(frame); });
}

void LoadCharacterSpriteGraphics(Game_Character& character) {
    MapScene* scene = CurrentMapScene();
    if (!scene) return;
    Game_Player& player = Player();
    CharacterSprite* sprite = nullptr;
    // The sprite is found by the character's address. A character that is not the player, a
    // follower or an event with a sprite loads nothing.
    if (&character == &player) sprite = &scene->PlayerSprite;
    for (size_t i = 0; i < player.Followers.size() && i < scene->FollowerSprites.size(); ++i)
        if (&character == &player.Followers[i]) sprite = &scene->FollowerSprites[i];
    std::vector<Game_Event>& events = CurrentMap().MapEvents;
    for (size_t i = 0; i < events.size() && i < scene->EventSprites.size(); ++i)
        if (&character == &events[i]) sprite = &scene->EventSprites[i];
    if (!sprite) return;
    SceneCharacter seen;
    FootTranslucency foot;
    FillCharacter(character, seen, foot);
    SceneMap map;
    FillSceneMap(map);
    // The graphics-changed flag is passed through, and results are written back at once, since
    // this record is outside the frame.
    sprite->LoadSpriteGraphics(seen, map, CurrentDrawSettings(),
                               Game().control.GraphicsChanged != 0);
    WriteBack(seen, character);
}

void UpdateSceneMapLayers() {
    WithSceneMap([](MapScene& scene, SceneFrame& frame) { scene.UpdateMapLayers(frame); });
}

void RefreshSceneTileRenderer() {
    WithSceneMap(
        [](MapScene& scene, SceneFrame& frame) { scene.Tiles.RefreshTileRenderer(frame.Map); });
}

void LoadSceneTileImages() {
    WithSceneMap([](MapScene& scene, SceneFrame& frame) { scene.Tiles.LoadTileImages(frame.Map); });
}

void UpdateSceneTileViewOrigin() {
    // Quarter-pixel scroll divided by 4 gives pixels; the division truncates toward zero, so -7
    // gives -1.
    if (MapScene* scene = CurrentMapScene())
        scene->Tiles.SetViewOrigin(CurrentMap().MapScrollX / 4, CurrentMap().MapScrollY / 4);
}

int32_t SceneAutotilePiece(int kind, int32_t value, int32_t x, int32_t y, int layer, int flag) {
    SceneMap map;
    FillSceneMap(map);
    // The renderer that drew last is preferred, then the scene's own. With neither, the piece is
    // worked out from the map with no renderer.
    const TileMapRenderer* tiles = LastDrawingTileRenderer();
    if (!tiles && CurrentMapScene()) tiles = &CurrentMapScene()->Tiles;
    if (tiles) return tiles->AutotilePiece(map, kind, value, x, y, layer, flag);
    return AutotilePieceOf(map, nullptr, 0, kind, value, x, y, layer, flag);
}
