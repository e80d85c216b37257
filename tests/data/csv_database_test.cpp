/*
 * Checks the CSV path of a database: BuildDbCsvText and ExportDbCsv write rows as text or to a
 * file, ParseDbCsv reads text back into rows, and ImportDbCsv reads a file. CsvDatabase gives each
 * test a fresh one-type database whose cells start at zero or empty. Because of that, a cell the
 * parser does not store reads back as its default. The last test checks that a missing file gives
 * zero records and one error report.
 */
#include <gtest/gtest.h>

#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "data/database/database_csv.h"
#include "database_test_helpers.h"

namespace {

using data_test::DataFileTest;

// Items (integer, text, integer), `rows` rows.
Database CsvDatabase(int rows) {
    Database db(kVariableDb);
    DbTypeData typed;
    typed.ItemCodes = {1000, 2000, 1001};
    // Each row starts with two zero integers and one empty string, one per number item and text
    // item.
    typed.Rows.assign(static_cast<size_t>(rows), DbRow{{0, 0}, {""}});
    db.TypeData.push_back(typed);
    DbType type;
    type.ItemNames = {"num", "text", "other"};
    type.ItemDefaults = {0, 0, 0};
    // One data name per row.
    type.DataNames = TextList(static_cast<size_t>(rows));
    db.Types.push_back(type);
    return db;
}

class CsvTest : public DataFileTest {};

TEST_F(CsvTest, ExportWritesTheBomHeaderAndQuotedTexts) {
    Database db(kUserDb);
    DbTypeData typed;
    typed.ItemCodes = {1000, 2000};
    typed.Rows = {{{5}, {"five"}}, {{-6}, {"six"}}};
    db.TypeData.push_back(typed);
    DbType type;
    type.ItemNames = {"Number", "Name"};
    db.Types.push_back(type);
    std::string text;
    // The expected text starts with the UTF-8 byte order mark. Texts are quoted and numbers are
    // bare, and every line, the header too, ends with a comma and CRLF.
    BuildDbCsvText(db, text, 0, 0, 2);
    EXPECT_EQ(text, "\xEF\xBB\xBF\"Number\",\"Name\",\r\n5,\"five\",\r\n-6,\"six\",\r\n");
    const std::string path = DataFolder() + "out.csv";
    ASSERT_TRUE(ExportDbCsv(db, path, 0, 0, 2));
    EXPECT_EQ(dir_.Read("out.csv"), text);
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(ExportDbCsv(db, DataFolder() + "no/such/folder/out.csv", 0, 0, 2));
}

TEST_F(CsvTest, ParserCases) {
    struct Case {
        std::string body;  // after the header line
        int32_t count;
        int32_t expected_records;
        std::vector<std::array<std::string, 3>> rows;  // expected cells of rows 0..
    } cases[] = {
        {"5,\"x\"\"y\",7\n", 10, 1, {{"5", "x\"y", "7"}}},
        {"3,\n", 10, 1, {{"3", "", "0"}}},
        {"1,\"a\r\nb\",2\r\n", 10, 1, {{"1", "a\r\nb", "2"}}},
        {"1,\"a\nb\",2\n", 10, 1, {{"1", "a\r\nb", "2"}}},
        // Without a final line end the unquoted last field is not stored.
        {"1,\"p\",2\n3,\"q\",4\n5,\"r\",6",
         10,
         3,
         {{"1", "p", "2"}, {"3", "q", "4"}, {"5", "r", "0"}}},
        {"1,\"p\",2\r\n3,\"q\",4\r\n5,\"r\",6\r\n",
         10,
         3,
         {{"1", "p", "2"}, {"3", "q", "4"}, {"5", "r", "6"}}},
        {"1,\"p\",2\n3,\"q\",4\n", 1, 1, {{"1", "p", "2"}, {"0", "", "0"}}},
        {"  -12abc,\"t\" junk,9\n", 10, 1, {{"-12", "t", "9"}}},
        {"1,\"a,b\",2,extra,\"more\"\n", 10, 1, {{"1", "a,b", "2"}}},
        {"9,\"\x01\x03\x05\x22\",1\n", 10, 1, {{"9", "\x01\x03\x05\x22", "1"}}},
        {"", 10, 0, {}},
    };
    // Each case gets a fresh four-row database, so rows and cells a case leaves alone still read 0
    // or "".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Database db = CsvDatabase(4);
        // A marked header line comes before every body; it is skipped and is not counted as a
        // record.
        const std::string text =
            "\xEF\xBB\xBF"
            "num,text,other\r\n" +
            c.body;
        // With a count of 1, only the first of two lines is stored and counted, and row 1 keeps
        // its zeros.
        EXPECT_EQ(ParseDbCsv(db, text, 0, 0, c.count, true), c.expected_records);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(DbGetInt(db, 0, static_cast<int32_t>(r), 0), std::stoi(c.rows[r][0]));
            EXPECT_EQ(DbGetString(db, 0, static_cast<int32_t>(r), 1), c.rows[r][1]);
            EXPECT_EQ(DbGetInt(db, 0, static_cast<int32_t>(r), 2), std::stoi(c.rows[r][2]));
        }
    }
}

