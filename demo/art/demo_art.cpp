// Draws the demo game's images: the tile set (the town and the inside of the house), the water
// and carpet autotiles, the character sheets, the fire's sheet and the window images (the choice
// frame, the cursors and the message box). Everything is drawn here from simple shapes, so the demo
// carries no image made elsewhere; the build runs this once per build tree.
//
//   demo_art <data folder>      writes MapChip/, CharaChip/ and SystemFile/ images below it

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "picture_art.h"

namespace {

using demo_art::Canvas;
using demo_art::Rgb;
using demo_art::Shade;

constexpr int kChip = 32;  // the game's chip size (Game.dat byte slot 0)

// A fixed pseudo-random value per pixel, for textures that look the same in every build.
int Noise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFF);
}

void Textured(Canvas& c, int x0, int y0, Rgb base, int spread, int seed) {
    for (int y = 0; y < kChip; ++y)
        for (int x = 0; x < kChip; ++x)
            c.Set(x0 + x, y0 + y, Shade(base, (Noise(x, y, seed) % (2 * spread + 1)) - spread));
}

const Rgb kGrass{88, 164, 72}, kPath{196, 168, 112}, kWall{226, 214, 188}, kRoof{178, 64, 52},
    kWood{150, 98, 56}, kLeaf{48, 128, 56}, kFloor{186, 140, 92}, kStone{140, 140, 150},
    kWater{64, 120, 200}, kHearthStone{150, 136, 128}, kSoot{34, 26, 24}, kLinen{236, 232, 220},
    kQuilt{70, 110, 170};

// Chips in the order of the tile set's chip numbers (8 across).
enum Chip {
    kGrassChip,
    kPathChip,
    kFlowerChip,
    kWallChip,
    kRoofChip,
    kDoorChip,
    kTrunkChip,
    kTreeTopChip,
    kFloorChip,
    kTableChip,
    kFenceChip,
    kWindowChip,
    kBarrelChip,
    kSignChip,
    kRoofEdgeChip,
    kRugChip,
    kHearthStoneChip,
    kHearthChip,
    kBedHeadChip,
    kBedFootChip,
    kShelfChip,
    kChairChip,
    kPlantChip,
    kChipCount
};

// Rough stones in courses of two sizes, as the fireplace is built.
void Stones(Canvas& c, int x, int y) {
    c.Rect(x, y, kChip, kChip, Shade(kHearthStone, -50));
    for (int row = 0; row < 4; ++row) {
        const int offset = row % 2 ? 6 : 0;
        for (int col = -offset; col < kChip; col += 12) {
            const int left = std::max(col, 0), right = std::min(col + 11, kChip);
            const int tint = Noise(col + 40, row, 9) % 30 - 15;
            c.Rect(x + left, y + row * 8 + 1, right - left, 6, Shade(kHearthStone, tint));
            c.Rect(x + left, y + row * 8 + 1, right - left, 1, Shade(kHearthStone, tint + 25));
        }
    }
}

