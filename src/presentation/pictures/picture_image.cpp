#include "presentation/pictures/picture_image.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <unordered_map>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/module_failure_text.h"
#include "core/errors/processing_location.h"
#include "core/errors/unreadable_image.h"
#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/movie/movie_module.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture_movie.h"

namespace {

std::string Msg(std::string_view japanese) {
    return LookupMessageText(japanese);
}

const char kReadError[] = "【ピクチャ表示】ファイル読み込みエラー";

std::string UpperTail(const std::string& text, size_t count) {
    std::string tail = text.size() >= count ? text.substr(text.size() - count) : text;
    for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
    return tail;
}

// Why a movie file did not open: the movie module missing (the library it needs, with the package
// that holds it) or a file that is no movie the module can play.
std::string UnopenedMovieReason() {
    if (kit::TheMovieModule() != nullptr)
        return Msg("動画ファイルが壊れているか、動画モジュールがその映像を読めません");
    const kit::ModuleName movie = kit::ModuleName::kMovie;
    return WithoutModuleText(movie, ShortModuleFailureText(movie, kit::TheMovieModuleFailure()));
}

// The kept capture of a screenshot name; -1 for another name beginning with "<".
int32_t CaptureOf(const std::string& name) {
    const SystemState& s = Game().state;
    if (name == "<SCREENSHOT>") return s.ScreenshotImage;
    if (name == "<MAP_SCREENSHOT>") return s.MapScreenshotImage;
    return -1;
}

// Opens and decodes the file (or starts the movie) of `path`; -1 after the error screen.
int32_t MakeImage(const std::string& name, const std::string& path, bool* movie) {
    *movie = IsMovieFile(path);
    if (name.empty()) return -1;
    if (!kit::FileExists(path)) {
        ShowErrorScreen(true, Msg(kReadError),
                        FormatMessageText(Msg("%s が見つかりません"), {path}),
                        FormatProcessingLocation());
        return -1;
    }
    int32_t image = -1;
    std::optional<std::string> bytes;
    if (*movie) {
        image = OpenMoviePicture(path);
    } else if ((bytes = kit::ReadWholeFile(path))) {
        image = kit::Gfx().LoadImageFromMemory(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    }
    if (image < 0) {
        if (*movie)
            ReportUnshowableFile(path, UnopenedMovieReason());
        else if (bytes)
            ReportUnreadableImage(
                path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()),
                                               bytes->size()));
        ShowErrorScreen(
            true, Msg(kReadError),
            FormatMessageText(
                Msg("%s "
                    "を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"),
                {path}),
            FormatProcessingLocation());
        return -1;
    }
    return image;
}

// Divisions larger than the image are reported and replaced by 1 x 1.
void CheckDivisions(int32_t& across, int32_t& down, int width, int height) {
    if (across <= width && down <= height) return;
    ShowErrorScreen(
        true,
        FormatMessageText(
            Msg("分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"),
            {across, down, int32_t(width), int32_t(height)}),
        FormatProcessingLocation(), "");
    across = down = 1;
}

// Cut for the picture itself: the cells are kept as its own.
std::vector<int32_t> CutOwnCells(int32_t image, int32_t across, int32_t down, int32_t cell_w,
                                 int32_t cell_h) {
    std::vector<int32_t> cells;
    for (int32_t row = 0; row < down; ++row)
        for (int32_t column = 0; column < across; ++column) {
            cells.push_back(
                kit::Gfx().DeriveImage(image, column * cell_w, row * cell_h, cell_w, cell_h));
            KeepPictureImage(cells.back());
        }
    return cells;
}

struct PictureOwnedImages {
    std::unordered_map<int32_t, kit::OwnedImage> Images;
};

PictureOwnedImages& OwnedImages() {
    return Game().Part<PictureOwnedImages>();
}

}  // namespace

bool IsMovieFile(const std::string& path) {
    const std::string tail = UpperTail(path, 4);
    return tail == ".AVI" || tail == ".MP4" || tail == ".MPG" || tail == ".OGV";
}

