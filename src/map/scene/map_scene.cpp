/*
 * Draws the map scene in a fixed order and builds the row lists that interleave characters with
 * tile rows. BuildSpriteRows places each present character into one of three lists at a screen
 * row, and SortByListAndRow orders them. NextRowSprite then hands out one sprite code per call and
 * slips tile row codes into the ordinary list at each tile boundary; DrawCode turns each code into
 * a sprite or tile row draw. The walk state lives in Rows, and BuildSpriteRows must reset it
 * before NextRowSprite runs.
 */
#include "map/scene/map_scene.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "map/scene/draw_context.h"
#include "map/scene/scene_feed.h"

namespace {

// Written into the first draw marker before the lower tiles draw, so that marker holds this
// sentinel when tile drawing begins.
constexpr int32_t kRangeNotComputed = -99999;

// Rows of RowHeight pixels that make one tile row, from the chip size setting. Settings other
// than 16, 32, 40 and 48 use the chip size the runtime runs with.
void RowGeometry(const MapDrawSettings& s, int32_t* row_height, int32_t* rows_per_tile) {
    // Worked values: a setting of 32 gives rows of 4 pixels and 8 per tile, 16 gives 2 and 8, 40
    // gives 5 and 8, and 48 is fixed at 4 pixels, giving 12 per tile.
    int32_t chip = s.ChipSizeSetting;
    if (chip != 16 && chip != 32 && chip != 40 && chip != 48) chip = s.ChipSize;
    *row_height = chip == 48 ? 4 : std::max(1, chip / 8);
    *rows_per_tile = std::max(1, chip / *row_height);
}

// Characters placed up to this many are sorted by comparison; more (a crowded map places
// thousands) are counted into their rows, in time linear in them and the rows.
constexpr size_t kSortedByComparison = 64;

// Sorts the characters placed by list, row and order of placing.
void SortByListAndRow(SpriteRowLists& rows) {
    using Placed = SpriteRowLists::Placed;
    std::vector<Placed>& placed = rows.Characters;
    if (placed.size() <= kSortedByComparison) {
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            if (a.List != b.List) return a.List < b.List;
            if (a.Row != b.Row) return a.Row < b.Row;
            return a.Order < b.Order;
        });
        return;
    }
    // Placed in order: scattered in that order into their rows, they keep it within a row.
    const size_t row_count = size_t(rows.RowCount);
    // One bucket per list and row: with 10 rows, list 1 row 3 falls in bucket 13. Lists run 0 to
    // 2, and BuildSpriteRows keeps rows in [0, RowCount), so every bucket fits in the 3 * RowCount
    // slots.
    auto bucket = [row_count](const Placed& p) {
        return size_t(p.List) * row_count + size_t(p.Row);
    };
    std::vector<int32_t>& starts = rows.SortStarts;
    starts.assign(3 * row_count + 1, 0);
    // Each count goes one slot ahead, so after the running sum below, starts[b] is the first
    // output index of bucket b.
    for (const Placed& p : placed) ++starts[bucket(p) + 1];
    for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    std::vector<Placed>& sorted = rows.SortSpace;
    sorted.resize(placed.size());
    // Scattering in placing order keeps each bucket stable, matching the comparison on Order. The
    // swap leaves the old buffer in SortSpace for reuse next frame.
    for (const Placed& p : placed) sorted[size_t(starts[bucket(p)]++)] = p;
    placed.swap(sorted);
}

// Holds the running game's map scene in a part of the game state; it is empty until CreateMapScene
// runs.
struct SceneHolder {
    std::unique_ptr<MapScene> Scene;
};

}  // namespace

MapScene::MapScene()
    : Panorama(std::make_unique<BackdropLayer>(BackdropLayer::Kind::kPanorama)),
      Fog(std::make_unique<BackdropLayer>(BackdropLayer::Kind::kFog)) {
    const MapDrawSettings s = CurrentDrawSettings();
    RowGeometry(s, &Rows.RowHeight, &Rows.RowsPerTile);
}

