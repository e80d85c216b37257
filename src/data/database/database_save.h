#pragma once

// The variable database's section of a save file, and the widening of rows saved by an older
// version of the game to the item layout of the current one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/data_file.h"
#include "data/database/database.h"

class SaveStream;

// Writes the section (section byte 111, type count, type records) in the stream's current
// pass. Always true.
bool SaveVariableDb(Database& db, SaveStream& stream);

// Turns texts of saves older than format version 125 into the current display-code form; the
// save manager passes the interpreter's converter.
using OldTextConverter = std::function<std::string(std::string_view)>;

// What a read of the section left to the database it read into, for a caller that would reuse the
// rows: a type record without its own marker or naming mode keeps those the type had, and a save
// of an older game is widened to the current layout.
struct VariableDbReadReport {
    bool every_record_complete = true;
    bool widened = false;
};

// The definitions a read took from the ".project" file, with what they depend on: the file's
// bytes, the project key, the text encoding, the file version and the code page. A later read of
// the same bytes with the same settings copies them instead of reading the file's records again.
// A read first notes only the file's size, and a read of a file of that size keeps its bytes and
// definitions, so that a file read once costs no copy.
struct VariableDbProjectMemo {
    int8_t seed = 0;
    bool text_utf8 = false;
    int32_t file_version = 0;
    int code_page = 0;
    size_t noted_size = SIZE_MAX;
    bool holds_types = false;
    std::vector<uint8_t> file_bytes;
    std::vector<DbType> types;
};

// Reads the section into `db`, reads `data_folder` + "BasicData/CDataBase.project" again and
// widens old rows. With `memo`, the definitions are taken from it where it holds those of the
// same file read the same way, and it notes this read's. A memo is used only for a database
// without definitions (a read over definitions keeps some of theirs).
//  - Ok: read.
//  - Failed: the section runs past the end of the save data (the stream's overrun flag is set)
//    or the ".project" file is damaged.
//  - Fatal: the ".project" file is missing (message box); the program must end.
DataLoadStatus LoadVariableDb(Database& db, SaveStream& stream, std::string_view data_folder,
                              const OldTextConverter& convert_old_texts = {},
                              VariableDbReadReport* report = nullptr,
                              VariableDbProjectMemo* memo = nullptr);

// Widens type `type` to the item kinds `kinds` (1 integer, 2 text): integer items get the
// codes 1000, 1001, ... in order, text items 2000, 2001, ...; every row gains the new items
// (integers at `initial_values`, texts empty).
void ExtendDbItems(Database& db, int32_t type, const std::vector<int32_t>& kinds,
                   const std::vector<int32_t>& initial_values);

// The record writers behind SaveVariableDb.
void WriteDbTypeData(SaveStream& stream, DbTypeData& type_data);
void WriteDbRow(SaveStream& stream, DbRow& row, int32_t int_count, int32_t text_count);
