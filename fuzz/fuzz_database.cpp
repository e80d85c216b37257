// Feeds outside bytes to the database readers: the ".dat" container and records, the
// ".project" records, the save-section records and the CSV parser.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/datafile/data_file.h"
#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"
#include "data/database/database.h"
#include "data/database/database_csv.h"
#include "data/database/database_file.h"
#include "kit/backend/headless_backend.h"

namespace {

void ReadDat(std::vector<uint8_t> bytes) {
    std::optional<OpenedDataFile> file = OpenDataFileBody(bytes, kDatabaseFileLayout);
    if (!file) return;
    // OpenDataFileBody must see the bytes before they are moved into the stream, since the vector
    // is left empty after the move.
    DataStream stream(std::move(bytes));
    stream.position = file->body_start;
    stream.text_is_utf8 = file->utf8;
    Database db(kUserDb);
    try {
        // The byte in front of the type count is read and discarded.
        stream.ReadByte();
        const int32_t count = stream.ReadInt32();
        if (count < 0) return;
        // The count is handed to RequireItems, with the smallest type record's size, before the
        // resize, so it is weighed against the stream before anything is allocated for it.
        stream.RequireItems(count, kSmallestDbTypeDataBytes);
        db.TypeData.resize(static_cast<size_t>(count));
        // One row budget, sized from the whole file, is shared by every type read below.
        DbRowBudget row_budget = RowBudgetForFile(stream.Bytes().size());
        for (DbTypeData& type_data : db.TypeData) ReadDbTypeData(stream, type_data, row_budget);
    } catch (const DataStreamError&) {
    }
}

void ReadProject(const uint8_t* data, size_t size, int32_t version) {
    DataStream stream(std::vector<uint8_t>(data, data + size));
    stream.text_is_utf8 = true;
    Database db(kUserDb);
    try {
        ReadDbProjectTypes(stream, db, version);
    } catch (const DataStreamError&) {
    }
    // TypeData is resized to the type count mod 8 so the name maps are built from whatever the
    // read left, at a bounded size: 10 types read give 2 type records.
    db.TypeData.resize(db.Types.size() % 8);
    BuildDbNameMaps();
}

void ReadSaveRecords(const uint8_t* data, size_t size) {
    SaveStream stream;
    stream.BeginRead(std::vector<uint8_t>(data, data + size), 142, true);
    DbTypeData type_data;
    DbRowBudget row_budget = RowBudgetForFile(stream.end);
    // Records are read back to back until one fails or the stream reaches its end.
    while (ReadDbTypeData(stream, type_data, row_budget)) {
        if (stream.position >= stream.end) break;
    }
}

void ParseCsv(const uint8_t* data, size_t size) {
    Database db(kVariableDb);
    DbTypeData typed;
    // Four item codes and four rows give the CSV text a table of a known shape to fill.
    typed.ItemCodes = {1000, 2000, 1001, 3000};
    typed.Rows.assign(4, DbRow{{0, 0}, {""}});
    db.TypeData.push_back(typed);
    db.Types.emplace_back();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text is parsed with the last flag off and then on.
    ParseDbCsv(db, text, 0, 0, 4, false);
    ParseDbCsv(db, text, 0, 0, 4, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, not once per input.
    static bool quiet = [] {
        kit::UseHeadlessBackend();
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the reader and is then dropped. A first byte of 6 gives 6 % 4 = 2, so
    // the rest goes to ReadSaveRecords.
    const uint8_t selector = data[0] % 4;
    ++data;
    --size;
    switch (selector) {
        case 0:
            ReadDat(std::vector<uint8_t>(data, data + size));
            break;
        case 1:
            // The version follows the parity of the remaining size: 10 bytes give 0xC0, 11 give
            // 0xC1.
            ReadProject(data, size, size % 2 == 0 ? 0xC0 : 0xC1);
            break;
        case 2:
            ReadSaveRecords(data, size);
            break;
        default:
            ParseCsv(data, size);
            break;
    }
    return 0;
}