void MapScene::RebuildSceneSprites(SceneFrame& frame) {
    const MapDrawSettings s = CurrentDrawSettings();
    // Every sprite returns to a default before loading. A follower slot that is not present keeps
    // an empty sprite, and EventSprites takes exactly the frame's event count.
    PlayerSprite = CharacterSprite{};
    PlayerSprite.LoadSpriteGraphics(frame.Player, frame.Map, s, true);
    for (size_t i = 0; i < FollowerSprites.size(); ++i) {
        FollowerSprites[i] = CharacterSprite{};
        if (frame.Followers[i].Present)
            FollowerSprites[i].LoadSpriteGraphics(frame.Followers[i], frame.Map, s, true);
    }
    EventSprites.assign(frame.Events.size(), CharacterSprite{});
    for (size_t i = 0; i < frame.Events.size(); ++i)
        if (frame.Events[i].Present)
            EventSprites[i].LoadSpriteGraphics(frame.Events[i], frame.Map, s, true);
    Tiles.Reset();
    Panorama = std::make_unique<BackdropLayer>(BackdropLayer::Kind::kPanorama);
    Fog = std::make_unique<BackdropLayer>(BackdropLayer::Kind::kFog);
    RowGeometry(s, &Rows.RowHeight, &Rows.RowsPerTile);
}

void MapScene::LoadSpriteGraphics(SceneFrame& frame) {
    const MapDrawSettings s = CurrentDrawSettings();
    PlayerSprite.LoadSpriteGraphics(frame.Player, frame.Map, s, true);
    for (size_t i = 0; i < FollowerSprites.size(); ++i)
        if (frame.Followers[i].Present)
            FollowerSprites[i].LoadSpriteGraphics(frame.Followers[i], frame.Map, s, true);
    // Unlike the rebuild, nothing is reset or shrunk: sprites past the current event count, and
    // those of absent characters, keep what they had.
    if (EventSprites.size() < frame.Events.size()) EventSprites.resize(frame.Events.size());
    for (size_t i = 0; i < frame.Events.size(); ++i)
        if (frame.Events[i].Present)
            EventSprites[i].LoadSpriteGraphics(frame.Events[i], frame.Map, s, true);
}

void MapScene::UpdateMapLayers(const SceneFrame& frame) {
    Panorama->Update(frame.Map);
    Fog->Update(frame.Map);
}

void MapScene::BuildSpriteRows(const SceneFrame& frame) {
    BuildSpriteRows(frame, CurrentDrawSettings());
}