bool LoadPictureImage(Picture& p, int32_t across, int32_t down, const std::string& name) {
    const std::string path = Game().globals.DataFolderPath + name;
    int32_t entry_index = FindCachedImage(name, across, down);
    int32_t used_across = across, used_down = down;
    if (entry_index < 0) {
        int32_t image = -1;
        int32_t source = -1;
        bool movie = false;
        if (name.starts_with("<")) {
            // A capture belongs to the screen-capture step: the cache keeps a derived view of it
            // so that deleting the entry leaves the capture alone.
            const int32_t capture = CaptureOf(name);
            int w = 0, h = 0;
            if (capture < 0 || !kit::Gfx().GetImageSize(capture, &w, &h)) {
                // No capture to show: treated like a file that cannot be opened.
                ShowErrorScreen(true, Msg(kReadError),
                                FormatMessageText(Msg("%s が見つかりません"), {path}),
                                FormatProcessingLocation());
                return false;
            }
            image = kit::Gfx().DeriveImage(capture, 0, 0, w, h);
            source = capture;
        } else {
            image = MakeImage(name, path, &movie);
        }
        if (image < 0) return false;
        const bool loops = movie && (path.find("_loop.") != std::string::npos ||
                                     path.find("_LOOP.") != std::string::npos);
        if (movie) {
            p.MovieLoop = loops ? 1 : 0;
            p.MovieSeek = 0;
            p.MoviePlaying = 1;
            p.MovieVolume = 100;
            p.MovieSpeed = 100;
            StartMoviePicture(image, Game().state.VolumeCorrections[0]);
        }
        int w = 0, h = 0;
        kit::Gfx().GetImageSize(image, &w, &h);
        CheckDivisions(used_across, used_down, w, h);
        // The entry keeps the requested divisions as its key and is cut as it will be shown
        // (1 x 1 when the divisions do not fit the image).
        entry_index = AddCachedImage(name, across, down, image,
                                     (movie ? kImageIsMovie : 0) | (loops ? kMovieLoops : 0));
        GetImageCache().Entries[size_t(entry_index)].Source = source;
    } else {
        const ImageCacheEntry& entry = GetImageCache().Entries[size_t(entry_index)];
        // An entry cut 1 x 1 because its divisions did not fit the image.
        if (int64_t(entry.Cells.size()) != int64_t(across) * down) used_across = used_down = 1;
    }
    const ImageCacheEntry& entry = GetImageCache().Entries[size_t(entry_index)];
    p.Image = entry.Image.get();
    p.PreviousCells = p.Cells;
    p.Cells = kit::HandlesOf(entry.Cells);
    p.StartCellWidth = p.CellWidth;
    p.StartCellHeight = p.CellHeight;
    p.ImageWidth = entry.Width;
    p.ImageHeight = entry.Height;
    p.CellWidth = entry.CellWidth;
    p.CellHeight = entry.CellHeight;
    p.IsMovie = (entry.Flags & kImageIsMovie) != 0 ? 1 : 0;
    p.MovieLoop = (entry.Flags & kMovieLoops) != 0 ? 1 : 0;
    p.ShapeType = -1;
    p.ShapeFilled = 1;
    p.DivisionsX = used_across;
    p.DivisionsY = used_down;
    return true;
}

void CutPictureCells(Picture& p) {
    if (p.SourceKind < 1) return;
    const SystemState& s = Game().state;
    const int32_t capture = p.SourceKind == 1   ? s.MapScreenshotImage
                            : p.SourceKind == 2 ? s.ScreenshotImage
                                                : -1;
    if (capture < 0) return;
    // Every entry of the name is a view of the same capture: all are renewed, so that no picture
    // that shares one is left with the old capture. The picture takes the one cut as it is.
    std::vector<ImageCacheEntry>& entries = GetImageCache().Entries;
    const ImageCacheEntry* shown = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ImageCacheEntry& entry = entries[i];
        if (entry.Name != p.FileName || !RenewCachedView(int32_t(i), capture)) continue;
        const bool cut_as_shown =
            int64_t(entry.Cells.size()) == int64_t(p.DivisionsX) * p.DivisionsY &&
            entry.CellWidth == entry.Width / std::max(p.DivisionsX, 1) &&
            entry.CellHeight == entry.Height / std::max(p.DivisionsY, 1);
        if (!shown && cut_as_shown) shown = &entry;
    }
    // A picture always keeps its entry in the cache; without one it keeps what it has.
    if (!shown) return;
    p.Image = shown->Image.get();
    p.Cells = kit::HandlesOf(shown->Cells);
}

bool LoadPictureImageUncached(Picture& p, int32_t across, int32_t down, const std::string& name) {
    const std::string path = Game().globals.DataFolderPath + name;
    bool movie = false;
    const int32_t image = name.starts_with("<") ? -1 : MakeImage(name, path, &movie);
    if (image < 0) return false;
    KeepPictureImage(image);
    int w = 0, h = 0;
    kit::Gfx().GetImageSize(image, &w, &h);
    CheckDivisions(across, down, w, h);
    p.Image = image;
    p.PreviousCells = p.Cells;
    p.StartCellWidth = p.CellWidth;
    p.StartCellHeight = p.CellHeight;
    p.ImageWidth = w;
    p.ImageHeight = h;
    p.CellWidth = w / std::max(across, 1);
    p.CellHeight = h / std::max(down, 1);
    p.Cells = CutOwnCells(image, across, down, p.CellWidth, p.CellHeight);
    p.IsMovie = movie ? 1 : 0;
    p.ShapeType = -1;
    p.ShapeFilled = 1;
    p.DivisionsX = across;
    p.DivisionsY = down;
    return true;
}

void KeepPictureImage(int32_t handle) {
    if (handle >= 0) OwnedImages().Images[handle].Reset(handle);
}

void DropPictureImage(int32_t handle) {
    OwnedImages().Images.erase(handle);
}

void DropAllPictureImages() {
    OwnedImages().Images.clear();
}
