// The sections of a save, each written and read back on its own through the table of sections:
// the order a save file holds them, each read taking exactly the bytes its write gave, and the
// snapshot read back writing the same bytes again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "database_writer.h"
#include "save/format/save_file.h"
#include "save/snapshot/save_snapshot.h"
#include "support/temp_dir.h"

namespace {

template <typename Write>
std::vector<uint8_t> Written(Write write) {
    SaveStream s;
    s.BeginMeasure();
    write(s);
    s.BeginStore();
    write(s);
    return s.buffer;
}

// A snapshot with something in every section.
void Fill(SaveSnapshot& snapshot) {
    snapshot.Map.MapId = 3;
    snapshot.Map.MapScrollX = 64;
    snapshot.Map.KeptMapInts = {4, 5};
    snapshot.State.TextSize = 26;
    snapshot.State.BgmName = "theme";
    snapshot.Variables.StringVariables = {"one", "two"};
    snapshot.Variables.MapSelfTable = {{{1, 2, 3}}};
    snapshot.Player.X = 7;
    snapshot.Player.Direction = 6;
    snapshot.Player.Followers.resize(1);
    Picture picture;
    picture.Number = 2;
    picture.FileName = "Picture/a.png";
    snapshot.Pictures.Pictures.push_back(picture);
}

TEST(SaveSections, EachSectionReadsBackTheBytesItsWriteGave) {
    Game().ResetAll();
    // Reading the variable database's section also reads its ".project" again.
    test_support::TempDir folder;
    gamebuild::WriteDatabaseFiles({}, folder.path(), "BasicData/CDataBase");
    Game().globals.DataFolderPath = folder.path().string() + "/";

    const std::vector<std::string> kOrder = {
        "current map", "system state",      "variables",       "player",
        "pictures",    "variable database", "input recording",
    };
    std::vector<std::string> names;
    SaveSnapshot saved;
    Fill(saved);
    std::vector<uint8_t> all;
    for (const SaveSection& section : SaveSections()) {
        SCOPED_TRACE(section.name);
        names.push_back(section.name);
        const std::vector<uint8_t> bytes = Written([&](SaveStream& s) { section.write(saved, s); });
        all.insert(all.end(), bytes.begin(), bytes.end());

        SaveSnapshot loaded;
        SaveStream in;
        in.BeginRead(bytes, kSaveFormatVersion, true);
        SnapshotSectionsRead read{loaded};
        section.read_into_snapshot(read, in);
        EXPECT_FALSE(in.overrun);
        EXPECT_EQ(in.position, bytes.size()) << "the whole section is read, and nothing more";
        EXPECT_EQ(read.variable_db, DataLoadStatus::Ok);
        EXPECT_EQ(Written([&](SaveStream& s) { section.write(loaded, s); }), bytes);
    }
    EXPECT_EQ(names, kOrder);
    SaveSnapshot again;
    Fill(again);
    EXPECT_EQ(Written([&](SaveStream& s) { SerialiseState(again, s); }), all)
        << "a save writes the sections of the table in its order";
    Game().ResetAll();
}

}  // namespace