void MapScene::BuildSpriteRows(const SceneFrame& frame, const MapDrawSettings& s) {
    GameState& game = Game();
    const SceneMap& map = frame.Map;
    const int32_t chip = s.ChipSize;
    const int32_t h = s.ViewHeight;
    const int32_t z = std::max(1, map.ZoomPercent);
    auto& markers = game.control.DrawMarkers;
    Rows.TopRow = 0;
    Rows.Bound = h / chip + 2;
    if (s.ZoomedView == 1) {
        // The marker is written back clamped to -1 or below, so TopRow is positive: marker -1 with
        // 32-pixel chips and rows of 4 gives 8. At 50% zoom, Bound becomes at least 480 * 100 / 50
        // / 32 + 200 / 50 = 34.
        markers[1] = std::min(markers[1], -1);
        Rows.TopRow = std::max(0, -(markers[1] * chip / Rows.RowHeight));
        Rows.Bound = std::max(Rows.Bound, h * 100 / z / chip + 200 / z);
    }
    if (s.TileListMode == 1) {
        markers[1] = std::min(markers[1], -1);
        Rows.TopRow = -(markers[1] * chip / Rows.RowHeight);
        Rows.Bound = h * 100 / z / chip + 200 / z;
    }
    const int32_t R = Rows.RowsPerTile;
    map_height_ = std::max(1, map.Height);
    loop_vertical_ = map.LoopVertical;
    // A map 20 tiles high with 8 rows per tile gives 21 * 8 = 168 rows. Two more tiles are added
    // only when the view is at least as tall as the map.
    int32_t rows_per_list = (map_height_ + 1) * R + (h / chip >= map_height_ ? 2 * R : 0);
    Rows.RowCount = Rows.TopRow + rows_per_list + 1;
    Rows.ChipSize = chip;
    Rows.Characters.clear();
    // Rows the walk visits: enough to cover every character that can be on screen.
    int32_t visit = (s.ScreenHeight / chip + 30) * chip / Rows.RowHeight;
    const bool zoomed_view = s.ZoomedView == 1 && map.ZoomPercent != 100 && !map.LoopVertical;
    if (s.ZoomedView == 1)
        visit = std::max(visit, (3000 / z + s.ScreenHeight * 100 / z / chip) * R);
    // A 480-pixel screen with 32-pixel chips and rows of 4 visits (15 + 30) * 32 / 4 = 360 rows,
    // capped at RowCount.
    Rows.RowsToVisit = std::min<int32_t>(visit, Rows.RowCount);

    // Codes at or below kPlayerCode (player and followers) are clamped at 0. An event with a
    // negative base keeps a negative remainder, which its least of 0 rejects.
    auto row_of = [&](const SceneCharacter& c, bool clamp_negative) {
        int32_t q = c.BaseScreenY / Rows.RowHeight;
        if (clamp_negative && q < 0) q = 0;
        return q % rows_per_list;
    };
    // The player's always skips both tests, and a follower's clamped row always passes least -1.
    // Bound test example: 8 rows per tile, cell height 64, setting 32 and Bound 17 leave out rows
    // past 8 * (2 + 17) = 152.
    auto place = [&](int list, int32_t code, const SceneCharacter& c, bool always, int32_t least) {
        const int32_t before_top = row_of(c, code <= kPlayerCode);
        if (!always) {
            if (before_top < least) return;
            if (!zoomed_view &&
                R * (c.CellHeight / std::max(1, s.ChipSizeSetting) + Rows.Bound) < before_top)
                return;
        }
        const int32_t row = before_top + Rows.TopRow;
        if (row < 0 || row >= Rows.RowCount) return;
        Rows.Characters.push_back({list, row, static_cast<int32_t>(Rows.Characters.size()), code});
    };
    for (size_t i = 0; i < frame.Events.size(); ++i) {
        const SceneCharacter& e = frame.Events[i];
        if (e.Present && e.PassThrough && !e.AlwaysOnTop) place(0, int32_t(i), e, false, 0);
    }
    for (size_t i = 0; i < frame.Events.size(); ++i) {
        const SceneCharacter& e = frame.Events[i];
        if (e.Present && !e.PassThrough && !e.AlwaysOnTop) place(1, int32_t(i), e, false, 0);
    }
    const SceneCharacter& player = frame.Player;
    const int player_list = player.AlwaysOnTop ? 2 : (player.PassThrough ? 0 : 1);
    // Within a row of the player's list, followers 5 down to 1 come before the player, so the
    // player draws last and covers them.
    for (int f = 4; f >= 0; --f)
        if (frame.Followers[size_t(f)].Present)
            place(player_list, kFirstFollowerCode - f, frame.Followers[size_t(f)], false, -1);
    place(player_list, kPlayerCode, player, true, 0);
    for (size_t i = 0; i < frame.Events.size(); ++i) {
        const SceneCharacter& e = frame.Events[i];
        if (e.Present && e.AlwaysOnTop) place(2, int32_t(i), e, false, 0);
    }
    SortByListAndRow(Rows);
    Rows.CurrentList = 0;
    Rows.CurrentRow = 0;
    Rows.NextCharacter = 0;
}

