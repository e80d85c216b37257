#include "data/database/database_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "core/datafile/file_bytes.h"
#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"
#include "data/database/db_row_cells.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"

namespace {

constexpr size_t kItemSettingByteCount = 100;

bool ValidVersion(uint8_t value) {
    return value >= 0xC0 && value <= 0xC2;
}

// Scratch for reading lists of texts from a DataStream, kept from list to list so that a read
// allocates only the lists' blocks. UTF-8 texts are gathered as views of the bytes the stream
// reads and copied once, into the block; texts converted from the game's code page are collected
// in the builder first.
struct TextScratch {
    std::vector<std::string_view> views{};
    TextListBuilder builder{};
    std::string converted{};

    // Reads `count` texts (a count already checked against the bytes left) and packs them: in
    // `cells` when given, else in a block of the list's own.
    void Read(DataStream& stream, TextList& texts, int32_t count, DbRowCells* cells) {
        if (stream.text_is_utf8) {
            views.resize(static_cast<size_t>(count));
            stream.ReadStoredTextViews(views);
            if (cells == nullptr) {
                texts.Assign(views);
            } else {
                cells->PackTexts(views, texts);
            }
            return;
        }
        for (int32_t i = 0; i < count; ++i) builder.Add(stream.ReadTextView(converted));
        if (cells == nullptr) {
            builder.FinishInto(texts);
        } else {
            cells->PackTexts(builder, texts);
        }
    }
    // The same into a block that copies of `texts` share (see TextList::AssignShared).
    void ReadShared(DataStream& stream, TextList& texts, int32_t count) {
        if (stream.text_is_utf8) {
            views.resize(static_cast<size_t>(count));
            stream.ReadStoredTextViews(views);
            texts.AssignShared(views);
            return;
        }
        for (int32_t i = 0; i < count; ++i) builder.Add(stream.ReadTextView(converted));
        builder.FinishShared(texts);
    }
};

// Rows whose texts are all empty view one block of the type: a block of empty texts is the same
// for every list of that many, so a write over it in place (which takes a block of the same size)
// writes the same bytes. Up to this many texts, as a block of longer texts of the same size would
// need more characters than narrow end offsets allow.
constexpr size_t kMostSharedEmptyTexts = 32767;

// The bytes of the even piece for a row's block of texts.
size_t EvenBytes(size_t bytes) {
    return bytes + (bytes & 1);
}

// Reads the UTF-8 rows of a type that are packed afresh (see DbRowCells::Fresh), from the first.
// A first look at the rows' lengths finds how many fit whole and the most bytes their cells can
// take, which are then taken in one piece: the integers of all rows back to back, then each row's
// block of texts at the next even address, written straight from the bytes. Stops before the
// first row that does not fit, with the stream at its start, and returns its number: the checked
// reader then reads that row and fails on it as it would have.
size_t ReadUtf8RowsAfresh(DataStream& stream, std::vector<DbRow>& rows, size_t row_count,
                          size_t int_count, size_t text_count, DbRowCells& cells,
                          std::vector<std::string_view>& views) {
    const std::span<const uint8_t> bytes = stream.Bytes();
    const uint8_t* const data = bytes.data();
    const size_t size = bytes.size();
    const size_t first_row = std::min(stream.position, size);
    const size_t least_row_bytes = (int_count + text_count) * 4;
    const bool may_share_empty = text_count <= kMostSharedEmptyTexts;

    // The rows that fit and the bytes of their blocks of texts, counting every stored text as
    // long as its stored length allows (a NUL inside it only makes it shorter).
    size_t fitting = 0;
    size_t text_bytes = 0;
    bool empty_counted = false;
    for (size_t at = first_row; fitting < row_count; ++fitting) {
        if (size - at < least_row_bytes) break;
        size_t next = at + int_count * 4;
        size_t most_characters = 0;
        size_t text = 0;
        for (; text < text_count; ++text) {
            if (size - next < 4) break;
            const int32_t length = LittleEndianInt32At(data + next);
            if (length < 0 || static_cast<size_t>(length) > size - next - 4) break;
            most_characters += length > 0 ? static_cast<size_t>(length) - 1 : 0;
            next += 4 + static_cast<size_t>(length);
        }
        if (text < text_count) break;
        if (text_count != 0 && (most_characters != 0 || !may_share_empty || !empty_counted)) {
            text_bytes += EvenBytes(TextList::PackedBytes(text_count, most_characters));
            empty_counted = empty_counted || (most_characters == 0 && may_share_empty);
        }
        at = next;
    }
    if (fitting == 0) return 0;

    const size_t int_stride = int_count == 0 ? 0 : ThinList<int32_t>::PlacedBytes(int_count);
    unsigned char* const int_run = cells.TakeRun(fitting * int_stride + text_bytes);
    unsigned char* next_texts = int_run + fitting * int_stride;
    unsigned char* empty_texts = nullptr;
    views.resize(text_count);
    size_t at = first_row;
    int32_t last_length = 4;
    for (size_t row = 0; row < fitting; ++row) {
        ThinList<int32_t> ints;
        if (int_count != 0) {
            ints = ThinList<int32_t>::PlacedAt(int_run + row * int_stride, int_count);
            int32_t* values = ints.data();
            for (size_t i = 0; i < int_count; ++i) {
                values[i] = LittleEndianInt32At(data + at + i * 4);
            }
            at += int_count * 4;
        }
        size_t characters = 0;
        for (size_t text = 0; text < text_count; ++text) {
            const int32_t length = LittleEndianInt32At(data + at);
            const char* const chars = reinterpret_cast<const char*>(data + at + 4);
            // The stored length counts the closing NUL; the text ends at the first NUL inside it.
            const size_t text_size =
                length > 0 ? strnlen(chars, static_cast<size_t>(length) - 1) : 0;
            views[text] = std::string_view(chars, text_size);
            characters += text_size;
            last_length = length;
            at += 4 + static_cast<size_t>(length);
        }
        TextList texts;
        if (text_count != 0) {
            const size_t block_bytes = TextList::PackedBytes(text_count, characters);
            unsigned char* block;
            if (characters == 0 && may_share_empty && empty_texts != nullptr) {
                block = empty_texts;
            } else {
                block = next_texts;
                next_texts += EvenBytes(block_bytes);
                if (characters == 0 && may_share_empty) empty_texts = block;
            }
            texts = TextList::PackedAt(block, views, characters);
        }
        if (row < rows.size()) {
            rows[row].Ints = std::move(ints);
            rows[row].Strings = std::move(texts);
        } else {
            rows.push_back(DbRow{std::move(ints), std::move(texts)});
        }
    }
    stream.position = at;
    stream.last_size = text_count != 0 ? last_length : 4;
    return fitting;
}

// Reads items from a DataStream; the stream throws at its end.
struct DataSource {
    DataStream& stream;
    TextScratch row_texts{};
    // Reads rows packed afresh from the first as far as they fit; returns how many.
    size_t RowsAfresh(std::vector<DbRow>& rows, size_t row_count, size_t int_count,
                      size_t text_count, DbRowCells& cells) {
        if (!stream.text_is_utf8) return 0;
        return ReadUtf8RowsAfresh(stream, rows, row_count, int_count, text_count, cells,
                                  row_texts.views);
    }
    bool Int32(int32_t& value) {
        value = stream.ReadInt32();
        return true;
    }
    bool Int32Run(std::span<int32_t> values) {
        stream.ReadInt32Run(values);
        return true;
    }
    // Reads `count` texts into `texts`, replacing those it held: packed in `cells` when given,
    // else in a block of the list's own.
    bool Texts(TextList& texts, int32_t count, DbRowCells* cells) {
        row_texts.Read(stream, texts, count, cells);
        return true;
    }
    // Refuses a count that the remaining bytes cannot hold, before anything is allocated.
    bool Count(int32_t count, size_t item_size) {
        if (count < 0) throw DataStreamError("negative count");
        stream.RequireItems(count, item_size);
        return true;
    }
    bool Refuse() { throw DataStreamError("more rows than the file allows"); }
};

// Reads items from the bounded save stream.
struct SaveSource {
    SaveStream& stream;
    // A row's texts as views into the body, which stays as it is while the rows are read; texts
    // converted from the game's code page are collected in the builder instead.
    std::vector<std::string_view> row_views{};
    TextListBuilder row_texts{};
    // Holds a text converted from the game's code page while it is added.
    std::string converted{};
    bool Int32(int32_t& value) { return stream.ReadInt32(value); }
    bool Int32Run(std::span<int32_t> values) { return stream.ReadInt32Run(values); }
    bool Texts(TextList& texts, int32_t count, DbRowCells* cells) {
        if (stream.texts_are_utf8) {
            // The row's texts in one step, straight from the body.
            row_views.resize(static_cast<size_t>(count));
            if (!stream.ReadStoredText32Views(row_views)) return false;
            if (cells == nullptr) {
                texts.Assign(row_views);
            } else {
                cells->PackTexts(row_views, texts);
            }
            return true;
        }
        std::string_view view;
        for (int32_t i = 0; i < count; ++i) {
            if (!stream.ReadText32View(view, converted)) return false;
            row_texts.Add(view);
        }
        if (cells == nullptr) {
            row_texts.FinishInto(texts);
        } else {
            cells->PackTexts(row_texts, texts);
        }
        return true;
    }
    bool Count(int32_t count, size_t item_size) {
        const size_t left = stream.end > stream.position ? stream.end - stream.position : 0;
        if (count < 0 || static_cast<uint64_t>(count) * item_size > left) {
            stream.overrun = true;
            return false;
        }
        return true;
    }
    bool Refuse() {
        stream.overrun = true;
        return false;
    }
    size_t RowsAfresh(std::vector<DbRow>&, size_t, size_t, size_t, DbRowCells&) { return 0; }
};

// Rows without cells that one type may hold without as many bytes left in the file: the numbers
// of a variable set, sized by such a type, reach 100,000.
constexpr int32_t kFreeEmptyRowsPerType = 100000;
static_assert(kDbRows.free_records == 10 * uint64_t{kFreeEmptyRowsPerType});

// Reads a row's cells. With `cells`, the row views them there; without, the row keeps them in
// blocks of its own.
template <class Source>
bool ReadRow(Source& source, DbRow& row, int32_t int_count, int32_t text_count,
             DbRowCells* cells = nullptr) {
    if (!source.Count(int_count + text_count, 4)) return false;
    const size_t ints = static_cast<size_t>(int_count);
    if (cells == nullptr) {
        row.Ints.resize(ints);
    } else {
        cells->SizeInts(row.Ints, ints);
    }
    if (!source.Int32Run(std::span<int32_t>(row.Ints.data(), ints))) return false;
    return source.Texts(row.Strings, text_count, cells);
}

template <class Source>
bool ReadTypeData(Source& source, DbTypeData& type_data, DbRowBudget& row_budget) {
    int32_t first = 0;
    if (!source.Int32(first)) return false;
    int32_t item_count = first;
    if (first < 0) {
        type_data.Marker = first;
        if (first <= -2 && !source.Int32(type_data.NamingMode)) return false;
        if (!source.Int32(item_count)) return false;
    }
    if (!source.Count(item_count, 4)) return false;
    type_data.ItemCodes.resize(static_cast<size_t>(item_count));
    for (int32_t& code : type_data.ItemCodes) {
        if (!source.Int32(code)) return false;
    }
    int32_t row_count = 0;
    if (!source.Int32(row_count)) return false;
    const DbCellCounts cells = CountDbCells(type_data.ItemCodes);
    const size_t row_size = static_cast<size_t>(cells.ints + cells.texts) * 4;
    if (!source.Count(row_count, 0)) return false;
    // Rows with cells are bounded by their bytes alone: any count of them the file can hold is
    // valid. Rows without cells take no byte, so only the rows a game reaches bound them.
    // Both are checked before the rows' bytes are looked at: a file far larger than its first
    // piece is refused from it.
    if (row_size == 0) {
        if (!row_budget.Take(row_count)) return source.Refuse();
        if (row_count > kFreeEmptyRowsPerType && !source.Count(row_count, 1)) return false;
    } else if (!source.Count(row_count, row_size)) {
        return false;
    }
    DbRowCells row_cells(type_data);
    const size_t rows = static_cast<size_t>(row_count);
    if (type_data.Rows.size() > rows) type_data.Rows.resize(rows);
    type_data.Rows.reserve(rows);
    size_t read = 0;
    if (row_cells.Fresh()) {
        read = source.RowsAfresh(type_data.Rows, rows, static_cast<size_t>(cells.ints),
                                 static_cast<size_t>(cells.texts), row_cells);
    }
    // Every row read replaces its cells, so new rows start without the one empty text a default
    // row holds: making that block only to drop it would double the allocations of a load.
    while (type_data.Rows.size() < rows) type_data.Rows.push_back(DbRow{{}, TextList()});
    for (size_t row = read; row < rows; ++row) {
        if (!ReadRow(source, type_data.Rows[row], cells.ints, cells.texts, &row_cells)) {
            return false;
        }
    }
    row_cells.Complete();
    return true;
}

// A count of a ".project" record, checked against the bytes left.
int32_t ProjectCount(DataStream& stream, size_t item_size) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DataStreamError("negative count");
    stream.RequireItems(count, item_size);
    return count;
}

