/*
 * Writes the variable database into a save's section and reads it back, then takes the type
 * definitions from the variable database's ".project" file and widens the rows read to the item
 * kinds that the last database load recorded in Databases(). Saving runs SaveVariableDb,
 * WriteDbTypeData, WriteDbRow; loading runs ReadDbTypeData for each type, then the project file
 * (parsed, or taken from the memo), then WidenOldRows and ExtendDbItems. The stream's selector is
 * set only while the section itself is written or read. The memo carries the project file's bytes
 * and definitions from one load to the next.
 */
#include "data/database/database_save.h"

#include <algorithm>
#include <optional>
#include <span>

#include "core/datafile/file_bytes.h"
#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"
#include "data/database/database_file.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"

namespace {

// Written first in the section; the load reads one byte in its place.
constexpr uint8_t kSectionByte = 111;
// Saves before this format version hold the older two-byte display codes.
constexpr int16_t kFirstCurrentTextFormat = 125;

// Passes each text cell through `convert` and stores the result in place; rows and cell counts
// stay as they were.
void ConvertOldTexts(DbTypeData& type_data, const OldTextConverter& convert) {
    for (DbRow& row : type_data.Rows) {
        for (size_t i = 0; i < row.Strings.size(); ++i)
            row.Strings.Set(i, convert(std::string(row.Strings[i])));
    }
}

// Widens the rows of a save older than the game to the types the game defines now.
DataLoadStatus WidenOldRows(Database& db, VariableDbReadReport* report) {
    const DatabaseState& state = Databases();
    // With no type data read there is nothing to widen, and no types are added.
    if (!db.TypeData.empty()) {
        const size_t definitions = db.Types.size();
        // More definitions than saved types: SetDbTypeCount adds the missing types so the loop
        // below reaches each defined type.
        if (definitions > db.TypeData.size()) {
            SetDbTypeCount(db, static_cast<int32_t>(definitions));
            if (report != nullptr) report->widened = true;
        }
        // A type is widened only when the item kinds recorded for it outnumber its saved item
        // codes; e.g. 5 recorded kinds and 3 codes extend it by two items, while 3 kinds and 5
        // codes leave it alone.
        for (size_t t = 0; t < definitions && t < state.VariableDbItemKinds.size(); ++t) {
            const auto& kinds = state.VariableDbItemKinds[t];
            if (kinds.size() <= db.TypeData[t].ItemCodes.size()) continue;
            // Used when no initial values were recorded for the type, so new int cells get 0.
            static const std::vector<int32_t> kNoDefaults;
            const auto& defaults = t < state.VariableDbItemDefaults.size()
                                       ? state.VariableDbItemDefaults[t]
                                       : kNoDefaults;
            ExtendDbItems(db, static_cast<int32_t>(t), kinds, defaults);
            if (report != nullptr) report->widened = true;
        }
    }
    // Always Ok; Failed or Fatal come only from the steps before.
    return DataLoadStatus::Ok;
}

}  // namespace

// Pads the row in place to the counts, so the added cells are written and stay in the row; cells
// past the counts are not written, and a negative int_count writes no ints.
void WriteDbRow(SaveStream& stream, DbRow& row, int32_t int_count, int32_t text_count) {
    if (row.Ints.size() < static_cast<size_t>(int_count)) row.Ints.resize(int_count);
    if (row.Strings.size() < static_cast<size_t>(text_count)) row.Strings.resize(text_count);
    stream.WriteInt32Run(
        std::span<const int32_t>(row.Ints.data(), static_cast<size_t>(std::max(int_count, 0))));
    for (int32_t i = 0; i < text_count; ++i) {
        stream.WriteText32(row.Strings[static_cast<size_t>(i)]);
    }
}

void WriteDbTypeData(SaveStream& stream, DbTypeData& type_data) {
    // Every saved record carries marker -2, and the type data's own marker is set to it as well.
    type_data.Marker = -2;
    stream.WriteInt32(type_data.Marker);
    stream.WriteInt32(type_data.NamingMode);
    stream.WriteInt32(static_cast<int32_t>(type_data.ItemCodes.size()));
    for (int32_t code : type_data.ItemCodes) stream.WriteInt32(code);
    stream.WriteInt32(static_cast<int32_t>(type_data.Rows.size()));
    // The cell counts come from the item codes, so each row is written with as many ints and texts
    // as its type's items ask for.
    const DbCellCounts cells = CountDbCells(type_data.ItemCodes);
    for (DbRow& row : type_data.Rows) WriteDbRow(stream, row, cells.ints, cells.texts);
}