// Returns the next character of the current list whose row is below RowsToVisit. In list 1, a tile
// row code comes first when the next boundary precedes that character's row. kEndOfRows comes once
// all three lists are done.
int32_t MapScene::NextRowSprite(int32_t start_y) {
    const int32_t chip = Rows.ChipSize;
    const int32_t R = Rows.RowsPerTile, RH = Rows.RowHeight, t = Rows.TopRow;
    const int32_t limit = Rows.RowsToVisit;
    const std::vector<SpriteRowLists::Placed>& placed = Rows.Characters;
    while (Rows.CurrentList < 3) {
        const int32_t list = Rows.CurrentList;
        const SpriteRowLists::Placed* next = nullptr;
        if (Rows.NextCharacter < placed.size() && placed[Rows.NextCharacter].List == list &&
            placed[Rows.NextCharacter].Row < limit)
            next = &placed[Rows.NextCharacter];
        if (list == 1) {
            // The ordinary characters' list gives tile row codes on leaving every row k of the
            // phase below (but the last visited), after the characters of row k.
            const int32_t phase = (R - (start_y / RH) % R) % R;
            const int32_t from = Rows.CurrentRow;
            const int32_t k = from + ((phase - from % R) % R + R) % R;
            if (k + 1 < limit && (next == nullptr || next->Row > k)) {
                Rows.CurrentRow = k + 1;
                const int32_t q = (k - t) / R;
                int32_t n;
                // Continuing with TopRow 0: start_y 10 is outside [0, 4). At k 6, q is 0 and n = 0
                // + 6 / 32 = 0, giving code -1000; k 14 gives code -1001.
                const bool outside = start_y < 0 || start_y >= RH;
                if (outside && k < t)
                    n = start_y / chip - 1 + q;
                else if (outside)
                    n = q + (start_y - RH) / chip;
                else
                    n = (start_y - RH) / chip - 1 + q;
                if (loop_vertical_)
                    while (n < 0) n += map_height_;
                // Without a vertical loop, a row above the map becomes -2, giving code -998, which
                // DrawCode draws as tile row -2.
                if (n < 0) n = -2;
                return kTileRowCodeBase - n;
            }
        }
        if (next != nullptr) {
            ++Rows.NextCharacter;
            return next->Code;
        }
        // Characters of the list in rows past the visited ones are not drawn.
        while (Rows.NextCharacter < placed.size() && placed[Rows.NextCharacter].List == list)
            ++Rows.NextCharacter;
        ++Rows.CurrentList;
        Rows.CurrentRow = 0;
    }
    return kEndOfRows;
}

void MapScene::DrawCode(int32_t code, SceneFrame& frame, const MapDrawSettings& s,
                        bool graphics_changed) {
    if (code >= 0) {
        if (size_t(code) < frame.Events.size() && size_t(code) < EventSprites.size()) {
            SceneCharacter& event = frame.Events[size_t(code)];
            // An event filled for placing only gets its appearance copied from the live event
            // here, so only events actually drawn are completed.
            if (event.PlacementOnly) CompleteSceneEvent(size_t(code), event);
            EventSprites[size_t(code)].DrawCharacterSprite(event, frame.Map, s, graphics_changed);
        }
    } else if (code == kPlayerCode) {
        PlayerSprite.DrawCharacterSprite(frame.Player, frame.Map, s, graphics_changed);
    } else if (code <= kFirstFollowerCode && code >= kFirstFollowerCode - 4) {
        const size_t f = size_t(kFirstFollowerCode - code);
        FollowerSprites[f].DrawCharacterSprite(frame.Followers[f], frame.Map, s, graphics_changed);
    } else if (code <= -20) {
        Tiles.DrawTileLayers(frame.Map, 1, kTileRowCodeBase - code, s);
    }
}

void MapScene::DrawPanorama(const SceneFrame& frame) {
    Panorama->Draw(frame.Map);
}