void DrawChip(Canvas& c, int chip, int x, int y) {
    switch (chip) {
        case kGrassChip:
            Textured(c, x, y, kGrass, 10, 1);
            for (int i = 0; i < 6; ++i)
                c.Rect(x + Noise(i, 0, 2) % 30, y + Noise(i, 1, 2) % 28, 1, 3, Shade(kGrass, -40));
            break;
        case kPathChip:
            Textured(c, x, y, kPath, 12, 3);
            for (int i = 0; i < 4; ++i)
                c.Disc(x + 4 + Noise(i, 0, 4) % 24, y + 4 + Noise(i, 1, 4) % 24, 1.5,
                       Shade(kPath, -35));
            break;
        case kFlowerChip: {
            const Rgb petals[] = {{236, 88, 120}, {250, 220, 80}, {240, 240, 250}};
            for (int i = 0; i < 5; ++i) {
                const int fx = x + 5 + Noise(i, 0, 5) % 22, fy = y + 5 + Noise(i, 1, 5) % 22;
                c.Disc(fx, fy, 3, petals[i % 3]);
                c.Disc(fx, fy, 1.2, {250, 200, 60});
            }
            break;
        }
        case kWallChip:
            c.Rect(x, y, kChip, kChip, kWall);
            for (int row = 0; row < 4; ++row) {
                c.Rect(x, y + row * 8 + 7, kChip, 1, Shade(kWall, -40));
                const int offset = row % 2 ? 8 : 0;
                for (int col = offset; col < kChip; col += 16)
                    c.Rect(x + col, y + row * 8, 1, 8, Shade(kWall, -40));
            }
            break;
        case kRoofChip:
            c.Rect(x, y, kChip, kChip, kRoof);
            for (int row = 0; row < 4; ++row) {
                c.Rect(x, y + row * 8 + 6, kChip, 2, Shade(kRoof, -50));
                for (int col = (row % 2) * 4; col < kChip; col += 8)
                    c.Rect(x + col, y + row * 8, 1, 6, Shade(kRoof, -30));
            }
            break;
        case kDoorChip:
            c.Rect(x, y, kChip, kChip, kWall);
            c.Rect(x + 6, y + 2, 20, 30, Shade(kWood, -30));
            c.Rect(x + 8, y + 4, 16, 28, kWood);
            c.Rect(x + 15, y + 4, 2, 28, Shade(kWood, -40));
            c.Disc(x + 21, y + 18, 1.5, {230, 200, 90});
            break;
        case kTrunkChip:
            Textured(c, x, y, kGrass, 10, 1);
            c.Disc(x + 16, y + 28, 9, Shade(kGrass, -30), 160);
            c.Rect(x + 11, y, 10, 28, kWood);
            c.Rect(x + 11, y, 3, 28, Shade(kWood, 30));
            c.Disc(x + 16, y + 3, 14, kLeaf);
            c.Disc(x + 12, y, 8, Shade(kLeaf, 25));
            break;
        case kTreeTopChip:
            c.Disc(x + 16, y + 18, 15, kLeaf);
            c.Disc(x + 12, y + 14, 9, Shade(kLeaf, 25));
            c.Disc(x + 20, y + 22, 4, Shade(kLeaf, -25));
            break;
        case kFloorChip:
            c.Rect(x, y, kChip, kChip, kFloor);
            for (int row = 0; row < 4; ++row) {
                c.Rect(x, y + row * 8 + 7, kChip, 1, Shade(kFloor, -45));
                c.Rect(x + (row * 11) % 32, y + row * 8, 1, 7, Shade(kFloor, -30));
            }
            break;
        case kTableChip:
            c.Rect(x + 2, y + 6, 28, 16, Shade(kWood, 20));
            c.Rect(x + 2, y + 22, 28, 4, Shade(kWood, -30));
            c.Rect(x + 4, y + 26, 3, 6, Shade(kWood, -40));
            c.Rect(x + 25, y + 26, 3, 6, Shade(kWood, -40));
            c.Disc(x + 12, y + 12, 3, {240, 240, 240});
            break;
        case kFenceChip:
            Textured(c, x, y, kGrass, 10, 1);
            c.Rect(x, y + 10, kChip, 3, kWood);
            c.Rect(x, y + 20, kChip, 3, kWood);
            c.Rect(x + 4, y + 4, 4, 24, Shade(kWood, 20));
            c.Rect(x + 20, y + 4, 4, 24, Shade(kWood, 20));
            break;
        case kWindowChip:
            DrawChip(c, kWallChip, x, y);
            c.Rect(x + 7, y + 6, 18, 18, Shade(kWood, -20));
            c.Rect(x + 9, y + 8, 14, 14, {150, 200, 240});
            c.Rect(x + 15, y + 8, 2, 14, Shade(kWood, -20));
            c.Rect(x + 9, y + 14, 14, 2, Shade(kWood, -20));
            break;
        case kBarrelChip:
            c.Disc(x + 16, y + 27, 11, {0, 0, 0}, 60);
            c.Rect(x + 7, y + 6, 18, 22, kWood);
            c.Rect(x + 7, y + 9, 18, 2, kStone);
            c.Rect(x + 7, y + 22, 18, 2, kStone);
            c.Rect(x + 9, y + 6, 3, 22, Shade(kWood, 30));
            break;
        case kSignChip:
            c.Rect(x + 14, y + 14, 4, 18, kWood);
            c.Rect(x + 4, y + 4, 24, 14, Shade(kWood, 30));
            c.Rect(x + 7, y + 8, 18, 2, Shade(kWood, -40));
            c.Rect(x + 7, y + 12, 12, 2, Shade(kWood, -40));
            break;
        case kRoofEdgeChip:
            c.Rect(x, y + 20, kChip, 12, Shade(kRoof, -20));
            c.Rect(x, y + 20, kChip, 2, Shade(kRoof, 30));
            break;
        case kRugChip:
            c.Rect(x, y, kChip, kChip, kFloor);
            c.Rect(x + 2, y, 28, kChip, {120, 50, 90});
            c.Rect(x + 5, y, 2, kChip, {220, 190, 90});
            c.Rect(x + 25, y, 2, kChip, {220, 190, 90});
            break;
        case kHearthStoneChip:
            Stones(c, x, y);
            break;
        case kHearthChip:
            // The opening of the fireplace under a wooden mantel: soot inside, a pair of logs
            // on the hearth; the fire itself is an event drawn over it.
            Stones(c, x, y);
            c.Rect(x, y, kChip, 5, Shade(kWood, -20));
            c.Rect(x, y + 4, kChip, 1, Shade(kWood, -60));
            c.Rect(x + 4, y + 9, 24, 23, kSoot);
            c.Disc(x + 16, y + 12, 12, kSoot);
            c.Rect(x + 6, y + 26, 20, 4, Shade(kWood, -40));
            c.Rect(x + 8, y + 23, 16, 4, Shade(kWood, -10));
            c.Rect(x, y + 30, kChip, 2, Shade(kHearthStone, -20));
            break;
        case kBedHeadChip:
            c.Rect(x + 2, y + 2, 28, 6, Shade(kWood, -20));
            c.Rect(x + 3, y + 8, 26, 24, kLinen);
            c.Rect(x + 6, y + 10, 20, 9, {250, 250, 246});
            c.Rect(x + 6, y + 18, 20, 1, Shade(kLinen, -40));
            c.Rect(x + 3, y + 24, 26, 8, kQuilt);
            c.Rect(x + 3, y + 24, 26, 2, Shade(kQuilt, 40));
            break;
        case kBedFootChip:
            c.Rect(x + 3, y, 26, 26, kQuilt);
            for (int i = 0; i < 3; ++i) c.Rect(x + 3, y + 6 + i * 8, 26, 1, Shade(kQuilt, -30));
            c.Rect(x + 2, y + 26, 28, 5, Shade(kWood, -20));
            c.Rect(x + 2, y + 31, 28, 1, Shade(kWood, -60));
            break;
        case kShelfChip: {
            const Rgb spines[] = {
                {170, 50, 50}, {60, 90, 160}, {70, 130, 70}, {200, 170, 80}, {120, 70, 130}};
            c.Rect(x, y, kChip, kChip, Shade(kWood, -35));
            c.Rect(x + 2, y + 2, 28, 28, Shade(kWood, -70));
            for (int shelf = 0; shelf < 3; ++shelf) {
                const int base = y + 10 + shelf * 10;
                c.Rect(x + 2, base, 28, 2, Shade(kWood, -25));
                for (int book = 0, bx = x + 3; bx < x + 28; ++book) {
                    const int w = 2 + Noise(book, shelf, 11) % 3;
                    const int h = 5 + Noise(book, shelf, 12) % 3;
                    c.Rect(bx, base - h, w, h, spines[(book + shelf * 2) % 5]);
                    bx += w + (Noise(book, shelf, 13) % 4 == 0 ? 2 : 0);
                }
            }
            break;
        }
        case kChairChip:
            c.Rect(x + 8, y + 4, 16, 5, Shade(kWood, -10));
            c.Rect(x + 8, y + 4, 3, 18, Shade(kWood, -20));
            c.Rect(x + 21, y + 4, 3, 18, Shade(kWood, -20));
            c.Rect(x + 7, y + 15, 18, 8, Shade(kWood, 15));
            c.Rect(x + 8, y + 23, 3, 8, Shade(kWood, -40));
            c.Rect(x + 21, y + 23, 3, 8, Shade(kWood, -40));
            break;
        case kPlantChip:
            c.Disc(x + 16, y + 29, 9, {0, 0, 0}, 50);
            c.Rect(x + 10, y + 20, 12, 10, {176, 92, 60});
            c.Rect(x + 9, y + 19, 14, 3, {196, 112, 76});
            c.Disc(x + 16, y + 12, 8, kLeaf);
            c.Disc(x + 10, y + 15, 6, Shade(kLeaf, 20));
            c.Disc(x + 22, y + 14, 6, Shade(kLeaf, -15));
            c.Disc(x + 15, y + 7, 5, Shade(kLeaf, 30));
            break;
        default:
            break;
    }
}