bool SaveVariableDb(Database& db, SaveStream& stream) {
    stream.selector = true;
    stream.WriteByte(kSectionByte);
    stream.WriteInt32(static_cast<int32_t>(db.TypeData.size()));
    for (DbTypeData& type_data : db.TypeData) WriteDbTypeData(stream, type_data);
    stream.selector = false;
    return true;
}

void ExtendDbItems(Database& db, int32_t type, const std::vector<int32_t>& kinds,
                   const std::vector<int32_t>& initial_values) {
    // A type outside TypeData is ignored.
    if (type < 0 || static_cast<size_t>(type) >= db.TypeData.size()) return;
    DbTypeData& type_data = db.TypeData[static_cast<size_t>(type)];
    const size_t old_count = type_data.ItemCodes.size();
    const size_t count = kinds.size();
    // Adds items only when kinds outnumber the codes; the definition's lists are sized to match
    // when the type has a definition.
    type_data.ItemCodes.resize(count);
    if (static_cast<size_t>(type) < db.Types.size()) {
        DbType& definition = db.Types[static_cast<size_t>(type)];
        definition.ItemNames.resize(count);
        definition.ItemSettingTextLists.resize(count);
        definition.ItemSettingIntLists.resize(count);
        definition.ItemSettingTexts.resize(count);
        definition.ItemDefaults.resize(count);
    }
    // Codes are given afresh to every item, counting ints from 1000 and texts from 2000 in item
    // order; e.g. kinds {1, 2, 1} give 1000, 2000, 1001. An item of another kind keeps its code.
    int32_t next_int = 1000;
    int32_t next_text = 2000;
    for (size_t i = 0; i < count; ++i) {
        if (kinds[i] == 1) type_data.ItemCodes[i] = next_int++;
        if (kinds[i] == 2) type_data.ItemCodes[i] = next_text++;
    }
    // Only the added items get cells: an int takes the initial value at the item's index (0 when
    // the list is shorter), a text an empty string. With fewer kinds than before, no cells are
    // added or removed.
    for (DbRow& row : type_data.Rows) {
        for (size_t i = old_count; i < count; ++i) {
            if (kinds[i] == 1)
                row.Ints.push_back(i < initial_values.size() ? initial_values[i] : 0);
            if (kinds[i] == 2) row.Strings.push_back({});
        }
    }
}

