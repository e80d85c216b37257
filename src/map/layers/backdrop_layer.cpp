/*
 * Keeps a panorama or fog layer in step with its settings in SystemState and draws it. The
 * accessors return references into the state, chosen by the layer's kind, so the layer holds no
 * copy of its number, speeds or divisor. Each frame, Draw first rebuilds the layer through
 * SetByNumber when the number differs from SettingSeen, and reads the file setting when the reload
 * mark is set. It then draws the image in up to four wrapped pieces. Update advances the offsets
 * in eighth pixels.
 */
#include "map/layers/backdrop_layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/database/database.h"
#include "interpreter/text/message_text.h"
#include "kit/gfx/graphics.h"
#include "map/scene/draw_context.h"
#include "messages/message_dictionary.h"

namespace {

constexpr int32_t kBackdropDbType = 13;

std::string Msg(std::string_view japanese) {
    return LookupMessageText(japanese);
}

// Remainder in 0..m - 1.
int32_t Wrap(int64_t value, int64_t m) {
    if (m <= 0) return 0;
    int64_t r = value % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

}  // namespace

BackdropLayer::BackdropLayer(Kind kind) : kind_(kind) {
    // A fog built afresh follows the map no more (the panorama keeps its divisor).
    if (kind_ == Kind::kFog) Game().state.FogFollowDivisor = 0;
}

// Value 0 of the kind's array is the number, 1 the x speed and 2 the y speed. Writes through these
// references go straight into the saved state.
int32_t& BackdropLayer::Number() const {
    SystemState& s = Game().state;
    return kind_ == Kind::kPanorama ? s.PanoramaValues[0] : s.FogValues[0];
}
int32_t& BackdropLayer::SpeedX() const {
    SystemState& s = Game().state;
    return kind_ == Kind::kPanorama ? s.PanoramaValues[1] : s.FogValues[1];
}
int32_t& BackdropLayer::SpeedY() const {
    SystemState& s = Game().state;
    return kind_ == Kind::kPanorama ? s.PanoramaValues[2] : s.FogValues[2];
}
int32_t& BackdropLayer::FollowDivisor() const {
    SystemState& s = Game().state;
    return kind_ == Kind::kPanorama ? s.PanoramaFollowDivisor : s.FogFollowDivisor;
}
uint8_t& BackdropLayer::ReloadRequest() const {
    SystemControl& c = Game().control;
    return kind_ == Kind::kPanorama ? c.PanoramaMark : c.FogMark;
}

bool BackdropLayer::TakeImage(const std::string& file) {
    if (!LoadDividedGraph(1, 1, 0, file)) return false;
    Image = FindGraph(file);
    int width = 0, height = 0;
    kit::Gfx().GetImageSize(GraphHandle(Image, 0), &width, &height);
    ImageWidth = width;
    ImageHeight = height;
    return true;
}

void BackdropLayer::SetByNumber(const SceneMap& map) {
    SystemState& state = Game().state;
    std::string& setting = kind_ == Kind::kPanorama ? state.PanoramaFile : state.FogFile;
    // The reset comes before any load, so a layer with no file, or whose load fails, keeps Image
    // at -1 and draws nothing.
    AccumulatedX = AccumulatedY = OffsetX = OffsetY = 0;
    Image = -1;
    ImageWidth = ImageHeight = 2;
    const int32_t number = Number();
    std::string file;
    if (number == -1) {
        setting.clear();
    } else if (number == -2) {
        file = DecodeMessageText(setting);
    } else if (number >= 0 && number < DbDataCount(SystemDB(), kBackdropDbType)) {
        Database& db = SystemDB();
        file = DbGetString(db, kBackdropDbType, number, 0);
        SpeedX() = DbGetInt(db, kBackdropDbType, number, 1);
        SpeedY() = DbGetInt(db, kBackdropDbType, number, 2);
        if (DbItemCount(db, kBackdropDbType) >= 4)
            FollowDivisor() = DbGetInt(db, kBackdropDbType, number, 3);
    }
    bool failed = false;
    if (!file.empty()) {
        if (TakeImage(file)) {
            setting = file;
        } else {
            ShowErrorScreen(
                true,
                FormatMessageText(kind_ == Kind::kPanorama
                                      ? Msg("遠景画像%d番に変更されましたが、画像がありません！")
                                      : Msg("フォグ画像%d番に変更されましたが、画像がありません！"),
                                  {number}),
                file, "");
            setting.clear();
            failed = true;
        }
    }
    // The number is recorded even after a failure, so Draw does not retry the missing image every
    // frame. Update is skipped when there is no image.
    SettingSeen = number;
    if (!failed) Update(map);
}

void BackdropLayer::LoadFromFileSetting(const SceneMap& map) {
    ReloadRequest() = 0;
    SystemState& state = Game().state;
    std::string& setting = kind_ == Kind::kPanorama ? state.PanoramaFile : state.FogFile;
    std::string text = setting;
    std::string file;
    // A multi-line setting carries speeds and a divisor. Only its first line is written back as
    // the setting, so a later load reads just the file name. Only the panorama strips carriage
    // returns. "sky\n4\n-2\n3" gives x speed 4, y speed -2 and divisor 3, while "sky\n4" sets only
    // the x speed.
    if (text.find('\n') != std::string::npos) {
        if (kind_ == Kind::kPanorama) std::erase(text, '\r');
        size_t end1 = text.find('\n');
        file = DecodeMessageText(text.substr(0, end1));
        setting = file;
        std::string rest = text.substr(end1 + 1);
        auto take_line = [&rest](bool* had_more) {
            size_t at = rest.find('\n');
            *had_more = at != std::string::npos;
            std::string line = *had_more ? rest.substr(0, at) : rest;
            rest = *had_more ? rest.substr(at + 1) : std::string();
            return std::atoi(line.c_str());
        };
        bool more = false;
        SpeedX() = take_line(&more);
        if (more) {
            SpeedY() = take_line(&more);
            if (more) FollowDivisor() = std::clamp(std::atoi(rest.c_str()), -999, 999);
        }
    } else {
        file = DecodeMessageText(text);
    }
    // SettingSeen is left as it was, so the next Draw sees number -1 differ from it and clears the
    // setting through SetByNumber.
    if (file.empty()) {
        Number() = -1;
        return;
    }
    Image = -1;
    if (!TakeImage(file)) {
        ShowErrorScreen(true,
                        kind_ == Kind::kPanorama
                            ? Msg("遠景画像が変更されましたが、以下の画像はありません！")
                            : Msg("フォグ画像が変更されましたが、以下の画像はありません！"),
                        file, "");
        return;
    }
    const MapDrawSettings s = CurrentDrawSettings();
    if (ImageWidth < s.ViewWidth || ImageHeight < s.ViewHeight)
        ShowErrorScreen(
            true,
            FormatMessageText(kind_ == Kind::kPanorama
                                  ? Msg("変更された遠景画像が、１画面以上のサイズになっていません！"
                                        " > 横%d 縦%d (必須 %dx%d以上)")
                                  : Msg("変更されたフォグ画像が、１画面以上のサイズになっていません"
                                        "！ > 横%d 縦%d (必須 %dx%d以上)"),
                              {ImageWidth, ImageHeight, s.ViewWidth, s.ViewHeight}),
            file,
            Msg("このままでは正常に表示されません、画像のサイズを１画面分に増やしてください"));
    AccumulatedX = AccumulatedY = OffsetX = OffsetY = 0;
    // Number and SettingSeen both become -2, so Draw does not rebuild the layer from the database
    // over the file just loaded.
    Number() = -2;
    SettingSeen = -2;
    (void)map;
}

void BackdropLayer::Update(const SceneMap& map) {
    if (Number() == -1 || Image == -1) return;
    // A tick count below 1 counts as 1. The panorama's speed is multiplied by the ticks and the
    // fog's divided by them: at 2 ticks, a speed of 3 steps 6 for the panorama and 1 for the fog.
    const int32_t ticks = std::max(1, Game().globals.TicksPerFrame);
    const int64_t w8 = int64_t{ImageWidth} * 8, h8 = int64_t{ImageHeight} * 8;
    if (w8 <= 0 || h8 <= 0) return;
    const int32_t step_x = kind_ == Kind::kPanorama ? SpeedX() * ticks : SpeedX() / ticks;
    const int32_t step_y = kind_ == Kind::kPanorama ? SpeedY() * ticks : SpeedY() / ticks;
    // Take a 640-pixel image (w8 = 5120), speed 3, and no follow or shake. AccumulatedX goes from
    // 0 to 5123, and OffsetX becomes 10243 % 5120 = 3. Because x > 0, 2 × 5120 is taken off,
    // leaving -5117. The next frame gives x = 6 and OffsetX 6, and the accumulator ends at -5114,
    // so the offset advances by the speed while the accumulator stays below zero.
    AccumulatedX = static_cast<int32_t>(AccumulatedX + step_x + w8);
    AccumulatedY = static_cast<int32_t>(AccumulatedY + step_y + h8);
    const int32_t d = FollowDivisor();
    // Moves the layer against the map's scroll: scroll 100 with divisor 2 gives -100 eighth
    // pixels. A divisor of 0 turns following off.
    const int64_t follow_x = d != 0 ? (-int64_t{map.ScrollX} * 2) / d : 0;
    const int64_t follow_y = d != 0 ? (-int64_t{map.ScrollY} * 2) / d : 0;
    const int64_t x = AccumulatedX + follow_x + map.ShakePixelsX;
    const int64_t y = AccumulatedY + follow_y + map.ShakePixelsY;
    OffsetX = static_cast<int32_t>((x + w8) % w8);
    OffsetY = static_cast<int32_t>((y + h8) % h8);
    if (x > 0) AccumulatedX = static_cast<int32_t>(AccumulatedX - (x + w8) / w8 * w8);
    if (y > 0) AccumulatedY = static_cast<int32_t>(AccumulatedY - (y + h8) / h8 * h8);
}

void BackdropLayer::Draw(const SceneMap& map) {
    if (Number() != SettingSeen) SetByNumber(map);
    if (ReloadRequest() != 0) LoadFromFileSetting(map);
    if (Number() == -1 || Image == -1) return;
    const int32_t handle = GraphHandle(Image, 0);
    if (handle == -1) return;
    const MapDrawSettings s = CurrentDrawSettings();
    kit::Graphics& gfx = kit::Gfx();
    const bool fog = kind_ == Kind::kFog;
    // The panorama is drawn opaque, or alpha-blended at 254 in software mode. The fog takes its
    // blend mode from value 3 and its opacity from value 4, clamped to 0..255 minus the
    // software-mode value.
    if (!fog) {
        if (s.SoftwareMode != 0)
            gfx.SetBlendMode(kit::BlendMode::kAlpha, 254);
        else
            gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    } else {
        const int32_t type = Game().state.FogValues[3];
        const int32_t opacity = std::clamp(Game().state.FogValues[4], 0, 255 - s.SoftwareMode);
        const kit::BlendMode mode = type <= 0   ? kit::BlendMode::kAlpha
                                    : type == 1 ? kit::BlendMode::kAdd
                                    : type == 2 ? kit::BlendMode::kSubtract
                                                : kit::BlendMode::kMultiplyAlpha;
        gfx.SetBlendMode(mode, opacity);
    }
    const bool transparent = fog;
    const int32_t W = ImageWidth, H = ImageHeight;
    // Offsets outside the image (a negative remainder) are brought back into it.
    int32_t px = Wrap(OffsetX / 8, W), py = Wrap(OffsetY / 8, H);
    const int32_t zs = map.ZoomPercent * s.WindowScale;
    // At a combined scale of 100 (zoom percent times window scale, e.g. zoom 100 at scale 1), the
    // image is drawn unscaled. The main piece is always drawn, and each wrapped strip only when
    // its width or height is above zero.
    if (zs == 100) {
        gfx.DrawImagePart(px, py, 0, 0, W - px, H - py, handle, transparent);
        if (px > 0 && py > 0) gfx.DrawImagePart(0, 0, W - px, H - py, px, py, handle, transparent);
        if (px > 0) gfx.DrawImagePart(0, py, W - px, 0, px, H - py, handle, transparent);
        if (py > 0) gfx.DrawImagePart(px, 0, 0, H - py, W - px, py, handle, transparent);
        return;
    }
    // When scaled, an offset whose fraction is at least half a pixel is rounded up and written
    // back to the field: 13 becomes 16, 11 stays 11.
    if (OffsetX % 8 >= 4) OffsetX += 8 - OffsetX % 8;
    if (OffsetY % 8 >= 4) OffsetY += 8 - OffsetY % 8;
    px = Wrap(OffsetX / 8, W);
    py = Wrap(OffsetY / 8, H);
    const int64_t sc = s.WindowScale, z = map.ZoomPercent;
    // Maps an image coordinate to the screen: scaled by the window scale, then pushed away from
    // the zoom centre by (zoom - 100)%. With scale 1, zoom 200 and ZoomX 320, X 640 maps to 640 +
    // 320 = 960. The px edge takes its first term from the offset in eighth pixels.
    auto zx = [&](int64_t X, bool first_term_from_offset) {
        const int64_t first =
            first_term_from_offset ? int64_t{Wrap(OffsetX, int64_t{W} * 8)} * sc / 8 : X * sc;
        return static_cast<int>(first + ((X - map.ZoomX) * (z - 100) * sc) / 100);
    };
    auto zy = [&](int64_t Y, bool first_term_from_offset) {
        const int64_t first =
            first_term_from_offset ? int64_t{Wrap(OffsetY, int64_t{H} * 8)} * sc / 8 : Y * sc;
        return static_cast<int>(first + ((Y - map.ZoomY) * (z - 100) * sc) / 100);
    };
    const int x_px = zx(px, true), y_py = zy(py, true);
    const int x_0 = zx(0, false), y_0 = zy(0, false), x_w = zx(W, false), y_h = zy(H, false);
    gfx.DrawImagePartStretched(x_px, y_py, x_w, y_h, 0, 0, W - px, H - py, handle, transparent);
    if (px > 0 && py > 0)
        gfx.DrawImagePartStretched(x_0, y_0, x_px, y_py, W - px, H - py, px, py, handle,
                                   transparent);
    if (px > 0)
        gfx.DrawImagePartStretched(x_0, y_py, x_px, y_h, W - px, 0, px, H - py, handle,
                                   transparent);
    if (py > 0)
        gfx.DrawImagePartStretched(x_px, y_0, x_w, y_py, 0, H - py, W - px, py, handle,
                                   transparent);
}

// A number other than -2 only replaces the number, and the layer rebuilds at its next Draw if it
// differs from SettingSeen. With -2, the number becomes -1 for an empty file. The reload mark is
// set only when a reload is asked for and the file is non-empty.
void SetPanoramaSetting(int32_t number, const std::string& file, int32_t speed_x, int32_t speed_y,
                        int32_t divisor, bool reload) {
    GameState& game = Game();
    SystemState& state = game.state;
    if (number != -2) {
        state.PanoramaValues[0] = number;
        return;
    }
    state.PanoramaFile = file;
    state.PanoramaValues = {file.empty() ? -1 : -2, speed_x, speed_y};
    state.PanoramaFollowDivisor = divisor;
    game.control.PanoramaMark = reload && !file.empty() ? 1 : 0;
}
