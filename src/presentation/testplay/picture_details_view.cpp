/*
 * Collects the live pictures, splits them into pages of four-line entries and draws one page at a
 * time on a DebugViewScreen until the user leaves. With Shift or mouse button 2 held, only
 * pictures whose property 8 is 1 are collected. PictureInspectorLines builds each picture's three
 * text lines. DrawPage cuts each line with FitText, adds a separator and a small screen map per
 * picture, then a footer and the list's scroll bar. ShowPictureInspector owns the poll loop: it
 * redraws only when the page changes, and stores the page in PictureInspectorRecord on every way
 * out.
 */
#include "presentation/testplay/picture_details_view.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/text/debug_font.h"
#include "core/text/text_encoding.h"
#include "interpreter/text/message_text.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_draw.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/testplay/debug_view.h"

namespace {

// Pixels kept free at the screen's bottom; used both for the number of entries per page and for
// where DrawPage stops drawing entries.
constexpr int kBottomMargin = 28;
// The held counters are only reset on release, so once a key or button has been held past 12
// polls, every further poll turns another page.
constexpr int kHeldPollsToRepeat = 12;

// Indexed by the picture's Origin; an Origin outside 0..6 shows an empty anchor.
constexpr std::array<const char*, 7> kAnchorNames = {"左上", "中心",   "左下",  "右上",
                                                     "右下", "中央上", "中央下"};

// " Map3 Ev12 コモン40 / 7行 ": who last showed or moved a picture (parts left out where none).
std::string OriginName(int32_t map, int32_t map_event, int32_t common_event, int32_t line,
                       bool moved) {
    // Each part is added only when its id is not -1, so a picture nobody showed or moved gets an
    // empty name; the map number appears only together with a map event.
    std::string name;
    if (map_event != -1) {
        name +=
            " Map" + std::to_string(map) + (moved ? " MapEv" : " Ev") + std::to_string(map_event);
    }
    if (common_event != -1) name += LookupMessageText(" コモン") + std::to_string(common_event);
    if (line != -1) name += " / " + std::to_string(line) + LookupMessageText("行 ");
    return name;
}

// String pictures are checked first; only a shape with ShapeType -1 is labelled as a window, and
// other shapes fall through to the file label.
std::string KindLabel(const Picture& p) {
    if (p.IsStringPicture) return LookupMessageText("文字列:");
    if (p.IsShapePicture && p.ShapeType == -1) return LookupMessageText("ウィンドウ:");
    return LookupMessageText("ファイル:");
}

std::string Source(const Picture& p) {
    // For a string picture, message codes are stripped and line breaks become a literal
    // backslash-n, so the entry stays on one line.
    if (!p.IsStringPicture) return p.FileName;
    std::string text = StripMessageText(p.Text.SourceText);
    // CRLF pairs are replaced first: replacing lone LF first would leave each CR behind.
    text = ReplaceAll(text, "\r\n", "\\n");
    return ReplaceAll(text, "\n", "\\n");
}

// Where the small maps of the screen begin, beside the lines of each picture.
int ScreenMapLeft() {
    // 630 on screens wider than 800, otherwise 500.
    return kit::Gfx().ScreenWidth() > 800 ? 630 : 500;
}

// Where the scroll bar of the list is drawn; none on screens between 640 and 800 wide.
std::optional<int> ListBarX() {
    const int screen_w = kit::Gfx().ScreenWidth();
    // Example: width 640 gives 620, width 800 gives 780, width 700 gives no bar.
    if (screen_w <= 640) return 620;
    if (screen_w >= 800) return 780;
    return std::nullopt;
}

// Where the text of the panel ends: at the scroll bar, or at the screen's edge before it.
int ListBarLeft() {
    const int screen_w = kit::Gfx().ScreenWidth();
    // Without a bar the screen's width is used; the min also keeps a 620 bar from reaching past a
    // screen narrower than 620, e.g. 320 wide gives 320.
    return std::min(ListBarX().value_or(screen_w), screen_w);
}

// `text` cut at a character so that it ends before x = `right` (drawn from x = 0), with dots
// where it was cut: a long file name or text would run on under the small map of the screen
// and past the panel's edge. The place is searched by halves, so a long text is measured a
// few times only.
std::string FitText(const std::string& text, int right) {
    constexpr int kGap = 4;
    const int room = right - kGap;
    if (DebugTextWidth(text) <= room) return text;
    std::vector<size_t> starts;  // the byte where each character starts
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only real character starts
        // become cut points.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    const std::string dots = "...";
    // starts[k] is the byte length of the first k characters. Zero characters is taken to fit, and
    // all of them is taken not to, since the whole text already failed without dots. The search
    // keeps fits < beyond until they are neighbours; for 100 characters that is about seven
    // measurements.
    size_t fits = 0, beyond = starts.size();  // characters kept: `fits` fit, `beyond` do not
    while (beyond - fits > 1) {
        const size_t middle = (fits + beyond) / 2;
        if (DebugTextWidth(text.substr(0, starts[middle]) + dots) <= room)
            fits = middle;
        else
            beyond = middle;
    }
    // When no character fits, the result is just the dots, or nothing when even the dots are too
    // wide.
    return fits == 0 && DebugTextWidth(dots) > room ? std::string()
                                                    : text.substr(0, starts[fits]) + dots;
}

int LineHeight() {
    const RuntimeGlobals& globals = Game().globals;
    // Lines are 9 pixels only for a chip size of 16 at window scale 1, otherwise 10.
    return globals.ChipSize == 16 && globals.WindowScale == 1 ? 9 : 10;
}

// The small map of the screen beside a picture's lines, with the picture's extent in it.
void DrawScreenMap(Picture& p, int y) {
    kit::Graphics& gfx = kit::Gfx();
    // At least 1, so the divisions below never divide by zero.
    const int screen_w = std::max(1, gfx.ScreenWidth());
    const int screen_h = std::max(1, gfx.ScreenHeight());
    const int x0 = ScreenMapLeft();
    // The map is 31 pixels high, with its width set by the screen's proportions: 640x480 gives
    // 30*640/480 = 40.
    const int map_w = 30 * screen_w / screen_h;
    const int map_h = 31;
    gfx.DrawBox(x0, y, x0 + map_w, y + map_h, kit::MakeColour(155, 155, 155), false);
    // mx and my scale screen pixels into the map: with map_w 40 on a 640-wide screen, x = 320 maps
    // to x0 + 20.
    auto mx = [&](double x) { return x0 + static_cast<int>(x * map_w / screen_w); };
    auto my = [&](double v) { return y + static_cast<int>(v * map_h / screen_h); };
    const kit::Colour edge = kit::MakeColour(255, 105, 105);
    if (p.CornerMode) {
        // The corners as shown (top-left, top-right, bottom-left, bottom-right), drawn around
        // the quadrilateral: top-left, top-right, bottom-right, bottom-left.
        std::array<int, 4> qx{}, qy{};
        // Properties 13..20 hold the corners as x,y pairs in the order top-left, top-right,
        // bottom-left, bottom-right; kAround reorders them so that neighbouring entries are joined
        // by an edge.
        constexpr std::array<int, 4> kAround = {0, 1, 3, 2};
        for (size_t i = 0; i < 4; ++i) {
            const int corner = kAround[i];
            qx[i] = mx(GetPictureProperty(p, 13 + 2 * corner));
            qy[i] = my(GetPictureProperty(p, 14 + 2 * corner));
        }
        const kit::Colour fill = kit::MakeColour(105, 55, 55);
        // The two triangles 0-1-2 and 0-2-3 together cover the quadrilateral when it is convex.
        gfx.DrawTriangle(qx[0], qy[0], qx[1], qy[1], qx[2], qy[2], fill, true);
        gfx.DrawTriangle(qx[0], qy[0], qx[2], qy[2], qx[3], qy[3], fill, true);
        for (size_t i = 0; i < 4; ++i)
            gfx.DrawLine(qx[i], qy[i], qx[(i + 1) % 4], qy[(i + 1) % 4], edge);
        return;
    }
    // Outside corner mode, the box is the screen extent that PlacePicture computes.
    const PictureGeometry placed = PlacePicture(p);
    const int left = mx(placed.screen_left), right = mx(placed.screen_right);
    const int top = my(placed.screen_top), bottom = my(placed.screen_bottom);
    {
        // The half-transparent fill is drawn inside its own scope, whose state object is given
        // kPlainBlend for its leaving; the outline after it is drawn outside that scope.
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 120);
        gfx.DrawBox(left, top, right, bottom, kit::MakeColour(205, 105, 105), true);
    }
    gfx.DrawBox(left, top, right, bottom, edge, false);
}

