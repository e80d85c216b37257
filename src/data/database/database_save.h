#pragma once

// The variable database's section of a save file, and the widening of rows saved by an older
// version of the game to the item layout of the current one.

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

// Reads the section into `db`, reads `data_folder` + "BasicData/CDataBase.project" again and
// widens old rows.
//  - Ok: read.
//  - Failed: the section runs past the end of the save data (the stream's overrun flag is set)
//    or the ".project" file is damaged.
//  - Fatal: the ".project" file is missing (message box); the program must end.
DataLoadStatus LoadVariableDb(Database& db, SaveStream& stream, std::string_view data_folder,
                              const OldTextConverter& convert_old_texts = {},
                              VariableDbReadReport* report = nullptr);

// Widens type `type` to the item kinds `kinds` (1 integer, 2 text): integer items get the
// codes 1000, 1001, ... in order, text items 2000, 2001, ...; every row gains the new items
// (integers at `initial_values`, texts empty).
void ExtendDbItems(Database& db, int32_t type, const std::vector<int32_t>& kinds,
                   const std::vector<int32_t>& initial_values);

// The record writers behind SaveVariableDb.
void WriteDbTypeData(SaveStream& stream, DbTypeData& type_data);
void WriteDbRow(SaveStream& stream, DbRow& row, int32_t int_count, int32_t text_count);