// Every entry of a ".project" type record's lists takes at least 4 bytes of the file: an empty
// text, an empty list or a number. An item's name makes four more entries besides (the item's
// settings lists), and an entry of a list may be made before its bytes are read (a text list's
// own texts, read while the lists after it wait): the entries made are taken from the file's
// bytes at 4 each, so that no valid file, whose entries lie apart, is refused, and lists inside
// lists ask for no more than the bytes hold.
constexpr size_t kSmallestEntryBytes = 4;

template <class T>
void GrowToHold(std::vector<T>& list, size_t count, DataStream& stream) {
    if (list.size() >= count) return;
    stream.TakeRecords(int64_t(count - list.size()), kSmallestEntryBytes);
    list.resize(count);
}

void ShowMissingDatabaseFile(const std::string& path) {
    ShowMessageBox(
        LookupMessageText("読み込みエラー"),
        FormatMessageText(LookupMessageText("データベースファイル読み込みに失敗、強制終了"
                                            "します。\n\r\n\r%s\r\nのファイルがあるか確"
                                            "認してください"),
                          {path}),
        MessageBoxButtons::Ok);
}

void ShowDamagedDatabase(std::string_view base_name) {
    ShowMessageBox(
        "MsgBox",
        FormatMessageText(LookupMessageText("データベースファイル\n%sが\n破損しているか、"
                                            "バージョンが古い可能性があります。"),
                          {base_name}),
        MessageBoxButtons::Ok);
}

}  // namespace

