/*
 * Writes a range of a database type's rows as CSV text and reads such text back into rows.
 * BuildDbCsvText writes a byte-order mark, a header of quoted item names and one CR LF line per
 * row, and ExportDbCsv saves that text to a file. ImportDbCsv reads a file and passes its bytes to
 * ParseDbCsv. ParseDbCsv works out the encoding and each item's kind, skips the header line and
 * runs CsvParser, a character-by-character state machine. The parser gathers each record's fields
 * and writes them to a row through DbSetInt and DbSetString only when that record ends.
 */
#include "data/database/database_csv.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/datafile/file_bytes.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/first_error_stop.h"
#include "core/errors/processing_location.h"
#include "core/text/control_token.h"
#include "core/text/text_encoding.h"
#include "kit/files/host_files.h"
#include "messages/message_dictionary.h"

namespace {

// The UTF-8 byte-order mark starts every export; an import that finds it skips it and takes the
// text as UTF-8 without checking.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A text between double quotes. A quote inside the text is doubled, which the parser reads back
// as one quote; display codes are copied whole, so their bytes are never doubled.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        if (text[i] == control_token::kLead) {
            const size_t length = control_token::TokenSpan(text, i);
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        // The quote is written twice: a"b becomes "a""b".
        if (text[i] == '"') out += '"';
        out += text[i++];
    }
    out += '"';
}

// The C library's atoi: leading blanks, an optional sign, digits; 0 when there are none.
int32_t AtoiLike(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // Reading stops at the first non-digit, so " -12ab" gives -12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // 0x80000000 is one past INT32_MAX, so "-99999999999" gives INT32_MIN, while "99999999999"
        // is cut to INT32_MAX below.
        if (value > 0x80000000LL) value = 0x80000000LL;  // out of range: held at the limit
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// Start comes before a field's first character, Quoted is inside quotes, Unquoted is inside a
// plain field, and AfterQuote runs from a closing quote to the next comma or line end, dropping
// any characters in between.
enum class CsvState { Start, Quoted, Unquoted, AfterQuote };

// `data` is the row being filled, starting at `first`. `item` is the current field's column and
// `records` counts the records ended. `kinds` holds each item's code divided by 1000; kind 1 is
// read as an integer and kind 2 as text.
struct CsvParser {
    Database& db;
    int32_t type;
    int32_t first;
    int32_t count;
    bool store;
    bool utf8;
    std::vector<int32_t> kinds;

    int32_t data = 0;
    int32_t item = 0;
    int32_t records = 0;
    std::string field;
    CsvState state = CsvState::Start;

    // Fields of the record being read; they reach the row only when the record is whole.
    std::vector<std::pair<int32_t, std::string>> pending;
    // The text ended inside a quoted field: its last record was dropped.
    bool ended_in_quotes = false;

    void StoreField() {
        // Columns beyond the item count are dropped, and so is every column when `kinds` is empty.
        // The field is not cleared here; each caller clears it.
        if (!store || item < 0 || static_cast<size_t>(item) >= kinds.size()) return;
        pending.emplace_back(item, field);
    }

    void CommitRecord() {
        for (const auto& [at, text] : pending) {
            // Items of any other kind are skipped. Text is converted from the current locale's
            // code page unless the input was taken as UTF-8.
            if (kinds[static_cast<size_t>(at)] == 1) {
                DbSetInt(db, type, data, at, AtoiLike(text));
            } else if (kinds[static_cast<size_t>(at)] == 2) {
                DbSetString(db, type, data, at,
                            utf8 ? text : CodePageToUtf8(CurrentLocaleName(), text));
            }
        }
        pending.clear();
    }

    // True when parsing stops because `count` records were read.
    bool EndRecord() {
        CommitRecord();
        ++data;
        ++records;
        // The count is compared after the increment, so a count of 0 or less never stops parsing
        // early and the whole text is read.
        if (records == count) return true;
        item = 0;
        state = CsvState::Start;
        field.clear();
        return false;
    }

    int32_t Parse(std::string_view text) {
        data = first;
        for (size_t i = 0; i < text.size();) {
            const char c = text[i];
            // ParseDbCsv has already cut the text at its first NUL; this also ends the loop for
            // direct callers.
            if (c == '\0') break;
            if (c == control_token::kLead) {
                const size_t length = control_token::TokenSpan(text, i);
                // After a closing quote, a token is skipped like any other stray character; in
                // Start it opens an unquoted field.
                if (store && state != CsvState::AfterQuote) {
                    field.append(text.substr(i, length));
                    if (state == CsvState::Start) state = CsvState::Unquoted;
                }
                i += length;
                continue;
            }
            ++i;
            // CR is dropped in every state, so CR LF and bare LF lines read alike; a line break
            // inside quotes is put back as CR LF below.
            if (c == '\r') continue;
            switch (state) {
                case CsvState::Start:
                    if (c == '"') {
                        state = CsvState::Quoted;
                    } else if (c == ',') {
                        // Here `field` is empty, so an empty field stores 0 or an empty text into
                        // its column.
                        StoreField();
                        ++item;
                    } else if (c == '\n') {
                        // No field is stored for a line end in Start, so the comma that ends every
                        // exported line adds no empty column.
                        if (EndRecord()) return records;
                    } else if (store) {
                        field += c;
                        state = CsvState::Unquoted;
                    }
                    break;
                case CsvState::Quoted:
                    if (c == '"') {
                        // Two quotes inside quotes give one quote, so "a""b" reads as a"b.
                        if (i < text.size() && text[i] == '"') {
                            if (store) field += '"';
                            ++i;
                        } else {
                            StoreField();
                            field.clear();
                            state = CsvState::AfterQuote;
                        }
                    } else if (c == '\n') {
                        if (store) field += "\r\n";
                    } else if (store) {
                        field += c;
                    }
                    break;
                case CsvState::Unquoted:
                    if (c == ',') {
                        StoreField();
                        field.clear();
                        ++item;
                        state = CsvState::Start;
                    } else if (c == '\n') {
                        StoreField();
                        if (EndRecord()) return records;
                    } else if (c != '"') {
                        field += c;
                    }
                    break;
                case CsvState::AfterQuote:
                    if (c == ',') {
                        ++item;
                        state = CsvState::Start;
                    } else if (c == '\n') {
                        if (EndRecord()) return records;
                    }
                    break;
            }
        }
        if (state == CsvState::Quoted) {
            // A quote left open at the end: the file was cut short or damaged, and the record
            // cannot be filled whole, so its row is left as it was and it is not counted.
            pending.clear();
            ended_in_quotes = true;
            return data - first;
        }
        // Commits the fields of a last record without a line end that were already ended by a
        // comma or a closing quote.
        CommitRecord();
        // The text "1,2,\n" ends in Start with item 0 and returns 1. "1,2" stops mid-record and
        // also returns 1, since that record is counted.
        const bool ended_clean = state == CsvState::Start && item == 0;
        return data - first + (ended_clean ? 0 : 1);
    }
};

}  // namespace

