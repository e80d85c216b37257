// Save files through the running game: a save read back into the game gives the whole state
// again; damaged, foreign, newer and older files; and a save that cannot be written leaves the
// old file as it was.

#include "save/format/save_file.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/datafile/data_file.h"
#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/stream/save_stream.h"
#include "data/database/database.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "kit/files/file_layer.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_range.h"
#include "runtime/startup/run_game.h"
#include "save/manager/save_manager.h"
#include "save/services/save_services.h"
#include "save/snapshot/save_snapshot.h"
#include "save_test_game.h"
#include "support/memory_stream.h"
#include "support/picture_requests.h"

namespace save_test {
namespace {

namespace fs = std::filesystem;

// The sections of the running game, as a save writes them.
std::vector<uint8_t> LiveStateBytes() {
    SaveSnapshot snapshot;
    snapshot.CopyLiveGame();
    SaveStream s;
    s.BeginMeasure();
    SerialiseState(snapshot, s);
    s.BeginStore();
    SerialiseState(snapshot, s);
    return s.buffer;
}

void ChangeLiveGame(int32_t seed) {
    VariableStore& store = GameVariables();
    store.StoreVariable(2'000'000 + 5, seed);
    store.StoreVariable(2'000'000 + 39, -seed);
    store.StoreVariable(2'100'000 + 2, seed * 3);
    store.StoreStringVariable(3'000'000 + 2, nullptr, "text " + std::to_string(seed));
    store.CommonSelfNumbers.assign(1, std::vector<int32_t>(100, seed + 1));
    store.CommonSelfStrings.assign(1, std::vector<std::string>(5, "self " + std::to_string(seed)));
    store.MapSelfTable.assign(2, {{seed, 0, 1}});
    Player().X = 4 + seed % 5;
    Player().Y = 6;
    Player().Direction = int16_t(seed % 2 == 0 ? 4 : 6);
    Game().state.TextSize = 20 + seed % 7;
    Game().state.BgmName = "music" + std::to_string(seed);
    CurrentMap().MapScrollX = seed * 16;
    DbSetInt(VariableDB(), 0, 1, 0, seed * 11);
    LivePictures().ClearPictures(false);
    PictureRequest text;
    text.form = PictureRequest::Form::kText;
    text.name = "picture " + std::to_string(seed);
    text.x = seed * 10;
    test_support::RunPictures(LivePictures(), 3, 3 + seed % 2, text);
    GameRandom(kGameRandomSet, 1000 + seed);
}

fs::path SlotPath(test_support::FrameDriver& game, int slot) {
    return game.PathOf("Save/SaveData0" + std::to_string(slot) + ".sav");
}

TEST(SaveFile, LoadGivesBackTheWholeSavedState) {
    test_support::FrameDriver game(SaveGame());
    std::vector<uint8_t> saved;
    std::vector<uint8_t> loaded;
    PlayFrames(game, 1, [&](int) {
        ChangeLiveGame(3);
        saved = LiveStateBytes();
        ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
        EXPECT_EQ(Game().state.CurrentSaveNumber, 1);
        ChangeLiveGame(8);
        Game().state.CurrentSaveNumber = -1;
        ASSERT_NE(LiveStateBytes(), saved);
        ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
        loaded = LiveStateBytes();
        EXPECT_EQ(Game().state.CurrentSaveNumber, 1);
        EXPECT_EQ(Game().control.ResetFlag, 1);
        EXPECT_EQ(GameVariables().ReadStringVariable(3'000'002), "text 3");
        EXPECT_EQ(DbGetInt(VariableDB(), 0, 1, 0), 33);
        EXPECT_EQ(GameRandom(kGameRandomGet), 1003);
    });
    EXPECT_TRUE(fs::exists(SlotPath(game, 1)));
    EXPECT_EQ(loaded, saved);
    EXPECT_TRUE(game.Errors().empty());
}

// The save buffer is kept from one save to the next: a save after a larger one writes its own
// bytes only, and one after a smaller one grows the buffer. Each file loads back as its state.
TEST(SaveFile, SavesOfDifferentSizesInTurnEachLoadBackAsTheirState) {
    test_support::FrameDriver game(SaveGame());
    const size_t text_sizes[] = {20000, 10, 5000, 40000};
    std::vector<std::vector<uint8_t>> saved;
    std::vector<std::vector<uint8_t>> loaded;
    PlayFrames(game, 1, [&](int) {
        for (size_t i = 0; i < std::size(text_sizes); ++i) {
            ChangeLiveGame(int32_t(i));
            GameVariables().StringVariables.assign(3, std::string(text_sizes[i], char('a' + i)));
            saved.push_back(LiveStateBytes());
            ASSERT_TRUE(SaveToSlot(int32_t(i + 1), kDefaultSavePrefix));
        }
        for (size_t i = 0; i < std::size(text_sizes); ++i) {
            ChangeLiveGame(9);
            ASSERT_TRUE(LoadSlot(int32_t(i + 1), true, false, kDefaultSavePrefix)) << i;
            loaded.push_back(LiveStateBytes());
        }
    });
    EXPECT_EQ(loaded, saved);
    EXPECT_LT(fs::file_size(SlotPath(game, 2)), fs::file_size(SlotPath(game, 1)));
    EXPECT_TRUE(game.Errors().empty());
}

// The first save of a session is assembled in a buffer as large as the file it replaces or the
// last save file read: over a larger file, or after reading a larger save, it still writes its
// own bytes only, and the file loads back as its state.
TEST(SaveFile, AFirstSaveSizedFromALargerFileWritesItsOwnBytesOnly) {
    struct Case {
        const char* what;
        bool pad_the_replaced_file;
        bool read_a_larger_save_first;
    };
    const Case cases[] = {
        {"over a larger file", true, false},
        {"after a larger save was read", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(SaveGame());
        std::vector<uint8_t> saved;
        std::vector<uint8_t> loaded;
        uintmax_t own_size = 0;
        PlayFrames(game, 1, [&](int) {
            GameVariables().StringVariables.assign(3, std::string(200000, 'b'));
            ASSERT_TRUE(SaveToSlot(2, kDefaultSavePrefix));
            ChangeLiveGame(4);
            GameVariables().StringVariables.assign(3, std::string(100, 'a'));
            saved = LiveStateBytes();
            ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
            own_size = fs::file_size(SlotPath(game, 1));
            if (c.pad_the_replaced_file)
                fs::resize_file(SlotPath(game, 1), fs::file_size(SlotPath(game, 2)));
            ResetSaveManager();
            if (c.read_a_larger_save_first) {
                ASSERT_TRUE(LoadSlot(2, false, false, kDefaultSavePrefix));
                ASSERT_GT(TheSaveManager().SpareReadBuffer.size(), 3 * own_size);
            }
            ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
            ASSERT_GT(TheSaveManager().SaveBuffer.size(), 3 * own_size)
                << "the buffer was made as large as the larger file";
            ChangeLiveGame(9);
            ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
            loaded = LiveStateBytes();
        });
        EXPECT_EQ(fs::file_size(SlotPath(game, 1)), own_size);
        EXPECT_EQ(loaded, saved);
        EXPECT_TRUE(game.Errors().empty());
    }
}

TEST(SaveFile, ALoadAppliesTheSavedLanguageAndTransitionSettings) {
    struct Case {
        int32_t saved_language;
        int before;
        int after;
    };
    const Case cases[] = {{-1, 1, 1}, {-1, 0, 0}, {0, 1, 0}, {-5, 1, 0}, {1, 0, 1}, {3, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved_language);
        test_support::FrameDriver game(SaveGame());
        int language = -9;
        int32_t length = 0;
        uint8_t fade = 0;
        PlayFrames(game, 1, [&](int) {
            Game().state.MessageLanguageSetting = c.saved_language;
            Game().state.TransitionMaskNumber = -1;
            Game().state.TransitionLength = 45;
            Game().state.TransitionBlocksGame = 1;
            ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
            SetMessageLanguage(c.before);
            Game().control.Transition.NextLength = 10;
            Game().control.Transition.NextType = 0;
            ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
            language = MessageLanguage();
            length = Game().control.Transition.NextLength;
            fade = Game().control.Transition.NextType;
            // A slot read only for its variables leaves the language alone.
            SetMessageLanguage(c.before);
            ClearSaveCaches();
            EXPECT_EQ(ReadSlotVariable(1, 2'000'000, kDefaultSavePrefix), 0);
            EXPECT_EQ(MessageLanguage(), c.before);
        });
        EXPECT_EQ(language, c.after);
        EXPECT_EQ(length, 45);
        EXPECT_EQ(fade, 1);
    }
}

TEST(SaveFile, SavedFileHoldsTheKeyedBodyAndItsCheckValue) {
    test_support::FrameDriver game(SaveGame());
    PlayFrames(game, 1, [&](int) { ASSERT_TRUE(SaveToSlot(2, kDefaultSavePrefix)); });
    std::vector<uint8_t> bytes = ReadBytes(SlotPath(game, 2));
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[6], 'U');
    EXPECT_EQ(bytes[8], 0);
    const uint8_t keys[3] = {bytes[0], bytes[3], bytes[9]};
    XorScrambleWithCheck(bytes, 20, bytes.size(), 3, keys, 0, 0, {});
    EXPECT_EQ(bytes[20], kSaveMarker);
    EXPECT_EQ(bytes.back(), kSaveMarker);
    EXPECT_EQ(DataFileCheckSum(std::span<const uint8_t>(bytes).subspan(20)), bytes[2]);
}

// A saved file with its body unscrambled and its keys set to 0: readable as it is, so tests can
// change single bytes.
std::vector<uint8_t> PlainCopy(std::vector<uint8_t> bytes) {
    const uint8_t keys[3] = {bytes[0], bytes[3], bytes[9]};
    XorScrambleWithCheck(bytes, 20, bytes.size(), 3, keys, 0, 0, {});
    bytes[0] = bytes[3] = bytes[9] = 0;
    return bytes;
}

int16_t At16(const std::vector<uint8_t>& b, size_t at) {
    return int16_t(b[at] | b[at + 1] << 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Where section 1 starts: after the marker, the title and the version.
size_t SectionsStart(const std::vector<uint8_t>& plain) {
    return 23 + size_t(At16(plain, 21)) + 2;
}

// The byte sizes of the seven sections of the running game.
std::vector<size_t> LiveSectionSizes() {
    SaveSnapshot snapshot;
    snapshot.CopyLiveGame();
    std::vector<size_t> sizes;
    SaveStream s;
    s.BeginMeasure();
    auto measure = [&](auto write) {
        const size_t before = s.position;
        write();
        sizes.push_back(s.position - before);
    };
    measure([&] { snapshot.Map.SaveCurrentMap(s); });
    measure([&] { snapshot.State.SaveSystemState(s); });
    return sizes;
}

struct DamageCase {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
    bool loads;
    const char* suffix;   // the file's new name ends so ("" kept as it was)
    const char* message;  // first line shown ("" none)
};

TEST(SaveFile, DamagedFilesAreRefusedAndKeptUnderANewName) {
    const char* broken = "セーブデータが破損しています、.brokenファイルに置き換えました";
    const char* foreign = "【セーブエラー】";
    const std::vector<DamageCase> cases = {
        {"too short for the start marker",
         [](auto b) { return std::vector<uint8_t>(b.begin(), b.begin() + 20); }, false, "", ""},
        {"header cut off", [](auto b) { return std::vector<uint8_t>(b.begin(), b.begin() + 24); },
         false, "", ""},
        {"cut in the middle of the sections",
         [](auto b) { return std::vector<uint8_t>(b.begin(), b.begin() + b.size() / 2); }, false,
         ".broken", broken},
        {"wrong start marker",
         [](auto b) {
             b[20] = 0x18;
             return b;
         },
         false, ".broken", broken},
        {"wrong trailer",
         [](auto b) {
             b.back() = 0;
             return b;
         },
         false, ".broken", broken},
        {"trailer missing",
         [](auto b) {
             b.pop_back();
             return b;
         },
         false, "", ""},
        {"199 bytes after the trailer",
         [](auto b) {
             b.resize(b.size() + 199, 7);
             return b;
         },
         true, "", ""},
        {"200 bytes after the trailer",
         [](auto b) {
             b.resize(b.size() + 200, 7);
             return b;
         },
         false, ".broken", broken},
        {"a map count larger than the file",
         [](auto b) {
             // The current map's kept list: its count is the section's last int.
             Put32(b, SectionsStart(b) + LiveSectionSizes()[0] - 4, 0x7FFFFFFF);
             return b;
         },
         false, ".broken", broken},
        {"a negative text length in SystemState",
         [](auto b) {
             // The title text of SystemState lies 14 + 256 + 2 + 4 + 4 + 5 bytes from its end
             // (its list of font faces holds five empty texts).
             const size_t end = SectionsStart(b) + LiveSectionSizes()[0] + LiveSectionSizes()[1];
             Put32(b, end - 4 - 272 - 4 - 5 * 5 - 5, -9);
             return b;
         },
         false, ".broken", broken},
        {"another game's title",
         [](auto b) {
             const size_t length = size_t(At16(b, 21));
             std::vector<uint8_t> other(b.begin(), b.begin() + 21);
             const std::string title = "Another Game";
             other.push_back(uint8_t(title.size() + 1));
             other.push_back(0);
             other.insert(other.end(), title.begin(), title.end());
             other.push_back(0);
             other.insert(other.end(), b.begin() + 23 + ptrdiff_t(length), b.end());
             return other;
         },
         false, ".anotherGame", foreign},
        {"a newer format",
         [](auto b) {
             const size_t at = 23 + size_t(At16(b, 21));
             b[at] = 143;
             b[at + 1] = 0;
             return b;
         },
         false, ".anotherGame", foreign},
    };
    test_support::FrameDriver game(SaveGame());
    std::vector<std::vector<uint8_t>> written(cases.size());
    std::vector<bool> results(cases.size());
    std::vector<size_t> errors_before(cases.size());
    PlayFrames(game, 1, [&](int) {
        ASSERT_TRUE(SaveToSlot(9, kDefaultSavePrefix));
        const std::vector<uint8_t> plain = PlainCopy(ReadBytes(SlotPath(game, 9)));
        for (size_t i = 0; i < cases.size(); ++i) {
            written[i] = cases[i].damage(plain);
            WriteBytes(game.PathOf("Save/Case" + std::to_string(i) + ".sav"), written[i]);
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            errors_before[i] = game.Errors().size();
            results[i] = LoadSlot(0, false, false, "Save/Case" + std::to_string(i) + ".sav");
        }
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i], cases[i].loads);
        const fs::path path = game.PathOf("Save/Case" + std::to_string(i) + ".sav");
        const fs::path kept = path.string() + cases[i].suffix;
        EXPECT_EQ(ReadBytes(kept), written[i]) << "every byte kept under " << kept;
        if (std::string(cases[i].suffix).size() > 0) {
            EXPECT_FALSE(fs::exists(path));
        }
        const size_t next = i + 1 < cases.size() ? errors_before[i + 1] : game.Errors().size();
        const std::string message = cases[i].message;
        if (message.empty()) {
            EXPECT_EQ(next, errors_before[i]);
        } else {
            ASSERT_EQ(next, errors_before[i] + 1);
            EXPECT_EQ(game.Errors()[errors_before[i]].line1, LookupMessageText(message));
        }
    }
}

TEST(SaveFile, ARefusedFileWhoseNewNameIsTakenGetsOneMoreX) {
    test_support::FrameDriver game(SaveGame());
    const std::vector<uint8_t> taken{1, 2, 3};
    std::vector<uint8_t> foreign;
    PlayFrames(game, 1, [&](int) {
        ASSERT_TRUE(SaveToSlot(3, kDefaultSavePrefix));
        foreign = PlainCopy(ReadBytes(SlotPath(game, 3)));
        foreign[23 + size_t(At16(foreign, 21))] = 200;  // version 200: newer
        WriteBytes(SlotPath(game, 3), foreign);
        WriteBytes(SlotPath(game, 3).string() + ".anotherGame", taken);
        // The save above left the slot cached; a read goes to the file only after that is gone.
        ClearSaveCaches();
        EXPECT_FALSE(LoadSlot(3, false, false, kDefaultSavePrefix));
        // The file is gone under its name: the slot counts as missing from now on.
        EXPECT_EQ(ReadSlotVariable(3, 2'000'000, kDefaultSavePrefix), 0);
    });
    EXPECT_EQ(ReadBytes(SlotPath(game, 3).string() + ".anotherGame"), taken);
    EXPECT_EQ(ReadBytes(SlotPath(game, 3).string() + ".anotherGamex"), foreign);
}

TEST(SaveFile, AChangedCheckValueRenamesTheFileAndEndsTheGameWithAFailure) {
    test_support::FrameDriver game(SaveGame());
    std::vector<uint8_t> bytes;
    const int result = game.Run(1, [&](int) {
        ASSERT_TRUE(SaveToSlot(4, kDefaultSavePrefix));
        bytes = ReadBytes(SlotPath(game, 4));
        bytes[2] = uint8_t(bytes[2] + 1);
        WriteBytes(SlotPath(game, 4), bytes);
        EXPECT_FALSE(LoadSlot(4, true, false, kDefaultSavePrefix));
        EXPECT_EQ(Game().control.RunState, -1);
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ShutdownGame(result), 1);
    EXPECT_EQ(ReadBytes(SlotPath(game, 4).string() + ".broken"), bytes);
    ASSERT_FALSE(game.Errors().empty());
    EXPECT_NE(game.Errors().back().line1.find("Save/SaveData04.sav"), std::string::npos);
}

// A slot file of many GiB (sparse: it takes no room on the disk) is no save a game could have
// written: it is refused as damaged, with its name, before any of it is read.
TEST(SaveFile, ASlotFileLargerThanAnyGameStateIsRefusedUnread) {
    test_support::FrameDriver game(SaveGame());
    constexpr uint64_t kSize = uint64_t(64) << 30;
    static_assert(kSize > kMostSaveFileBytes);
    bool loaded = true;
    PlayFrames(game, 1, [&](int) {
        WriteBytes(SlotPath(game, 6), {kSaveMarker});
        fs::resize_file(SlotPath(game, 6), kSize);
        loaded = LoadSlot(6, true, false, kDefaultSavePrefix);
        EXPECT_EQ(Game().control.RunState, 1) << "the game goes on";
    });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(fs::exists(SlotPath(game, 6)));
    EXPECT_EQ(fs::file_size(SlotPath(game, 6).string() + ".broken"), kSize);
    ASSERT_FALSE(game.Errors().empty());
    EXPECT_EQ(game.Errors().back().line1,
              LookupMessageText("セーブデータが破損しています、.brokenファイルに置き換えました"));
    EXPECT_NE(game.Errors().back().line2.find("savedata06.sav"), std::string::npos);
}

// The check value of a keyed file covers the body up to its trailer and not the bytes after it.
TEST(SaveFile, AKeyedFileWithBytesAfterItsTrailerStillPassesItsCheck) {
    test_support::FrameDriver game(SaveGame());
    std::vector<bool> loaded;
    PlayFrames(game, 1, [&](int) {
        ASSERT_TRUE(SaveToSlot(7, kDefaultSavePrefix));
        const std::vector<uint8_t> keyed = ReadBytes(SlotPath(game, 7));
        ASSERT_NE(keyed[0] | keyed[3] | keyed[9], 0);
        for (size_t extra : {1, 16, 199}) {
            std::vector<uint8_t> longer = keyed;
            for (size_t i = 0; i < extra; ++i) longer.push_back(uint8_t(i * 37 + 1));
            WriteBytes(SlotPath(game, 7), longer);
            ClearSaveCaches();
            loaded.push_back(LoadSlot(7, false, false, kDefaultSavePrefix));
        }
    });
    EXPECT_EQ(loaded, std::vector<bool>(3, true));
    EXPECT_TRUE(fs::exists(SlotPath(game, 7)));
    EXPECT_TRUE(game.Errors().empty());
}

TEST(SaveFile, AFileOfAnOlderFormatKeepsTheDefaultsOfWhatItLacks) {
    test_support::FrameDriver game(SaveGame());
    PlayFrames(game, 1, [&](int) {
        Game().state.PadButtonLayout = 0;
        Game().state.TextSize = 31;
        ASSERT_TRUE(SaveToSlot(5, kDefaultSavePrefix));
        // Format 141 has everything of 142 but the pad button layout, SystemState's last int.
        std::vector<uint8_t> plain = PlainCopy(ReadBytes(SlotPath(game, 5)));
        const std::vector<size_t> sizes = LiveSectionSizes();
        const size_t layout = SectionsStart(plain) + sizes[0] + sizes[1] - 4;
        plain.erase(plain.begin() + ptrdiff_t(layout), plain.begin() + ptrdiff_t(layout) + 4);
        plain[23 + size_t(At16(plain, 21))] = 141;
        WriteBytes(SlotPath(game, 5), plain);
        ASSERT_TRUE(LoadSlot(5, true, false, kDefaultSavePrefix));
        EXPECT_EQ(Game().state.PadButtonLayout, 1);
        EXPECT_EQ(Game().state.TextSize, 31);
    });
    EXPECT_TRUE(game.Errors().empty());
}

std::vector<uint8_t> SnapshotBytes(SaveSnapshot& snapshot) {
    SaveStream s;
    s.BeginGrowingStore();
    SerialiseState(snapshot, s);
    s.buffer.resize(s.position);
    return s.buffer;
}

// A slot read reads over the database rows of an earlier read (the snapshot's own, or those a
// cache clear kept, or those the game held before a load) instead of making them anew: what it
// gives must not depend on them. The
// earlier rows are more, longer and of a type with naming mode 1; the file read after them holds
// fewer rows and a type record of the older form, without marker and naming mode.
TEST(SaveFile, ASlotReadOverEarlierRowsGivesWhatAReadIntoANewSnapshotGives) {
    test_support::FrameDriver game(SaveGame());
    std::vector<uint8_t> fresh;
    std::vector<uint8_t> over_spare_rows;
    std::vector<uint8_t> over_own_rows;
    std::vector<uint8_t> over_rows_before_load;
    int32_t naming_over_spare = -1;
    int32_t naming_after_load = -1;
    size_t rows_over_spare = 0;
    PlayFrames(game, 1, [&](int) {
        const std::string key2 =
            SlotKey(Game().globals.ProgramFolder + SlotFileName(2, kDefaultSavePrefix));
        VariableDB().TypeData[0].NamingMode = 1;
        SetDbDataCount(VariableDB(), 0, 6);
        for (int32_t row = 0; row < 6; ++row)
            DbSetString(VariableDB(), 0, row, 1, "a longer text of row " + std::to_string(row));
        ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
        SetDbDataCount(VariableDB(), 0, 2);
        DbSetString(VariableDB(), 0, 1, 1, "x");
        ASSERT_TRUE(SaveToSlot(2, kDefaultSavePrefix));
        std::vector<uint8_t> plain = PlainCopy(ReadBytes(SlotPath(game, 2)));
        // The section byte, one type, marker -2, naming mode 1, three items: 1000, 2000, 1001.
        const std::vector<uint8_t> record = {111, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0,
                                             0,   0, 3, 0, 0, 0,    0xE8, 3,    0,    0};
        const auto at = std::search(plain.begin(), plain.end(), record.begin(), record.end());
        ASSERT_NE(at, plain.end());
        plain.erase(at + 5, at + 13);
        WriteBytes(SlotPath(game, 2), plain);

        ResetSaveManager();
        ASSERT_TRUE(LoadSlot(2, false, false, kDefaultSavePrefix));
        fresh = SnapshotBytes(*TheSaveManager().SnapshotCache[key2]);

        ResetSaveManager();
        ASSERT_TRUE(LoadSlot(1, false, false, kDefaultSavePrefix));
        ClearSaveCaches();
        ASSERT_TRUE(LoadSlot(2, false, false, kDefaultSavePrefix));
        SaveSnapshot& read = *TheSaveManager().SnapshotCache[key2];
        naming_over_spare = read.VariableDb.TypeData[0].NamingMode;
        rows_over_spare = read.VariableDb.TypeData[0].Rows.size();
        over_spare_rows = SnapshotBytes(read);

        // The slot's own snapshot holds the rows of the live game when it is read again.
        ResetSaveManager();
        auto& own = TheSaveManager().SnapshotCache[key2];
        own = std::make_unique<SaveSnapshot>();
        own->VariableDb = VariableDB();
        SetDbDataCount(own->VariableDb, 0, 9);
        ASSERT_TRUE(LoadSlot(2, false, false, kDefaultSavePrefix));
        over_own_rows = SnapshotBytes(*TheSaveManager().SnapshotCache[key2]);

        // A load applied to the game keeps the rows the game held before it for the next read.
        ResetSaveManager();
        VariableDB().TypeData[0].NamingMode = 1;
        SetDbDataCount(VariableDB(), 0, 7);
        DbSetString(VariableDB(), 0, 6, 1, "a longer text the game held before the load");
        ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
        ASSERT_TRUE(LoadSlot(2, false, false, kDefaultSavePrefix));
        SaveSnapshot& after_load = *TheSaveManager().SnapshotCache[key2];
        naming_after_load = after_load.VariableDb.TypeData[0].NamingMode;
        over_rows_before_load = SnapshotBytes(after_load);
    });
    EXPECT_EQ(naming_over_spare, 0);
    EXPECT_EQ(rows_over_spare, 2u);
    EXPECT_EQ(over_spare_rows, fresh);
    EXPECT_EQ(over_own_rows, fresh);
    EXPECT_EQ(naming_after_load, 0);
    EXPECT_EQ(over_rows_before_load, fresh);
    EXPECT_TRUE(game.Errors().empty());
}

// The variable database and the input recording of the running game as a load leaves them,
// with what a save does not show: the type definitions and every type's marker.
struct LiveDatabase {
    std::vector<uint8_t> sections;
    std::vector<DbType> types;
    std::vector<std::pair<int32_t, int32_t>> markers;
    std::vector<uint8_t> recording_codes;
    std::vector<int32_t> recording_values;
    bool operator==(const LiveDatabase&) const = default;
};

LiveDatabase LiveDatabaseNow() {
    LiveDatabase live;
    live.types = VariableDB().Types;
    for (const DbTypeData& type : VariableDB().TypeData)
        live.markers.emplace_back(type.Marker, type.NamingMode);
    live.recording_codes = LiveInputRecorder().EntryCodes;
    live.recording_values = LiveInputRecorder().EntryValues;
    live.sections = LiveStateBytes();
    return live;
}

// The save file opened and checked, its stream at the first section.
struct OpenedSaveFile {
    SaveStream stream;
    OpenedSave opened;
};
OpenedSaveFile OpenToSections(const fs::path& file) {
    OpenedSaveFile save;
    EXPECT_EQ(OpenSaveFile(ReadBytes(file), save.stream, Game().settings.GameTitle, save.opened),
              SaveHeaderCheck::Accepted);
    return save;
}

// Every section of the file read into the running game, the variable database included, as a
// load did before it took the rows its checked read had read.
LiveDatabase ReadIntoTheGameAgain(const fs::path& file) {
    auto [stream, opened] = OpenToSections(file);
    EXPECT_TRUE(DeserialiseIntoLiveGame(stream));
    EXPECT_EQ(CheckSaveTrailer(stream, opened), SaveTrailerCheck::Accepted);
    return LiveDatabaseNow();
}

// Removes the marker and naming mode of the one type record: the record of the older form.
void DropTypeMarker(std::vector<uint8_t>& plain) {
    const std::vector<uint8_t> record = {111, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    const auto at = std::search(plain.begin(), plain.end(), record.begin(), record.end());
    ASSERT_NE(at, plain.end());
    plain.erase(at + 5, at + 13);
}

// Format 141 has everything of 142 but the pad button layout, SystemState's last int.
void MakeFormat141(std::vector<uint8_t>& plain) {
    const std::vector<size_t> sizes = LiveSectionSizes();
    const size_t layout = SectionsStart(plain) + sizes[0] + sizes[1] - 4;
    plain.erase(plain.begin() + ptrdiff_t(layout), plain.begin() + ptrdiff_t(layout) + 4);
    plain[23 + size_t(At16(plain, 21))] = 141;
}

// Puts an input recording of two entries where the file's last section holds none.
void AddInputRecording(std::vector<uint8_t>& plain, size_t at) {
    ASSERT_EQ(plain[at], 0);
    const std::vector<uint8_t> recording = {1, 2, 0, 0, 0, 3, 40, 250, 9, 0, 1, 0};
    plain.erase(plain.begin() + ptrdiff_t(at));
    plain.insert(plain.begin() + ptrdiff_t(at), recording.begin(), recording.end());
}

struct AppliedLoadCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change_file;
    std::function<void()> before_load;
};

// A load applied to the game takes the variable tables and the variable-database rows its
// checked read of the file read already where reading the section again could give nothing else.
// Whatever it does, the game must end as a second read of every section leaves it. The game's
// database file gives its type naming mode 1 where the save's type records give 0, so a record
// without its own keeps a value a taken row would not have. The database settings the read depends
// on can differ between the slot read and the reload of the database files: an older file version
// reads no item defaults, the other text encoding gives other names. A store made over other sizes
// reads the saved sets into larger ones.
TEST(SaveFile, AnAppliedLoadLeavesTheGameAsASecondReadOfEverySectionDoes) {
    const std::vector<AppliedLoadCase> cases = {
        {"UTF-8 texts", [](std::vector<uint8_t>&) {}, [] {}},
        {"code-page texts", [](std::vector<uint8_t>& plain) { plain[kSaveEncodingOffset] = 0; },
         [] {}},
        {"format 141", MakeFormat141, [] {}},
        {"type record without marker",
         [](std::vector<uint8_t>& plain) {
             MakeFormat141(plain);
             DropTypeMarker(plain);
         },
         [] {}},
        {"database file version changed after the databases were read",
         [](std::vector<uint8_t>&) {}, [] { Databases().DbFileVersion = 0xC0; }},
        {"database texts read as another encoding", [](std::vector<uint8_t>&) {},
         [] { Databases().LastDataTextUtf8 = !Databases().LastDataTextUtf8; }},
        {"slot read before for one of its variables", [](std::vector<uint8_t>&) {},
         [] {
             ClearSaveCaches();
             EXPECT_EQ(ReadSlotVariable(6, 2'000'005, kDefaultSavePrefix), 4);
         }},
    };
    json description = SaveGame();
    json& party = description["variable_database"]["types"][0];
    party["name"] = "仲間";
    party["naming_mode"] = 1;
    party["items"][0]["name"] = "体力";
    party["items"][0]["default"] = 7;
    test_support::FrameDriver game(description);
    PlayFrames(game, 1, [&](int) {
        for (const AppliedLoadCase& c : cases) {
            SCOPED_TRACE(c.name);
            ChangeLiveGame(4);
            VariableDB().TypeData[0].NamingMode = 0;
            SetDbDataCount(VariableDB(), 0, 5);
            DbSetString(VariableDB(), 0, 4, 1, "row four");
            ASSERT_TRUE(SaveToSlot(6, kDefaultSavePrefix));
            std::vector<uint8_t> plain = PlainCopy(ReadBytes(SlotPath(game, 6)));
            AddInputRecording(plain, SectionsStart(plain) + LiveStateBytes().size() - 1);
            c.change_file(plain);
            WriteBytes(SlotPath(game, 6), plain);
            ChangeLiveGame(9);
            SetDbDataCount(VariableDB(), 0, 2);

            LiveInputRecorder().EntryCodes.clear();
            LiveInputRecorder().EntryValues.clear();
            c.before_load();
            ASSERT_TRUE(LoadSlot(6, true, false, kDefaultSavePrefix));
            const LiveDatabase applied = LiveDatabaseNow();
            EXPECT_EQ(DbDataCount(VariableDB(), 0), 5);
            EXPECT_EQ(DbGetString(VariableDB(), 0, 4, 1), "row four");
            // The slot's snapshot gave its sections away; the slot still answers as its file.
            EXPECT_EQ(ReadSlotVariable(6, 2'000'005, kDefaultSavePrefix), 4);
            EXPECT_EQ(ReadSlotStringVariable(6, 3'000'002, kDefaultSavePrefix), "text 4");
            ChangeLiveGame(11);
            LiveInputRecorder().EntryCodes.clear();
            LiveInputRecorder().EntryValues.clear();
            const LiveDatabase read_again = ReadIntoTheGameAgain(SlotPath(game, 6));
            EXPECT_TRUE(applied == read_again);
            EXPECT_EQ(applied.markers, read_again.markers);
            EXPECT_EQ(applied.recording_values, (std::vector<int32_t>{40, 0x10009}));
        }
    });
    EXPECT_TRUE(game.Errors().empty());
}

// A snapshot whose store held more than a new one when it read the file holds what a read into
// the game's new store would not give: the game reads the section itself.
TEST(SaveFile, TablesReadOverAnUsedStoreAreNotTakenByTheGame) {
    test_support::FrameDriver game(SaveGame());
    std::vector<uint8_t> applied;
    std::vector<uint8_t> read_again;
    PlayFrames(game, 1, [&](int) {
        ChangeLiveGame(2);
        ASSERT_TRUE(SaveToSlot(6, kDefaultSavePrefix));
        SaveStream stream = OpenToSections(SlotPath(game, 6)).stream;
        ASSERT_FALSE(::testing::Test::HasFailure());
        const size_t sections_start = stream.position;
        SaveSnapshot snapshot;
        snapshot.Variables.StringVariables.assign(kNormalVariables * 2, "held before");
        ASSERT_TRUE(DeserialiseState(snapshot, stream));
        stream.position = sections_start;
        ChangeLiveGame(7);
        ASSERT_TRUE(DeserialiseIntoLiveGame(stream, &snapshot));
        applied = LiveStateBytes();
        ChangeLiveGame(7);
        read_again = ReadIntoTheGameAgain(SlotPath(game, 6)).sections;
    });
    EXPECT_EQ(applied, read_again);
    EXPECT_TRUE(game.Errors().empty());
}

// The game's new store, made while the game is reset for a load after the slot was read, can
// hold more variables than the store the slot was read into: the saved sets go into its larger
// tables as a second read of every section puts them.
TEST(SaveFile, AGameStoreLargerThanTheSlotReadsTakesTheSavedSets) {
    test_support::FrameDriver game(SaveGame());
    LiveDatabase applied;
    LiveDatabase read_again;
    PlayFrames(game, 1, [&](int) {
        ChangeLiveGame(4);
        ASSERT_TRUE(SaveToSlot(6, kDefaultSavePrefix));
        SaveStream stream = OpenToSections(SlotPath(game, 6)).stream;
        ASSERT_FALSE(::testing::Test::HasFailure());
        const size_t sections_start = stream.position;
        SaveSnapshot snapshot;
        ASSERT_TRUE(DeserialiseState(snapshot, stream));
        const auto more_variables = [] {
            SetDbDataCount(SystemDB(), 14, kNormalVariables + 20);
            SetDbDataCount(SystemDB(), 16, kSpareVariables + 2);
        };
        ChangeLiveGame(9);
        more_variables();
        stream.position = sections_start;
        ASSERT_TRUE(DeserialiseIntoLiveGame(stream, &snapshot));
        EXPECT_EQ(GameVariables().ReadVariable(2'000'005), 4);
        EXPECT_EQ(GameVariables().ReadStringVariable(3'000'002), "text 4");
        applied = LiveDatabaseNow();
        ChangeLiveGame(11);
        more_variables();
        read_again = ReadIntoTheGameAgain(SlotPath(game, 6));
    });
    EXPECT_TRUE(applied == read_again);
    EXPECT_TRUE(game.Errors().empty());
}

// The disk as a load sees the variable database's ".project" file: kept in memory, and there while
// the slot is read and while the game's databases are loaded again (it is opened right after
// their ".dat" file), gone when the game then reads the save's section itself.
class ProjectGoneAfterTheReload : public kit::ArchiveProvider {
  public:
    explicit ProjectGoneAfterTheReload(std::string bytes) : bytes_(std::move(bytes)) {}

    std::unique_ptr<kit::ArchiveStream> Open(const std::string& path) override {
        const bool after_dat = EndsWith(last_, "BasicData/CDataBase.dat");
        last_ = path;
        if (!EndsWith(path, "BasicData/CDataBase.project")) return nullptr;
        if (::Game().control.ResetFlag != 0 && !after_dat) return nullptr;
        return std::make_unique<test_support::MemoryStream>(bytes_);
    }
    bool Find(const std::string&, std::vector<kit::FindEntry>*) override { return false; }

  private:
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    std::string bytes_;
    std::string last_;
};

// A load that fails after the game took sections of the slot's snapshot leaves the slot to be read
// from its file again. Here the variable database's ".project" file is gone once the game's
// databases are loaded again, and the game reads the section itself (the slot was read under
// another database file version): the load ends the game.
TEST(SaveFile, AFailedLoadLeavesTheSlotToBeReadAgainForItsVariables) {
    test_support::FrameDriver game(SaveGame());
    bool loaded = true;
    int32_t run_state = 0;
    int32_t number = 0;
    std::string text;
    const int result = game.Run(1, [&](int) {
        ChangeLiveGame(4);
        ASSERT_TRUE(SaveToSlot(6, kDefaultSavePrefix));
        ChangeLiveGame(9);
        const fs::path project = Game().globals.DataFolderPath + "BasicData/CDataBase.project";
        const std::vector<uint8_t> project_bytes = ReadBytes(project);
        fs::remove(project);
        kit::SetArchiveProvider(std::make_shared<ProjectGoneAfterTheReload>(
            std::string(project_bytes.begin(), project_bytes.end())));
        const int32_t file_version = Databases().DbFileVersion;
        Databases().DbFileVersion = 0xC0;
        loaded = LoadSlot(6, true, false, kDefaultSavePrefix);
        run_state = Game().control.RunState;
        kit::SetArchiveProvider(nullptr);
        WriteBytes(project, project_bytes);
        Databases().DbFileVersion = file_version;
        number = ReadSlotVariable(6, 2'000'005, kDefaultSavePrefix);
        text = ReadSlotStringVariable(6, 3'000'002, kDefaultSavePrefix);
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(run_state, -1);
    EXPECT_EQ(ShutdownGame(result), 1);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(text, "text 4");
}

// The variable database's ".project" file is gone when a slot is read: the load cannot judge
// the file, says why, and ends the game with a failure status.
TEST(SaveFile, ALoadWithoutTheVariableDatabaseDefinitionsEndsTheGameWithAFailure) {
    test_support::FrameDriver game(SaveGame());
    bool loaded = true;
    const int result = game.Run(1, [&](int) {
        ASSERT_TRUE(SaveToSlot(7, kDefaultSavePrefix));
        ClearSaveCaches();
        fs::remove(Game().globals.DataFolderPath + "BasicData/CDataBase.project");
        loaded = LoadSlot(7, true, false, kDefaultSavePrefix);
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ShutdownGame(result), 1);
    ASSERT_FALSE(game.Backend().MessageBoxes().empty());
    EXPECT_NE(game.Backend().MessageBoxes().back().text.find("CDataBase.project"),
              std::string::npos);
}

// Takes away the root user's right to write anywhere while it lives, so that a folder without
// write permission refuses the test too.
class WithoutFileOverride {
  public:
    WithoutFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        reduced[0].effective &= ~(1u << CAP_DAC_READ_SEARCH);
        syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutFileOverride() { syscall(SYS_capset, &header_, saved_); }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

TEST(SaveFile, AFailedSaveLeavesTheOldFileByteForByte) {
    test_support::FrameDriver game(SaveGame());
    std::vector<uint8_t> before;
    bool saved = true;
    PlayFrames(game, 1, [&](int) {
        ASSERT_TRUE(SaveToSlot(6, kDefaultSavePrefix));
        before = ReadBytes(SlotPath(game, 6));
        ChangeLiveGame(5);
        const fs::path folder = game.PathOf("Save");
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec);
        {
            WithoutFileOverride guard;
            saved = SaveToSlot(6, kDefaultSavePrefix);
        }
        fs::permissions(folder, fs::perms::owner_all);
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(SlotPath(game, 6)), before);
    ASSERT_FALSE(game.Errors().empty());
    EXPECT_EQ(game.Errors().back().line1,
              LookupMessageText("エラー：セーブデータが保存できませんでした、ファイルのアクセス権限"
                                "を確認してください"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(game.PathOf("Save")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"SaveData06.sav"});
}

}  // namespace
}  // namespace save_test