bool DrawTileSet(const std::filesystem::path& file) {
    Canvas c(8 * kChip, (kChipCount + 7) / 8 * kChip);
    for (int chip = 0; chip < kChipCount; ++chip) {
        const int x = chip % 8 * kChip, y = chip / 8 * kChip;
        // A chip's shadow or leaves reaching past its edge would show on the map wherever the
        // chip below or beside it is laid.
        c.ClipTo(x, y, kChip, kChip);
        DrawChip(c, chip, x, y);
    }
    return c.Save(file);
}

// How far pixel (x, y) of a chip lies from the shore or edge that autotile piece `piece` has (the
// water's layout, see DrawWater); 99 where it has none.
int PieceEdgeDistance(int piece, int x, int y) {
    const int dx = std::min(x, kChip - 1 - x), dy = std::min(y, kChip - 1 - y);
    if (piece == 0) return std::min(dx, dy);
    if (piece == 1) return dx;
    if (piece == 2) return dy;
    if (piece == 3) return (dx < 6 && dy < 6) ? std::max(dx, dy) : 99;
    return 99;
}

// Draws an autotile of the water's layout (three frames side by side, five pieces stacked) pixel
// by pixel: `colour(frame, x, y, edge)` gives the colour of pixel (x, y) of a chip from its
// distance to the piece's edge (PieceEdgeDistance).
template <typename Colour>
bool DrawAutotile(const std::filesystem::path& file, Colour colour) {
    constexpr int kFrames = 3;
    Canvas c(kFrames * kChip, 5 * kChip);
    for (int frame = 0; frame < kFrames; ++frame)
        for (int piece = 0; piece < 5; ++piece)
            for (int y = 0; y < kChip; ++y)
                for (int x = 0; x < kChip; ++x)
                    c.Set(frame * kChip + x, piece * kChip + y,
                          colour(frame, x, y, PieceEdgeDistance(piece, x, y)));
    return c.Save(file);
}