void BuildDbCsvText(Database& db, std::string& out, int32_t type, int32_t first, int32_t count) {
    out.assign(kByteOrderMark);
    // Each item adds one header cell followed by a comma; an item without a name gets an empty "".
    const int32_t items = DbItemCount(db, type);
    const DbType* definition = type >= 0 && static_cast<size_t>(type) < db.Types.size()
                                   ? &db.Types[static_cast<size_t>(type)]
                                   : nullptr;
    for (int32_t i = 0; i < items; ++i) {
        const bool named =
            definition != nullptr && static_cast<size_t>(i) < definition->ItemNames.size();
        AppendQuoted(out, named ? std::string_view(definition->ItemNames[static_cast<size_t>(i)])
                                : std::string_view());
        out += ',';
    }
    out += "\r\n";
    // The first cell that cannot be read ends the text before its row: every further cell would
    // report again, over a range that may reach billions of rows.
    const FirstErrorStop stop;
    // The loop uses a 64-bit index so that first + count cannot overflow when first is near
    // INT32_MAX.
    for (int64_t d = first; d < static_cast<int64_t>(first) + count; ++d) {
        const int32_t data = static_cast<int32_t>(d);
        const size_t row_start = out.size();
        for (int32_t i = 0; i < items; ++i) {
            const int32_t kind = DbItemKind(db, type, i);
            // Items of other kinds write nothing, not even a comma.
            if (kind == 1) {
                out += IntToText(DbGetInt(db, type, data, i));
                out += ',';
            } else if (kind == 2) {
                AppendQuoted(out, DbGetString(db, type, data, i));
                out += ',';
            }
            if (stop.Reached()) {
                // Removes the part of the row already written, so the text ends after the last
                // whole row.
                out.resize(row_start);
                return;
            }
        }
        out += "\r\n";
    }
}

bool ExportDbCsv(Database& db, std::string_view path, int32_t type, int32_t first, int32_t count) {
    std::string text;
    BuildDbCsvText(db, text, type, first, count);
    return kit::WriteWholeFile(std::string(path), text);
}

int32_t ParseDbCsv(Database& db, std::string_view text, int32_t type, int32_t first, int32_t count,
                   bool store, bool* ended_in_quotes) {
    // The positional fields follow the member order. utf8 starts true and changes only when no
    // byte-order mark is found.
    CsvParser parser{db, type, first, count, store,           true, {},
                     0,  0,    0,     {},    CsvState::Start, {},   false};
    if (type >= 0 && static_cast<size_t>(type) < db.TypeData.size()) {
        for (int32_t code : db.TypeData[static_cast<size_t>(type)].ItemCodes) {
            // An unknown type leaves `kinds` empty, so records are still counted but nothing is
            // stored.
            parser.kinds.push_back(code / 1000);
        }
    }
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    } else {
        parser.utf8 = IsValidUtf8(text);
    }
    // The first line is the header and is skipped. A text with no line break has no records and
    // gives 0.
    const size_t header_end = text.find('\n');
    text = header_end == std::string_view::npos ? std::string_view() : text.substr(header_end + 1);
    const int32_t records = parser.Parse(text);
    if (ended_in_quotes != nullptr) *ended_in_quotes = parser.ended_in_quotes;
    return records;
}

int32_t ImportDbCsv(Database& db, std::string_view path, int32_t type, int32_t first, int32_t count,
                    bool store) {
    std::optional<FileBuffer> bytes = ReadDataFileBytes(path);
    if (!bytes) {
        ShowErrorScreen(
            false, LookupMessageText("読み込みエラー"),
            FormatMessageText(LookupMessageText("データファイル %s がありません"), {path}),
            FormatProcessingLocation());
        return 0;
    }
    const std::string text(bytes->begin(), bytes->end());
    bool ended_in_quotes = false;
    const int32_t records = ParseDbCsv(db, text, type, first, count, store, &ended_in_quotes);
    // The open quote is reported only when storing. The count of records completed before it is
    // still returned.
    if (store && ended_in_quotes) {
        ShowErrorScreen(
            false,
            FormatMessageText(LookupMessageText("CSV読込：ファイル %s の最後のデータは「\"」が閉じ"
                                                "ていないため、読み込みませんでした"),
                              {path}),
            FormatProcessingLocation(), "");
    }
    return records;
}