DataLoadStatus LoadVariableDb(Database& db, SaveStream& stream, std::string_view data_folder,
                              const OldTextConverter& convert_old_texts,
                              VariableDbReadReport* report, VariableDbProjectMemo* memo) {
    DatabaseState& state = Databases();
    VariableDbReadReport found;
    stream.selector = true;
    uint8_t section = 0;
    int32_t type_count = 0;
    // A section too short for its byte and count marks the stream overrun and fails before
    // TypeData is touched.
    if (!stream.ReadByte(section) || !stream.ReadInt32(type_count)) {
        stream.overrun = true;
        stream.selector = false;
        return DataLoadStatus::Failed;
    }
    const size_t left = stream.end > stream.position ? stream.end - stream.position : 0;
    // Each type needs at least 8 bytes, so 3 types with 20 bytes left are refused; the 64-bit
    // product keeps a large count from wrapping.
    if (type_count < 0 || static_cast<uint64_t>(type_count) * kSmallestDbTypeDataBytes > left) {
        stream.overrun = true;
        stream.selector = false;
        return DataLoadStatus::Failed;
    }
    // The resize keeps types already held, which is what lets a record without a marker keep the
    // earlier one.
    db.TypeData.resize(static_cast<size_t>(type_count));
    // The budget is sized from the stream's end, and every type's rows draw on it together.
    DbRowBudget rows = RowBudgetForFile(stream.end);
    for (DbTypeData& type_data : db.TypeData) {
        // Only a negative marker is ever read, so a marker still 0 afterwards shows a record that
        // carried none; the type keeps what it had.
        const int32_t marker = type_data.Marker;
        type_data.Marker = 0;
        const bool read = ReadDbTypeData(stream, type_data, rows);
        if (type_data.Marker >= 0) {
            type_data.Marker = marker;
            found.every_record_complete = false;
        } else if (type_data.Marker == -1) {
            // A marker of -1 also counts as an incomplete record.
            found.every_record_complete = false;
        }
        // After a failed read the remaining types stay as they were, and the overrun flag makes
        // the load fail below.
        if (!read) break;
        // Conversion runs per type right after it is read, only for saves below format 125 and
        // only when a converter was given.
        if (stream.format_version < kFirstCurrentTextFormat && convert_old_texts) {
            ConvertOldTexts(type_data, convert_old_texts);
        }
    }
    stream.selector = false;
    // The report is written even when the read failed.
    if (report != nullptr) *report = found;
    if (stream.overrun) return DataLoadStatus::Failed;

    const std::string path = DatabaseFilePath(data_folder, kVariableDbBaseName, ".project");
    std::optional<FileBuffer> project = ReadDataFileWhole(path);
    if (!project) {
        ShowMessageBox(LookupMessageText("読み込みエラー"),
                       FormatMessageText(
                           LookupMessageText("データベースファイル読み込みに失敗、強制終了します"
                                             "。\n\r\n\r%s\r\nのファイルがあるか確認してください"),
                           {path}),
                       MessageBoxButtons::Ok);
        return DataLoadStatus::Fatal;
    }
    // The memo applies only while db has no definitions; otherwise it is neither used nor updated.
    if (!db.Types.empty()) memo = nullptr;
    const bool same_settings = memo != nullptr && memo->seed == state.VariableDbProjectSeed &&
                               memo->text_utf8 == state.LastDataTextUtf8 &&
                               memo->file_version == state.DbFileVersion &&
                               memo->code_page == CodePageIndex();
    // Same settings, held definitions and the same raw bytes: the parse is skipped and the held
    // definitions are copied.
    if (same_settings && memo->holds_types && std::ranges::equal(memo->file_bytes, *project)) {
        db.Types = memo->types;
        return WidenOldRows(db, report);
    }
    // A file of the size noted last is likely read again: its bytes and definitions are kept.
    const bool keep = same_settings && memo->noted_size == project->size();
    // E.g. the first load of a 4,000-byte file only notes its size, a second of 4,000 bytes keeps
    // bytes and definitions, a third with equal bytes takes the path above; any change of size or
    // setting starts again from noting.
    if (memo != nullptr) {
        *memo = VariableDbProjectMemo{};
        memo->seed = state.VariableDbProjectSeed;
        memo->text_utf8 = state.LastDataTextUtf8;
        memo->file_version = state.DbFileVersion;
        memo->code_page = CodePageIndex();
        memo->noted_size = project->size();
        // The raw bytes are kept before unscrambling, since the check above compares them with a
        // freshly read file.
        if (keep) memo->file_bytes.assign(project->begin(), project->end());
    }
    // A seed of 0 leaves the bytes as read.
    if (state.VariableDbProjectSeed != 0) {
        XorWithProjectSequence(*project, state.VariableDbProjectSeed);
    }
    DataStream project_stream = DataStream::Viewing(*project);
    project_stream.text_is_utf8 = state.LastDataTextUtf8;
    try {
        ReadDbProjectTypes(project_stream, db, state.DbFileVersion);
    } catch (const DataStreamError&) {
        // A failed parse clears the memo, so no partly read definitions are kept; db keeps the
        // rows and whatever the parse filled in.
        if (memo != nullptr) *memo = VariableDbProjectMemo{};
        ShowMessageBox(
            "MsgBox",
            FormatMessageText(LookupMessageText("データベースファイル\n%sが\n破損している"
                                                "か、バージョンが古い可能性があります。"),
                              {kVariableDbBaseName}),
            MessageBoxButtons::Ok);
        return DataLoadStatus::Failed;
    }
    if (keep) {
        memo->types = db.Types;
        memo->holds_types = true;
    }
    return WidenOldRows(db, report);
}