bool MapScene::DrawLowerTiles(SceneFrame& frame) {
    GameState& game = Game();
    kit::Graphics& gfx = kit::Gfx();
    const MapDrawSettings s = CurrentDrawSettings();
    const SceneMap& map = frame.Map;
    gfx.SetSampling(s.SmoothZoom == 1 ? kit::Sampling::kBilinear : kit::Sampling::kNearest);
    game.control.DrawMarkers[0] = kRangeNotComputed;
    Tiles.SetViewOrigin(map.ScrollX / 4, map.ScrollY / 4);
    if (!Tiles.DrawTileLayers(map, 0, 0, s)) return false;
    // Only after a successful draw does sampling return to the global draw filter mode.
    gfx.SetSampling(game.globals.DrawFilterMode == 1 ? kit::Sampling::kBilinear
                                                     : kit::Sampling::kNearest);
    return true;
}

void MapScene::DrawCharactersAndUpperTiles(SceneFrame& frame) {
    GameState& game = Game();
    kit::Graphics& gfx = kit::Gfx();
    // Taken once for the walk: drawing changes none of it. An error box shown while a character
    // or a tile row is drawn waits for the player, who may change the window meanwhile: the
    // settings are taken again after it.
    MapDrawSettings s = CurrentDrawSettings();
    uint64_t errors = ReportedErrorCount();
    const SceneMap& map = frame.Map;
    const bool graphics_changed = game.control.GraphicsChanged != 0;
    if (EventSprites.size() < frame.Events.size()) EventSprites.resize(frame.Events.size());

    gfx.SetSampling(s.SmoothZoom == 1 ? kit::Sampling::kBilinear : kit::Sampling::kNearest);
    BuildSpriteRows(frame, s);
    // Every character is drawn at the brightness set when the rows begin.
    const kit::DrawState tone = gfx.State();

    const int32_t chip = s.ChipSize;
    const int32_t map_px = std::max(1, map.Height) * chip;
    // Example: 20 tiles of 32 pixels make 640; a scroll of -400 quarter pixels is -100, and the
    // wrap brings it to 540.
    int32_t start_y = (map.ScrollY / 4) % map_px;
    if (s.TileListMode != 1) {
        while (start_y < 0) start_y += map_px;
        while (start_y >= map_px) start_y -= map_px;
    } else {
        // Example: a map 10 tiles high, under a 480-pixel screen with 32-pixel chips, gives limit
        // (10 - 15) * 32 = -160, so start_y 100 drops one 320-pixel map height to -220 and stops.
        const double limit = double(map.Height - s.ScreenHeight / chip) * chip;
        // A map lower than the screen gives a negative limit: a few map heights at most.
        for (int i = 0; i < 4 && start_y > limit; ++i) start_y -= map_px;
    }
    for (;;) {
        // Restored before every code, so no sprite drawn earlier in the walk leaves its brightness
        // to the next.
        gfx.SetBrightness(tone.bright_r, tone.bright_g, tone.bright_b);
        const int32_t code = NextRowSprite(start_y);
        if (code == kEndOfRows) break;
        DrawCode(code, frame, s, graphics_changed);
        // A failed startup seen mid-walk ends the drawing here, without the upper tiles and fog.
        if (game.control.RunState == -1 && game.globals.StartupFailed) return;
        if (ReportedErrorCount() != errors) {
            s = CurrentDrawSettings();
            errors = ReportedErrorCount();
        }
    }
    Tiles.DrawTileLayers(map, 2, 0, s);
    Fog->Draw(map);
}

void MapScene::DrawMapScene(SceneFrame& frame) {
    DrawPanorama(frame);
    if (!DrawLowerTiles(frame)) return;
    DrawCharactersAndUpperTiles(frame);
}

namespace {
SceneHolder& Holder() {
    return Game().Part<SceneHolder>();
}
}  // namespace

MapScene* CurrentMapScene() {
    return Holder().Scene.get();
}

// Assigning a new scene destroys any scene already held.
void CreateMapScene() {
    Holder().Scene = std::make_unique<MapScene>();
}

void DestroyMapScene() {
    Holder().Scene.reset();
}