bool ReadDbTypeData(DataStream& stream, DbTypeData& type_data, DbRowBudget& rows) {
    DataSource source{stream};
    return ReadTypeData(source, type_data, rows);
}

bool ReadDbTypeData(SaveStream& stream, DbTypeData& type_data, DbRowBudget& rows) {
    SaveSource source{stream};
    return ReadTypeData(source, type_data, rows);
}

bool ReadDbRow(DataStream& stream, DbRow& row, int32_t int_count, int32_t text_count) {
    DataSource source{stream};
    return ReadRow(source, row, int_count, text_count);
}

bool ReadDbRow(SaveStream& stream, DbRow& row, int32_t int_count, int32_t text_count) {
    SaveSource source{stream};
    return ReadRow(source, row, int_count, text_count);
}

namespace {

void ReadDbTypeWith(DataStream& stream, DbType& type, int32_t db_file_version,
                    TextScratch& scratch) {
    type.Name = stream.ReadText();
    const int32_t item_count = ProjectCount(stream, 4);
    stream.TakeRecords(item_count, kSmallestEntryBytes);
    type.ItemNames.resize(static_cast<size_t>(item_count));
    for (std::string& name : type.ItemNames) name = stream.ReadText();
    const int32_t data_count = ProjectCount(stream, 4);
    // Shared with the type's data-name map, which takes the list as it is.
    scratch.ReadShared(stream, type.DataNames, data_count);
    const size_t items = static_cast<size_t>(item_count);
    type.ItemSettingTexts.resize(items);
    type.ItemSettingTextLists.resize(items);
    type.ItemSettingIntLists.resize(items);
    type.ItemDefaults.resize(items);
    type.Description = stream.ReadText();
    if (db_file_version == 0xC0) return;

    // Lists longer than the item count grow to hold every entry; setting bytes beyond the 100
    // kept are read and dropped.
    const int32_t byte_count = ProjectCount(stream, 1);
    // The hundred setting bytes every type of these versions keeps are part of the type.
    if (type.ItemSettingBytes.size() < kItemSettingByteCount) {
        type.ItemSettingBytes.resize(kItemSettingByteCount);
    }
    for (int32_t i = 0; i < byte_count; ++i) {
        const uint8_t value = stream.ReadByte();
        if (static_cast<size_t>(i) < kItemSettingByteCount) {
            type.ItemSettingBytes[static_cast<size_t>(i)] = value;
        }
    }
    const int32_t text_count = ProjectCount(stream, 4);
    GrowToHold(type.ItemSettingTexts, static_cast<size_t>(text_count), stream);
    for (int32_t i = 0; i < text_count; ++i) {
        type.ItemSettingTexts[static_cast<size_t>(i)] = stream.ReadText();
    }
    const int32_t text_list_count = ProjectCount(stream, 4);
    GrowToHold(type.ItemSettingTextLists, static_cast<size_t>(text_list_count), stream);
    for (int32_t i = 0; i < text_list_count; ++i) {
        auto& list = type.ItemSettingTextLists[static_cast<size_t>(i)];
        const int32_t count = ProjectCount(stream, 4);
        GrowToHold(list, static_cast<size_t>(count), stream);
        list.resize(static_cast<size_t>(count));
        for (std::string& text : list) text = stream.ReadText();
    }
    const int32_t int_list_count = ProjectCount(stream, 4);
    GrowToHold(type.ItemSettingIntLists, static_cast<size_t>(int_list_count), stream);
    for (int32_t i = 0; i < int_list_count; ++i) {
        auto& list = type.ItemSettingIntLists[static_cast<size_t>(i)];
        list.resize(static_cast<size_t>(ProjectCount(stream, 4)));
        for (int32_t& value : list) value = stream.ReadInt32();
    }
    const int32_t default_count = ProjectCount(stream, 4);
    GrowToHold(type.ItemDefaults, static_cast<size_t>(default_count), stream);
    for (int32_t i = 0; i < default_count; ++i) {
        type.ItemDefaults[static_cast<size_t>(i)] = stream.ReadInt32();
    }
}

}  // namespace