// Water autotile: three animation frames side by side; in each frame five pieces from the top:
// 0 a pool on its own (shore all round), 1 shore left and right, 2 shore top and bottom,
// 3 open water with shore only in the corners, 4 open water. A cell takes each of its four
// quarters from the piece that its neighbours call for.
bool DrawWater(const std::filesystem::path& file) {
    return DrawAutotile(file, [](int frame, int x, int y, int shore) {
        Rgb colour = kWater;
        const double wave = std::sin((x + y * 0.5) * 0.45 + frame * 2.1);
        if (wave > 0.8) colour = Shade(kWater, 40);
        if (shore < 3)
            colour = kPath;
        else if (shore < 5)
            colour = Shade(kWater, 60);
        return colour;
    });
}

// The house's carpet, an autotile of the water's layout (five pieces stacked, three frames
// alike side by side): a red field with a lattice of gold diamonds, edged by a gold band
// between dark lines wherever the piece has an edge.
bool DrawCarpet(const std::filesystem::path& file) {
    const Rgb field{150, 44, 52}, gold{214, 170, 80}, dark{80, 24, 30};
    return DrawAutotile(file, [&](int, int x, int y, int edge) {
        // The lattice repeats every 16 pixels, so neighbouring cells join up.
        const int u = x % 16 - 8, v = y % 16 - 8;
        Rgb colour = std::abs(u) + std::abs(v) == 6 ? Shade(field, 40) : field;
        if (std::abs(u) + std::abs(v) <= 1) colour = gold;
        if (edge < 6) colour = (edge == 0 || edge == 5) ? dark : gold;
        return colour;
    });
}

