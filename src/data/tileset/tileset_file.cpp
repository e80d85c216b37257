#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/errors/message_box.h"
#include "core/errors/unread_data_file.h"
#include "core/stream/data_stream.h"
#include "data/events/event_data_file.h"
#include "data/tileset/tileset.h"
#include "messages/message_dictionary.h"

namespace {

constexpr uint8_t kFirstVersionByte = 0xCF;  // format 1; 0xD0 to 0xD2 are formats 2 to 4
constexpr uint8_t kTrailer = 0xCF;

// The smallest record: name and eight image names, empty; check byte; two empty lists (45 bytes,
// the smallest of every format).
constexpr size_t kSmallestRecordBytes = 9 * 4 + 1 + 4 + 4;

int32_t ReadCount(DataStream& stream, size_t smallest_item) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DataStreamError("negative tile-set count");
    stream.RequireItems(count, smallest_item);
    return count;
}

// Inserts `count` zeros at `index`; a list shorter than the index is first filled up to it.
template <typename T>
void InsertZeros(std::vector<T>& list, size_t index, size_t count) {
    if (list.size() < index) list.resize(index, T(0));
    list.insert(list.begin() + index, count, T(0));
}

}  // namespace

void ReadTileset(DataStream& stream, Tileset& tileset, int format) {
    tileset.Name = stream.ReadText();
    const int stored_names = format >= 4 ? 32 : format == 3 ? 16 : 8;
    std::array<std::string, kTilesetImageCount> converted;
    std::array<std::string_view, kTilesetImageCount> names;
    for (int i = 0; i < stored_names; ++i)
        names[size_t(i)] = stream.ReadTextView(converted[size_t(i)]);
    tileset.ImageNames.Assign(names);
    if (stream.ReadByte() != 255) {
        ShowMessageBox("",
                       LookupMessageText("タイルセットのロードに失敗しました、ファイル破損の可能"
                                         "性があります"),
                       MessageBoxButtons::Ok);
    }
    const int32_t tag_count = ReadCount(stream, 1);
    tileset.Tags.resize(size_t(tag_count));
    for (auto& tag : tileset.Tags) tag = stream.ReadByte();
    const int32_t flag_count = ReadCount(stream, format == 1 ? 1 : 4);
    tileset.Flags.resize(size_t(flag_count));
    for (auto& flag : tileset.Flags) flag = format == 1 ? stream.ReadByte() : stream.ReadInt32();
    // Formats 1 and 2 had 7 autotile slots and format 3 had 15: the inserted entries move the
    // base tiles to index 32.
    if (format < 3) {
        InsertZeros(tileset.Tags, 8, 8);
        InsertZeros(tileset.Flags, 8, 8);
        for (auto& flag : tileset.Flags) {
            if (flag & (0x10 | 0x100)) flag |= 0x200;
        }
    }
    if (format < 4) {
        InsertZeros(tileset.Tags, 16, 16);
        InsertZeros(tileset.Flags, 16, 16);
    }
}

DataLoadStatus LoadTilesets(TilesetList& list, std::string_view data_folder) {
    const std::string path = std::string(data_folder) + "BasicData/TileSetData.dat";
    auto file = ReadEventDataFileStart(path);
    if (!file) {
        ReportUnreadDataFile("%s がないか読めません: タイルセットを読み込みませんでした", path);
        return DataLoadStatus::Failed;
    }
    const auto report_failure = [] {
        ShowMessageBox(LookupMessageText("ファイル読み込みエラー"),
                       LookupMessageText("タイルセットデータの読み込みに失敗しました"),
                       MessageBoxButtons::OkCancel);
        return DataLoadStatus::Failed;
    };
    // A second run over the whole file starts from the list as it was.
    const TilesetList before = file->Whole() ? TilesetList{} : list;
    bool again = false;
    return ParseDataFile(*file, [&] {
        if (std::exchange(again, true)) list = before;
        auto opened = OpenDataFileBody(file->bytes, kTilesetFileLayout);
        if (!opened) return report_failure();
        DataStream stream = file->Stream();
        stream.position = opened->body_start;
        stream.text_is_utf8 = opened->utf8;
        try {
            const uint8_t version = stream.ReadByte();
            if (version < kFirstVersionByte || version > kFirstVersionByte + 3) {
                ReportUnreadDataFile(
                    "%s はこのプレイヤーが読めない形式のタイルセットです: "
                    "タイルセットを読み込みませんでした",
                    path);
                return DataLoadStatus::Failed;
            }
            const int format = version - kFirstVersionByte + 1;
            list.TilesetFormatVersion = format;
            // The only bound on the count is the bytes left: a negative count, or one past what
            // records of the smallest form could fill, is refused before the records' bytes are
            // looked at, so a file far larger than its first piece is refused from it.
            const int32_t count = stream.ReadInt32();
            stream.RequireItems(count, kSmallestRecordBytes);
            // Grown one record at a time, so a damaged count decides no allocation by itself.
            if (list.Tilesets.size() > size_t(count)) list.Tilesets.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i) {
                if (list.Tilesets.size() <= size_t(i)) list.Tilesets.emplace_back();
                ReadTileset(stream, list.Tilesets[size_t(i)], format);
            }
            if (stream.ReadByte() != kTrailer) return report_failure();
        } catch (const DataStreamError&) {
            return report_failure();
        }
        if (!VerifyDataFileBody(stream.Bytes(), kTilesetFileLayout, *opened, stream.position,
                                path)) {
            return DataLoadStatus::Fatal;
        }
        return DataLoadStatus::Ok;
    });
}