void ReadDbProjectTypes(DataStream& stream, Database& db, int32_t db_file_version) {
    // The smallest type record: an empty name, no items, no data names and an empty description,
    // then for the later versions five empty lists.
    const size_t smallest_type_bytes = db_file_version == 0xC0 ? 4 * 4 : 9 * 4;
    const int32_t type_count = stream.ReadInt32();
    if (type_count < 0) throw DataStreamError("negative count");
    stream.RequireItems(type_count, smallest_type_bytes);
    db.Types.resize(static_cast<size_t>(type_count));
    TextScratch scratch;
    for (DbType& type : db.Types) ReadDbTypeWith(stream, type, db_file_version, scratch);
}

std::string DatabaseFilePath(std::string_view data_folder, std::string_view base_name,
                             std::string_view extension) {
    std::string path(data_folder);
    path += base_name;
    path += extension;
    return path;
}

namespace {

using FileRead = std::optional<DataFileRead>;

// LoadDatabase from the ".dat" file read; `read_project` gives the ".project" file read once the
// ".dat" file was parsed. A parse run again over a whole file starts from the lists it fills as
// they were.
template <class ReadProject>
DataLoadStatus LoadDatabaseFrom(Database& db, std::string_view data_folder,
                                std::string_view base_name, FileRead dat,
                                ReadProject&& read_project) {
    DatabaseState& state = Databases();
    const std::string dat_path = DatabaseFilePath(data_folder, base_name, ".dat");
    if (!dat) {
        ShowMissingDatabaseFile(dat_path);
        return DataLoadStatus::Fatal;
    }
    std::optional<OpenedDataFile> file;
    const std::vector<DbTypeData> type_data_before =
        dat->Whole() ? std::vector<DbTypeData>{} : db.TypeData;
    bool again = false;
    const DataLoadStatus dat_status = ParseDataFile(*dat, [&] {
        if (std::exchange(again, true)) db.TypeData = type_data_before;
        file = OpenDataFileBody(dat->bytes, kDatabaseFileLayout);
        state.DbFileVersion = 0xC0;
        if (!file) {
            ShowDamagedDatabase(base_name);
            return DataLoadStatus::Failed;
        }
        state.LastDataTextUtf8 = file->utf8;

        DataStream stream = dat->Stream();
        stream.position = file->body_start;
        stream.text_is_utf8 = file->utf8;
        try {
            const uint8_t version = stream.ReadByte();
            if (!ValidVersion(version)) return DataLoadStatus::Failed;
            state.DbFileVersion = version;
            const int32_t type_count = stream.ReadInt32();
            if (type_count < 0) throw DataStreamError("negative type count");
            stream.RequireItems(type_count, kSmallestDbTypeDataBytes);
            db.TypeData.resize(static_cast<size_t>(type_count));
            DbRowBudget rows = RowBudgetForFile(stream.WholeSize());
            for (DbTypeData& type_data : db.TypeData) ReadDbTypeData(stream, type_data, rows);
            const uint8_t trailer = stream.ReadByte();
            if (!ValidVersion(trailer)) {
                ShowDamagedDatabase(base_name);
                return DataLoadStatus::Failed;
            }
        } catch (const DataStreamError&) {
            // The file ends inside a record, or a count cannot fit: a damaged file.
            ShowDamagedDatabase(base_name);
            return DataLoadStatus::Failed;
        }
        if (!VerifyDataFileBody(stream.Bytes(), kDatabaseFileLayout, *file, stream.position,
                                dat_path)) {
            return DataLoadStatus::Fatal;
        }
        return DataLoadStatus::Ok;
    });
    if (dat_status != DataLoadStatus::Ok) return dat_status;
    int8_t seed = 0;
    if (file->form == DataFileForm::Keyed && !file->key_bytes.empty()) {
        seed = static_cast<int8_t>(file->key_bytes[0]);
    }
    dat.reset();

    const std::string project_path = DatabaseFilePath(data_folder, base_name, ".project");
    FileRead project = read_project();
    if (!project) {
        ShowMissingDatabaseFile(project_path);
        return DataLoadStatus::Fatal;
    }
    const bool keyed = file->form == DataFileForm::Keyed;
    const std::vector<DbType> types_before = project->Whole() ? std::vector<DbType>{} : db.Types;
    again = false;
    const DataLoadStatus project_status = ParseDataFile(*project, [&] {
        if (std::exchange(again, true)) db.Types = types_before;
        if (keyed) XorWithProjectSequence(project->bytes, seed);
        DataStream project_stream = project->Stream();
        project_stream.text_is_utf8 = file->utf8;
        try {
            ReadDbProjectTypes(project_stream, db, state.DbFileVersion);
        } catch (const DataStreamError&) {
            ShowDamagedDatabase(base_name);
            return DataLoadStatus::Failed;
        }
        return DataLoadStatus::Ok;
    });
    if (project_status != DataLoadStatus::Ok) return project_status;
    if (keyed) db.ProjectSeed = seed;
    return DataLoadStatus::Ok;
}

// Gives the variable database the rows and definitions kept by the last load of a save.
void TakeKeptVariableDb(DatabaseState& state) {
    KeptVariableDbRead& kept = state.KeptVariableDb;
    Database& db = state.VariableDB;
    db.TypeData = std::move(kept.Rows);
    db.Types = std::move(kept.Types);
    db.ProjectSeed = kept.ProjectSeed;
    state.DbFileVersion = kept.FileVersion;
    state.LastDataTextUtf8 = kept.TextUtf8;
    kept.Rows.clear();
    kept.Types.clear();
    kept.Held = false;
    kept.Lent = true;
}

int64_t NanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Notes the stamps taken at `now_ns` before the files' bytes were read.
void NoteStamps(KeptVariableDbRead& kept, const std::optional<kit::RealFileStamp>& dat,
                const std::optional<kit::RealFileStamp>& project, int64_t now_ns) {
    kept.DatStamp = dat;
    kept.ProjectStamp = project;
    kept.StampsSettled = false;
    if (!dat || !project) return;
    const int64_t latest =
        std::max({dat->modified_ns, dat->changed_ns, project->modified_ns, project->changed_ns});
    kept.StampsSettled = latest <= now_ns - kept.SettledAfterNs;
}

// The variable database for a load of a save. When its files are those of the read kept by the
// last load (the same settled stamps, or else the same bytes) and the code page is the same,
// that read's rows and definitions are taken as they are; otherwise the files are read and their
// bytes kept with what they give.
DataLoadStatus LoadVariableDbForSaveLoad(DatabaseState& state, std::string_view data_folder) {
    KeptVariableDbRead& kept = state.KeptVariableDb;
    const std::string dat_path = DatabaseFilePath(data_folder, kVariableDbBaseName, ".dat");
    const std::string project_path = DatabaseFilePath(data_folder, kVariableDbBaseName, ".project");
    const int64_t now_ns = NanosecondsNow();
    const std::optional<kit::RealFileStamp> dat_stamp = kit::StampOfRealFile(dat_path);
    const std::optional<kit::RealFileStamp> project_stamp = kit::StampOfRealFile(project_path);
    const bool same_settings = kept.Held && kept.CodePage == CodePageIndex();
    if (same_settings && kept.StampsSettled && dat_stamp && project_stamp &&
        dat_stamp == kept.DatStamp && project_stamp == kept.ProjectStamp) {
        TakeKeptVariableDb(state);
        return DataLoadStatus::Ok;
    }
    // Read whole, to be compared with the bytes kept and kept in their place: these files were
    // judged when the game started.
    FileRead dat = ReadDataFileStart(dat_path);
    FileRead project;
    if (dat) {
        if (!dat->Whole()) dat->ReadWhole();
        project = ReadDataFileStart(project_path);
        if (project && !project->Whole()) project->ReadWhole();
    }
    if (same_settings && project && std::ranges::equal(dat->bytes, kept.DatBytes) &&
        std::ranges::equal(project->bytes, kept.ProjectBytes)) {
        TakeKeptVariableDb(state);
        NoteStamps(kept, dat_stamp, project_stamp, now_ns);
        return DataLoadStatus::Ok;
    }
    kept.Held = false;
    kept.Rows.clear();
    kept.Types.clear();
    kept.DatBytes.clear();
    kept.ProjectBytes.clear();
    NoteStamps(kept, std::nullopt, std::nullopt, now_ns);
    const bool both_read = dat && project;
    if (both_read) {
        kept.DatBytes.assign(dat->bytes.begin(), dat->bytes.end());
        kept.ProjectBytes.assign(project->bytes.begin(), project->bytes.end());
    }
    Database& db = state.VariableDB;
    const DataLoadStatus status = LoadDatabaseFrom(
        db, data_folder, kVariableDbBaseName, std::move(dat), [&] { return std::move(project); });
    kept.Lent = both_read && status == DataLoadStatus::Ok;
    if (!kept.Lent) {
        kept.DatBytes.clear();
        kept.ProjectBytes.clear();
        return status;
    }
    NoteStamps(kept, dat_stamp, project_stamp, now_ns);
    kept.CodePage = CodePageIndex();
    kept.FileVersion = state.DbFileVersion;
    kept.TextUtf8 = state.LastDataTextUtf8;
    kept.ProjectSeed = db.ProjectSeed;
    return status;
}

}  // namespace