// The scroll bar of the list at the right edge.
void DrawListBar(int first, int end, int count) {
    // No bar is drawn on screens 641 to 799 pixels wide.
    const std::optional<int> bar_x = ListBarX();
    if (!bar_x) return;
    kit::Graphics& gfx = kit::Gfx();
    const int screen_w = gfx.ScreenWidth();
    const int x = *bar_x;
    const int top = 5;
    // The bar ends at 475 on screens up to 640 wide, otherwise 5 pixels above the bottom.
    const int bottom = screen_w <= 640 ? 475 : gfx.ScreenHeight() - 5;
    gfx.DrawBox(x, top, x + 16, bottom, kit::MakeColour(225, 225, 255), false);
    const int span = bottom - top;
    // The thumb covers first..end out of count: with count 20, first 5, end 10 and span 470, it
    // runs from 122 to 240. With count 0 it fills the whole bar.
    const int thumb_top = count > 0 ? top + span * first / count : top;
    const int thumb_bottom = count > 0 ? top + span * end / count : bottom;
    gfx.DrawBox(x, thumb_top, x + 16, thumb_bottom, kit::MakeColour(125, 125, 255), true);
}

// Filled once by ShowPictureInspector; per_page stays at least 1, so the page arithmetic never
// divides by zero.
struct Layout {
    int line_height = 10;
    int per_page = 1;
    int last_page = 0;
    int count = 0;
};

