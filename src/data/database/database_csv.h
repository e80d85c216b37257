#pragma once

// Export and import of a range of rows of a database type as CSV text: UTF-8 with a byte-order
// mark, a header line of item names, one line per row, every field followed by a comma and
// every line ended by CR LF. Integer items are decimal numbers, text items are between double
// quotes.

#include <cstdint>
#include <string>
#include <string_view>

#include "data/database/database.h"

// Writes rows first to first + count - 1 of `type` to the file at `path` (replacing it). False
// when the file cannot be written.
bool ExportDbCsv(Database& db, std::string_view path, int32_t type, int32_t first, int32_t count);

// The CSV text of those rows. A cell that cannot be read (reported on the error screen) ends
// the text before its row.
void BuildDbCsvText(Database& db, std::string& out, int32_t type, int32_t first, int32_t count);

// Reads the CSV file at `path` into rows starting at `first` and returns the number of records;
// with `store` false only counts them. A missing file is reported on the error screen and gives
// 0, and so is a last record cut inside quotes (when storing). The caller makes sure the rows
// exist.
int32_t ImportDbCsv(Database& db, std::string_view path, int32_t type, int32_t first, int32_t count,
                    bool store);

// The parser behind ImportDbCsv. The text is UTF-8 when it starts with a byte-order mark or is
// valid UTF-8 as a whole, otherwise in the game's code page. Parsing ends at the text's end or
// at a NUL byte. A record reaches its row only whole: a text that ends inside a quoted field
// leaves that record's row unchanged and does not count it (`ended_in_quotes` tells).
int32_t ParseDbCsv(Database& db, std::string_view text, int32_t type, int32_t first, int32_t count,
                   bool store, bool* ended_in_quotes = nullptr);