DataLoadStatus LoadDatabase(Database& db, std::string_view data_folder,
                            std::string_view base_name) {
    return LoadDatabaseFrom(
        db, data_folder, base_name,
        ReadDataFileStart(DatabaseFilePath(data_folder, base_name, ".dat")),
        [&] { return ReadDataFileStart(DatabaseFilePath(data_folder, base_name, ".project")); });
}

DataLoadStatus LoadAllDatabases(std::string_view data_folder, bool skip_variable_db) {
    DatabaseState& state = Databases();
    state.VariableDbAsRead = false;
    ReplaceWithFreshDatabase(state.SystemDB, kSystemDb);
    ReplaceWithFreshDatabase(state.UserDB, kUserDb);
    if (LoadDatabase(state.SystemDB, data_folder, kSystemDbBaseName) == DataLoadStatus::Fatal ||
        LoadDatabase(state.UserDB, data_folder, kUserDbBaseName) == DataLoadStatus::Fatal) {
        return DataLoadStatus::Fatal;
    }
    state.VariableDbProjectSeed = state.UserDB.ProjectSeed;
    for (int32_t type = 1; type <= 3; ++type) {
        SetDbDataCount(state.SystemDB, type, DbDataCount(state.SystemDB, type) + 10);
    }
    if (skip_variable_db) return DataLoadStatus::Ok;

    ReplaceWithFreshDatabase(state.VariableDB, kVariableDb);
    const bool for_save_load = state.KeptVariableDb.LoadPending;
    state.KeptVariableDb.LoadPending = false;
    state.KeptVariableDb.Lent = false;
    const DataLoadStatus status =
        for_save_load ? LoadVariableDbForSaveLoad(state, data_folder)
                      : LoadDatabase(state.VariableDB, data_folder, kVariableDbBaseName);
    if (status == DataLoadStatus::Fatal) return DataLoadStatus::Fatal;
    state.VariableDbAsRead = status == DataLoadStatus::Ok;
    const Database& db = state.VariableDB;
    state.VariableDbItemKinds.assign(db.TypeData.size(), {});
    state.VariableDbItemDefaults.assign(db.TypeData.size(), {});
    state.VariableDbDataCounts.clear();
    for (size_t t = 0; t < db.TypeData.size(); ++t) {
        state.VariableDbDataCounts.push_back(DbDataCount(db, static_cast<int32_t>(t)));
        const auto& codes = db.TypeData[t].ItemCodes;
        const DbType* definition = t < db.Types.size() ? &db.Types[t] : nullptr;
        for (size_t j = 0; j < codes.size(); ++j) {
            state.VariableDbItemKinds[t].push_back(codes[j] / 1000);
            const bool has_default = definition != nullptr && j < definition->ItemDefaults.size();
            state.VariableDbItemDefaults[t].push_back(has_default ? definition->ItemDefaults[j]
                                                                  : 0);
        }
    }
    return DataLoadStatus::Ok;
}

bool TakeVariableDbAsRead() {
    return std::exchange(Databases().VariableDbAsRead, false);
}

void SetVariableDbAsideForLoad() {
    DatabaseState& state = Databases();
    state.VariableDbAsRead = false;
    ReplaceWithFreshDatabase(state.VariableDB, kVariableDb);
    state.KeptVariableDb.LoadPending = true;
    state.KeptVariableDb.Lent = false;
}

void KeepVariableDbFileRows(Database& db) {
    KeptVariableDbRead& kept = Databases().KeptVariableDb;
    Databases().VariableDbAsRead = false;
    if (!kept.Lent) return;
    kept.Lent = false;
    kept.Rows = std::move(db.TypeData);
    kept.Types = std::move(db.Types);
    db.TypeData.clear();
    db.Types.clear();
    kept.Held = true;
}