// A character sheet of 4 directions (down, left, right, up) x 3 patterns (step, stand, step),
// 32 x 40 pixels a cell.
bool DrawCharacter(const std::filesystem::path& file, Rgb clothes, Rgb hair) {
    constexpr int kW = 32, kH = 40;
    Canvas c(3 * kW, 4 * kH);
    const Rgb skin{240, 200, 160}, dark{40, 40, 50};
    for (int dir = 0; dir < 4; ++dir) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            const int x0 = pattern * kW, y0 = dir * kH;
            const int step = pattern == 1 ? 0 : (pattern == 0 ? -1 : 1);
            const int bob = pattern == 1 ? 0 : 1;
            // Legs.
            c.Rect(x0 + 11 + (dir < 3 ? step * 2 : 0), y0 + 30, 4, 8, dark);
            c.Rect(x0 + 17 - (dir < 3 ? step * 2 : 0), y0 + 30, 4, 8, dark);
            // Body.
            c.Rect(x0 + 9, y0 + 19 - bob, 14, 13, clothes);
            c.Rect(x0 + 9, y0 + 19 - bob, 14, 2, Shade(clothes, 40));
            // Arms swing against the legs.
            c.Rect(x0 + 6, y0 + 20 - bob - step * 2, 3, 9, Shade(clothes, -30));
            c.Rect(x0 + 23, y0 + 20 - bob + step * 2, 3, 9, Shade(clothes, -30));
            // Head.
            c.Disc(x0 + 16, y0 + 12 - bob, 8, skin);
            switch (dir) {
                case 0:  // down: face
                    c.Rect(x0 + 8, y0 + 3 - bob, 16, 5, hair);
                    c.Rect(x0 + 12, y0 + 11 - bob, 2, 3, dark);
                    c.Rect(x0 + 18, y0 + 11 - bob, 2, 3, dark);
                    break;
                case 1:  // left
                    c.Disc(x0 + 19, y0 + 9 - bob, 7, hair);
                    c.Rect(x0 + 10, y0 + 11 - bob, 2, 3, dark);
                    break;
                case 2:  // right
                    c.Disc(x0 + 13, y0 + 9 - bob, 7, hair);
                    c.Rect(x0 + 20, y0 + 11 - bob, 2, 3, dark);
                    break;
                default:  // up: back of the head
                    c.Disc(x0 + 16, y0 + 11 - bob, 8, hair);
                    break;
            }
        }
    }
    return c.Save(file);
}

// The fire in the fireplace, an event's sheet of 32-pixel cells: three flames (the patterns
// the standing animation steps through), the same in every direction, each of three tongues
// of discs with a yellow core and red tips that sway and flicker from one pattern to the next.
bool DrawFire(const std::filesystem::path& file) {
    constexpr int kCell = 32;
    Canvas c(3 * kCell, 4 * kCell);
    const Rgb red{220, 70, 30}, orange{250, 150, 40}, yellow{255, 226, 110};
    struct Tongue {
        double x, height, sway;
    };
    const Tongue tongues[3][3] = {
        {{11, 13, -1.5}, {16, 18, 1.0}, {21, 12, 2.0}},
        {{10, 11, 1.0}, {16, 15, -1.5}, {22, 14, 1.0}},
        {{11, 15, 1.5}, {16, 20, -1.0}, {21, 10, -2.0}},
    };
    for (int dir = 0; dir < 4; ++dir) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            const int x0 = pattern * kCell, base = dir * kCell + 26;
            c.Disc(x0 + 16, base + 1, 9, orange, 70);  // the glow on the logs
            for (const Tongue& t : tongues[pattern]) {
                // The outside of the tongue first, red towards its tip; then its hot core.
                for (int layer = 0; layer < 2; ++layer) {
                    for (int step = 0; step <= 10; ++step) {
                        const double f = step / 10.0;
                        if (layer == 1 && f > 0.55) break;
                        const double cx = x0 + t.x + t.sway * f * f;
                        const double cy = base - t.height * f;
                        const double radius = 4.5 * (1.0 - f) + 0.8;
                        if (layer == 0)
                            c.Disc(cx, cy, radius, f > 0.6 ? red : orange);
                        else
                            c.Disc(cx, cy, radius * 0.5, yellow);
                    }
                }
            }
        }
    }
    return c.Save(file);
}