TEST_F(CsvTest, CountingStoresNothing) {
    Database db = CsvDatabase(3);
    // With false the records are only counted: the header "h" is skipped, two records are
    // returned, and row 0 keeps its defaults.
    EXPECT_EQ(ParseDbCsv(db, "h\n1,\"a\",2\n3,\"b\",4\n", 0, 0, 100, false), 2);
    EXPECT_EQ(DbGetInt(db, 0, 0, 0), 0);
    EXPECT_EQ(DbGetString(db, 0, 0, 1), "");
}

TEST_F(CsvTest, EncodingByMarkOrValidity) {
    // Valid UTF-8 without a mark is UTF-8; invalid UTF-8 is the game's code page (932).
    Database db = CsvDatabase(1);
    ParseDbCsv(db, "h\n1,\"日本\",2\n", 0, 0, 10, true);
    EXPECT_EQ(DbGetString(db, 0, 0, 1), "日本");
    // This parse overwrites row 0, so the next expectation checks only this text.
    ParseDbCsv(db, "h\n1,\"\x93\xfa\x96\x7b\",2\n", 0, 0, 10, true);
    EXPECT_EQ(DbGetString(db, 0, 0, 1), "日本");
}

// Export then import gives the same cells, with quotes, commas, line breaks and display codes
// inside texts.
TEST_F(CsvTest, ExportThenImportGivesTheSameCells) {
    const std::vector<std::string> texts = {
        "plain",         "",   "with \"quotes\"",       "a, b, c",
        "line\r\nbreak", "\"", "\x01\x03\x05\x22 code", "末尾,\"\r\n"};
    Database source = CsvDatabase(static_cast<int>(texts.size()));
    for (size_t r = 0; r < texts.size(); ++r) {
        const auto d = static_cast<int32_t>(r);
        // Values such as row 2's 1997 and -2 check that negative numbers survive the round trip.
        DbSetInt(source, 0, d, 0, d * 1000 - 3);
        DbSetString(source, 0, d, 1, texts[r]);
        DbSetInt(source, 0, d, 2, -d);
    }
    const std::string path = DataFolder() + "rows.csv";
    ASSERT_TRUE(ExportDbCsv(source, path, 0, 0, static_cast<int32_t>(texts.size())));
    Database target = CsvDatabase(static_cast<int>(texts.size()));
    // The first import passes false and only counts, so only the second import fills target.
    EXPECT_EQ(ImportDbCsv(target, path, 0, 0, 100, false), static_cast<int32_t>(texts.size()));
    EXPECT_EQ(ImportDbCsv(target, path, 0, 0, 100, true), static_cast<int32_t>(texts.size()));
    for (size_t r = 0; r < texts.size(); ++r) {
        const auto d = static_cast<int32_t>(r);
        EXPECT_EQ(DbGetInt(target, 0, d, 0), d * 1000 - 3);
        EXPECT_EQ(DbGetString(target, 0, d, 1), texts[r]) << r;
        EXPECT_EQ(DbGetInt(target, 0, d, 2), -d);
    }
}

TEST_F(CsvTest, MissingFileIsReportedAndGivesZero) {
    Database db = CsvDatabase(1);
    // A missing file gives 0 records and exactly one report, which names the file and carries the
    // current processing location.
    EXPECT_EQ(ImportDbCsv(db, DataFolder() + "none.csv", 0, 0, 1, true), 0);
    ASSERT_EQ(errors_.reports.size(), 1u);
    EXPECT_NE(errors_.reports[0].line2.find("none.csv"), std::string::npos);
    EXPECT_EQ(errors_.reports[0].line3, FormatProcessingLocation());
}

}  // namespace