void DrawPage(DebugViewScreen& screen, std::vector<Picture*>& shown, const Layout& layout,
              int page) {
    kit::Graphics& gfx = kit::Gfx();
    const int h = layout.line_height;
    const int limit = gfx.ScreenHeight() - kBottomMargin;
    screen.BeginPage();
    const int panel_right = ListBarLeft();
    const int lines_right = std::min(ScreenMapLeft(), panel_right);
    screen.Text(0, 0,
                FitText(LookupMessageText("■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / "
                                          "キャンセル･Ctrlで抜ける）"),
                        panel_right),
                kViewHeader);
    int y = 2 * h;
    const int first = page * layout.per_page;
    int index = first;
    // The loop stops at the list's end, at the page's end, or when the next entry would start at
    // or below the bottom margin.
    for (; index < layout.count && index < first + layout.per_page && y < limit; ++index) {
        Picture& p = *shown[size_t(index)];
        const InspectorLines lines = PictureInspectorLines(p);
        screen.Text(0, y, FitText(lines.first, lines_right), kViewWhite);
        screen.Text(0, y + h, FitText(lines.second, lines_right), kViewGrey);
        screen.Text(0, y + 2 * h, FitText(lines.third, lines_right), kViewGrey);
        const int separator_y = y + 3 * h + 4;
        gfx.DrawLine(0, separator_y, std::min(gfx.ScreenWidth() - 30, 770), separator_y,
                     kit::MakeColour(127, 127, 255));
        DrawScreenMap(p, y);
        // Each entry takes four line heights: three text lines and the gap holding the separator.
        y += 4 * h;
    }
    // The footer shows the number of the page's last entry and the total, e.g. count 10, per_page
    // 4, page 2 shows 10 / 10.
    screen.Text(0, y,
                FitText(FormatMessageText(
                            LookupMessageText("■■■■  %d / %d ■■■■"),
                            {std::min(layout.count, (page + 1) * layout.per_page), layout.count}),
                        panel_right),
                kViewHeader);
    // index is one past the last entry actually drawn, so the thumb covers what fit on the screen.
    DrawListBar(first, index, layout.count);
}

}  // namespace

// In corner mode the first line lists the four corners from properties 13..20. Otherwise it shows
// position properties 0 and 1, the anchor, and the size taken from the placed extent.
InspectorLines PictureInspectorLines(Picture& p) {
    InspectorLines lines;
    if (p.CornerMode) {
        lines.first = FormatMessageText(
            LookupMessageText("■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s"),
            {p.Number, GetPictureProperty(p, 13), GetPictureProperty(p, 14),
             GetPictureProperty(p, 15), GetPictureProperty(p, 16), GetPictureProperty(p, 17),
             GetPictureProperty(p, 18), GetPictureProperty(p, 19), GetPictureProperty(p, 20),
             LookupMessageText("自由変形:"), p.FileName});
    } else {
        const PictureGeometry placed = PlacePicture(p);
        const std::string anchor = p.Origin >= 0 && p.Origin < int(kAnchorNames.size())
                                       ? LookupMessageText(kAnchorNames[size_t(p.Origin)])
                                       : std::string();
        lines.first =
            FormatMessageText(LookupMessageText("■ID: %d / X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s"),
                              {p.Number, GetPictureProperty(p, 0), GetPictureProperty(p, 1), anchor,
                               static_cast<int32_t>(placed.screen_right - placed.screen_left),
                               static_cast<int32_t>(placed.screen_bottom - placed.screen_top),
                               KindLabel(p), Source(p)});
    }
    // The delay is the first value of the first queued argument list, or 0 when there is none.
    const int32_t delay =
        p.QueuedArgs.empty() || p.QueuedArgs.front().empty() ? 0 : p.QueuedArgs.front().front();
    lines.second = FormatMessageText(
        LookupMessageText(
            "　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)"),
        {GetPictureProperty(p, 5), GetPictureProperty(p, 6), GetPictureProperty(p, 11),
         GetPictureProperty(p, 12), std::max(p.FramesLeft, 0), delay});
    // The third line shows who last showed and who last moved the picture, each built by
    // OriginName.
    lines.third = FormatMessageText(
        LookupMessageText("　最後に[表示]したEv 【%s】 /  最後に[移動]したEv 【%s】"),
        {OriginName(p.ShownMapId, p.ShownMapEventId, p.ShownCommonEventId, p.ShownLine, false),
         OriginName(p.MovedMapId, p.MovedMapEventId, p.MovedCommonEventId, p.MovedLine, true)});
    return lines;
}

