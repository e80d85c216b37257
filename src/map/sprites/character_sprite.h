#pragma once

// One character's sprite: its sheet (or a chip of the tile set), its shadow and its overlays
// through the image cache; the cell chosen from direction and pattern; drawn at the character's
// screen position with its opacity, blend mode, flash and loop colour, translucent foot, the map
// zoom and the window magnification.

#include <cstdint>
#include <string>
#include <vector>

#include "map/scene/draw_context.h"
#include "map/scene/scene_frame.h"

class CharacterSprite {
  public:
    // (Re)loads the images when the character's graphic changed or `force` is set.
    void LoadSpriteGraphics(SceneCharacter& character, const SceneMap& map,
                            const MapDrawSettings& s, bool force);
    // Draws the character (nothing without a map, for a hidden sprite or at opacity 0).
    void DrawCharacterSprite(SceneCharacter& character, const SceneMap& map, bool graphics_changed);
    // The same with the draw settings of the frame taken already.
    void DrawCharacterSprite(SceneCharacter& character, const SceneMap& map,
                             const MapDrawSettings& s, bool graphics_changed);
    // 0 cells across, 1 cell rows, 2 the cell drawn.
    int32_t SpriteCellCount(int kind) const;
    // The cell for a character's direction and pattern (1-based).
    int32_t ChooseCell(const SceneCharacter& character, int32_t pattern_count) const;

    int32_t SheetImage = -1;  // image cache entry
    int32_t Cell = 1;
    int32_t ShadowCell = 1;
    int32_t ShadowImage = -1;
    int32_t DrawX = 0;
    int32_t DrawY = 0;
    int32_t DrawPriorityValue = 0;
    int32_t DrawBaseY = 0;
    int32_t DrawOpacity = 255;
    int32_t DrawBlend = 0;
    int32_t LoadedTileGraphic = -1;
    int32_t HalfCellWidth = 0;
    int32_t CellHeight = 0;
    int32_t ShadowHalfWidth = 0;
    int32_t ShadowHeight = 0;
    std::string LoadedGraphicName;
    uint8_t Hidden = 0;
    int32_t CellWidth = 0;
    int32_t CellHeightFull = 0;
    int32_t LoadedKind = 0;
    int32_t CellsAcross = 6;
    int32_t ShadowCellsAcross = 6;
    struct Overlay {
        int32_t image = -1;  // image cache entry; -1 not drawn
        std::string name;
        int32_t cell_width = 0;
        int32_t cell_height = 0;
    };
    std::vector<Overlay> Overlays;
    // Whether images were ever loaded for this sprite.
    bool Loaded = false;

  private:
    bool IsTileGraphic() const { return LoadedTileGraphic != -1; }
};