// A nine-piece frame: a 3 x 3 grid of `piece`-pixel squares, corners, edges and a centre that
// the windows stretch.
void DrawNinePieces(Canvas& c, int y0, int piece, Rgb fill, int fill_alpha, Rgb border) {
    const int size = 3 * piece;
    c.Rect(0, y0, size, size, fill, fill_alpha);
    for (int i = 0; i < size; ++i) {
        for (int w = 0; w < 2; ++w) {
            c.Set(i, y0 + w, border);
            c.Set(i, y0 + size - 1 - w, border);
            c.Set(w, y0 + i, border);
            c.Set(size - 1 - w, y0 + i, border);
        }
    }
}

// The choice window's frame and cursor (nine pieces each) and the message's key-wait cursor
// (four frames stacked from the top).
bool DrawWindowImages(const std::filesystem::path& folder) {
    Canvas frame(48, 48);
    DrawNinePieces(frame, 0, 16, {20, 30, 80}, 210, {230, 230, 250});
    Canvas cursor(24, 24);
    DrawNinePieces(cursor, 0, 8, {255, 255, 255}, 70, {255, 240, 150});
    Canvas wait(16, 64);
    for (int f = 0; f < 4; ++f) {
        const int drop = f < 2 ? f : 3 - f;
        for (int row = 0; row < 6; ++row)
            wait.Rect(2 + row, f * 16 + 4 + drop + row, 12 - 2 * row, 1, {255, 255, 255});
    }
    return frame.Save(folder / "choice_frame.png") && cursor.Save(folder / "choice_cursor.png") &&
           wait.Save(folder / "wait_cursor.png");
}

// The box behind the message text: a screen-sized image, clear except for a rounded,
// translucent panel where the message window writes (the text starts at 16, 304 on the
// 640 x 480 screen; the key-wait cursor sits near the bottom). The demo's events show it as a
// screen-fixed layer from the first message of a conversation to its end.
bool DrawMessageBox(const std::filesystem::path& file) {
    constexpr int kWidth = 640, kHeight = 480;
    constexpr int kLeft = 6, kTop = 290, kRight = 634, kBottom = 474, kRadius = 10;
    Canvas c(kWidth, kHeight);
    const Rgb fill{16, 24, 64}, border{228, 228, 248}, inner{90, 100, 160};
    auto inside = [](int x, int y, int inset) {
        const int l = kLeft + inset, t = kTop + inset, r = kRight - 1 - inset,
                  b = kBottom - 1 - inset, radius = kRadius - inset;
        if (x < l || x > r || y < t || y > b) return false;
        const int cx = x < l + radius ? l + radius : (x > r - radius ? r - radius : x);
        const int cy = y < t + radius ? t + radius : (y > b - radius ? b - radius : y);
        const int dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
    for (int y = kTop; y < kBottom; ++y) {
        for (int x = kLeft; x < kRight; ++x) {
            if (!inside(x, y, 0)) continue;
            if (!inside(x, y, 2)) {
                c.Set(x, y, border);
            } else if (!inside(x, y, 3)) {
                c.Set(x, y, inner, 220);
            } else {
                // A slight fall of light from the top edge.
                c.Set(x, y, Shade(fill, (kBottom - y) / 12), 200);
            }
        }
    }
    return c.Save(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_art <data folder>\n");
        return 2;
    }
    const std::filesystem::path data = argv[1];
    bool ok = DrawTileSet(data / "MapChip" / "town.png");
    ok = DrawWater(data / "MapChip" / "water.png") && ok;
    ok = DrawCarpet(data / "MapChip" / "carpet.png") && ok;
    ok = DrawCharacter(data / "CharaChip" / "hero.png", {60, 90, 200}, {90, 60, 30}) && ok;
    ok =
        DrawCharacter(data / "CharaChip" / "villager_red.png", {200, 60, 60}, {230, 190, 90}) && ok;
    ok =
        DrawCharacter(data / "CharaChip" / "villager_green.png", {60, 150, 70}, {40, 30, 30}) && ok;
    ok = DrawCharacter(data / "CharaChip" / "villager_blue.png", {80, 120, 220}, {160, 160, 170}) &&
         ok;
    ok = DrawFire(data / "CharaChip" / "fire.png") && ok;
    ok = DrawWindowImages(data / "SystemFile") && ok;
    ok = DrawMessageBox(data / "SystemFile" / "message_box.png") && ok;
    ok = demo_art::DrawPictures(data / "Picture") && ok;
    if (!ok) {
        std::fprintf(stderr, "demo_art: cannot write the images below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