void ShowPictureInspector() {
    // The record is part of the game state and carries the page between openings.
    PictureInspectorRecord& record = Game().Part<PictureInspectorRecord>();
    const InputState& in = Input();
    // The pointer's pictures only, as the moment of the key sees them.
    const bool pointed_only = in.ShiftHeld != 0 || in.MouseHeld[2] != 0;
    std::vector<Picture*> shown;
    for (Picture& p : LivePictures().Pictures) {
        if (!pointed_only || GetPictureProperty(p, 8) == 1) shown.push_back(&p);
    }
    Layout layout;
    layout.line_height = LineHeight();
    // Example: screen height 480 with 10-pixel lines gives (480 - 28) / 40 = 11 entries per page.
    layout.per_page =
        std::max(1, (Game().globals.ScreenHeight - kBottomMargin) / (4 * layout.line_height));
    layout.count = static_cast<int>(shown.size());
    // With count 0, (0 - 1) / per_page truncates to 0; with 23 entries and 11 per page, last_page
    // is 2.
    layout.last_page = std::max(0, (layout.count - 1) / layout.per_page);
    // The stored page is clamped because the list may have shrunk since it was saved.
    int page = std::clamp(record.Page, 0, layout.last_page);

    DebugViewScreen screen;
    int down_held = 0, up_held = 0;
    for (;;) {
        DrawPage(screen, shown, layout, page);
        screen.Show();
        for (;;) {
            // Poll returning false means the main window was closed; the page is kept.
            if (!screen.Poll()) {
                record.Page = page;
                return;
            }
            const InputState& now = Input();
            // A Ctrl press, the cancel button or mouse button 1 leaves at once, keeping the page.
            if (now.CtrlPressed != 0 || now.Buttons[kButtonCancel] != 0 || now.MouseHeld[1] != 0) {
                record.Page = page;
                return;
            }
            const bool forward_held = now.DirectionHeld[kDirDown] != 0 ||
                                      now.Buttons[kButtonDecide] != 0 || now.MouseHeld[0] != 0;
            // Each counter counts consecutive polls held and drops to 0 on release; down also
            // counts a held decide button or left click.
            down_held = forward_held ? down_held + 1 : 0;
            up_held = now.DirectionHeld[kDirUp] != 0 ? up_held + 1 : 0;
            const bool confirm = now.ButtonsPressed[kButtonDecide] != 0 ||
                                 now.MousePressed[0] != 0 ||
                                 ((now.Buttons[kButtonDecide] != 0 || now.MouseHeld[0] != 0) &&
                                  down_held > kHeldPollsToRepeat);
            const bool forward = now.DirectionPressed[kDirDown] != 0 || now.Wheel <= -1 ||
                                 confirm || down_held > kHeldPollsToRepeat;
            const bool back =
                now.DirectionPressed[kDirUp] != 0 || now.Wheel >= 1 || up_held > kHeldPollsToRepeat;
            // Confirming on the last page closes the view; on a single page, any decide or left
            // click closes it.
            if (page >= layout.last_page && confirm) {
                // Leaving from the last page: the next opening starts at the first.
                record.Page = 0;
                return;
            }
            // Forward is tested before back, so when both hold, the page goes forward; break
            // redraws the page.
            if (forward && page < layout.last_page) {
                ++page;
                break;
            }
            if (back && page > 0) {
                --page;
                break;
            }
        }
    }
}
