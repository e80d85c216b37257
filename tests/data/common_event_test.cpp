// "CommonEvent.dat" and extra common-event files: round trips through gamebuild's writer and
// the loaders in every form, the record's marker chain, start conditions and damaged files.

#include "data/common/common_event.h"

#include <gtest/gtest.h>

#include <functional>

#include "common_writer.h"
#include "core/text/text_encoding.h"
#include "event_test_support.h"
#include "messages/message_dictionary.h"

namespace {

using nlohmann::json;

const char* kFullEvent = R"({
  "marker": 7, "id": 55, "name": "戦闘開始", "trigger": 49, "condition_variable": 2000003,
  "condition_value": -4, "options": [1, 2],
  "commands": [{"code": 121, "args": [1, 2]}, {"code": 101, "strings": ["テキスト"]}],
  "extra_bytes": [3, 4], "note": "メモ",
  "settings": {"texts": ["a","b","c","d","e","f","g","h","i","j","k","l"],
               "bytes": [1,2,3], "text_lists": [["x","y"]], "int_lists": [[1,2,3],[4]],
               "ints": [9,8,7,6,5,4]},
  "extra_value": 12, "self_variable_names": ["HP", "", "名前"], "extra_text": "追加",
  "return_text": "戻り", "return_variable": 17})";

class CommonEventTest : public event_test::DataFileTest {
  protected:
    DataLoadStatus Load(const json& file, CommonEventList& list) {
        WriteFile("BasicData/CommonEvent.dat", gamebuild::WriteCommonEventFile(file));
        return LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat");
    }
    std::string DamagedText() const {
        return ReplaceAll(LookupMessageText("コモンイベントファイル \"%s\"が破損しています。"),
                          "%s", folder() + "BasicData/CommonEvent.dat");
    }
    size_t VersionMessages() const {
        size_t count = 0;
        for (const auto& box : boxes()) count += box.caption == LookupMessageText("読み込み失敗");
        return count;
    }
};

void ExpectFullEvent(const CommonEvent& event, int32_t id) {
    EXPECT_EQ(event.Id, id);
    EXPECT_EQ(event.Name, "戦闘開始");
    EXPECT_EQ(event.Trigger, 49);
    EXPECT_EQ(event.ConditionVariable, 2000003);
    EXPECT_EQ(event.ConditionValue, -4);
    EXPECT_EQ(event.Options[0], 1);
    EXPECT_EQ(event.Options[1], 2);
    ASSERT_EQ(event.Commands.size(), 3u);
    EXPECT_EQ(event.Commands[0].IntArgs, (std::vector<int32_t>{121, 1, 2}));
    EXPECT_EQ(event.Commands[1].StringArgs, std::vector<std::string>{"テキスト"});
    EXPECT_EQ(event.Commands[2].Code(), kEndOfCommandList);
    EXPECT_EQ(event.Settings().ExtraBytes, (std::vector<uint8_t>{3, 4}));
    EXPECT_EQ(event.Settings().Note, "メモ");
    EXPECT_EQ(event.Settings().Lists().SettingTexts.size(), 12u);
    EXPECT_EQ(event.Settings().Lists().SettingTexts[11], "l");
    EXPECT_EQ(event.Settings().Lists().SettingBytes,
              (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(event.Settings().Lists().SettingTextLists.size(), 10u);
    EXPECT_EQ(event.Settings().Lists().SettingTextLists[0], (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(event.Settings().Lists().SettingIntLists[1], std::vector<int32_t>{4});
    EXPECT_EQ(event.Settings().Lists().SettingInts, (std::vector<int32_t>{9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(event.Settings().ExtraValue, 12);
    ASSERT_EQ(event.Settings().Lists().SelfVariableNames.size(), 100u);
    EXPECT_EQ(event.Settings().Lists().SelfVariableNames[2], "名前");
    EXPECT_EQ(event.Settings().ExtraText, "追加");
    EXPECT_EQ(event.Settings().ReturnText, "戻り");
    EXPECT_EQ(event.ReturnVariable, 17);
}

TEST_F(CommonEventTest, RoundTripsInEveryForm) {
    const char* forms[] = {
        R"({})",
        R"({"utf8": false})",
        R"({"seeds": [0, 9, 0]})",
        R"({"form": "scrambled", "seeds": [200, 1, 77]})",
        R"({"form": "keyed", "seeds": [5, 6, 7], "key": [1, 2, 3, 4]})",
        R"({"form": "keyed", "seeds": [0, 0, 0], "utf8": false})",
        R"({"version": 143, "trailer": 143})",
        R"({"version": 201})",
    };
    for (const char* form : forms) {
        json file = {{"events", {json::parse(kFullEvent), json::parse(kFullEvent)}}};
        file.update(json::parse(form));
        CommonEventList list;
        ASSERT_EQ(Load(file, list), DataLoadStatus::Ok) << form;
        ASSERT_EQ(list.Events.size(), 2u);
        ExpectFullEvent(list.Events[0], 0);
        ExpectFullEvent(list.Events[1], 1);
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CommonEventTest, FollowsTheMarkerChain) {
    struct Case {
        const char* json;
        size_t setting_texts;  // 11 when the settings block was not read
        bool self_names, extra_text, return_setting;
        size_t version_messages;
    };
    const Case cases[] = {
        {R"({"sections": 0})", 11, false, false, false, 0},
        {R"({"sections": 1})", 12, false, false, false, 0},
        {R"({"sections": 2})", 12, true, false, false, 0},
        {R"({"sections": 3})", 12, true, true, false, 0},
        {R"({"sections": 4})", 12, true, true, true, 0},
        {R"({"markers": [143, 143]})", 12, false, false, false, 0},
        // An unknown first marker: the message, then the settings block as for 0x8F.
        {R"({"markers": [133, 143]})", 12, false, false, false, 1},
        // Unknown markers later end the record after the message.
        {R"({"markers": [144, 133]})", 12, false, false, false, 1},
        {R"({"markers": [144, 144, 133]})", 12, true, false, false, 1},
        {R"({"markers": [144, 144, 145, 7]})", 12, true, true, false, 1},
        {R"({"markers": [144, 144, 145, 146, 0]})", 12, true, true, true, 1},
    };
    for (const auto& c : cases) {
        json event = json::parse(kFullEvent);
        event.update(json::parse(c.json));
        // A second record shows that each record ends where the chain says.
        CommonEventList list;
        const size_t messages_before = VersionMessages();
        ASSERT_EQ(Load({{"events", {event, json::parse(kFullEvent)}}}, list), DataLoadStatus::Ok)
            << c.json;
        const CommonEvent& read = list.Events.at(0);
        EXPECT_EQ(read.Settings().Lists().SettingTexts.size(), c.setting_texts) << c.json;
        EXPECT_EQ(read.Settings().Lists().SelfVariableNames[2], c.self_names ? "名前" : "")
            << c.json;
        EXPECT_EQ(read.Settings().Lists().SelfVariableNames.size(), 100u);
        EXPECT_EQ(read.Settings().ExtraText, c.extra_text ? "追加" : "") << c.json;
        EXPECT_EQ(read.ReturnVariable, c.return_setting ? 17 : -1) << c.json;
        EXPECT_EQ(VersionMessages() - messages_before, c.version_messages) << c.json;
        ExpectFullEvent(list.Events.at(1), 1);
    }
}

TEST_F(CommonEventTest, AZeroMarkerIsADamagedRecord) {
    const char* cases[] = {
        R"({"marker": 0})",
        R"({"markers": [0]})",
        R"({"markers": [144, 0]})",
        R"({"markers": [144, 144, 0]})",
        R"({"markers": [144, 144, 145, 0]})",
    };
    for (const char* c : cases) {
        json event = json::parse(kFullEvent);
        event.update(json::parse(c));
        CommonEventList list;
        const size_t before = boxes().size();
        ASSERT_EQ(
            Load({{"events", {json::parse(kFullEvent), event, json::parse(kFullEvent)}}}, list),
            DataLoadStatus::Failed)
            << c;
        ASSERT_EQ(boxes().size(), before + 1) << c;
        EXPECT_EQ(boxes().back().caption, "Error");
        EXPECT_EQ(boxes().back().text, DamagedText());
        // What was read before the damaged record stays.
        ExpectFullEvent(list.Events.at(0), 0);
    }
}

TEST_F(CommonEventTest, ReadsTheSmallRecordsAsStored) {
    CommonEventList list;
    ASSERT_EQ(Load(json::parse(R"({"events": [{"sections": 0, "extra_bytes": []}]})"), list),
              DataLoadStatus::Ok);
    const CommonEvent& event = list.Events.at(0);
    EXPECT_EQ(event.Settings().ExtraBytes, std::vector<uint8_t>{0});
    EXPECT_EQ(event.Settings().Note, "");
    EXPECT_EQ(event.Settings().Lists().SettingTexts.size(), 11u);
    EXPECT_EQ(event.Settings().Lists().SettingInts.size(), 5u);
    EXPECT_EQ(event.ReturnVariable, -1);
    // A count of 0 empties the list; construction alone adds the default entry.
    ASSERT_EQ(Load(json::object(), list), DataLoadStatus::Ok);
    EXPECT_TRUE(list.Events.empty());
    EnsureCommonEventListNotEmpty(list);
    EXPECT_EQ(list.Events.size(), 1u);
}

TEST_F(CommonEventTest, RefusesWrongVersionAndTrailerBytesSilently) {
    for (const char* c :
         {R"({"version": 144, "trailer": 201})", R"({"version": 145})", R"({"trailer": 146})"}) {
        CommonEventList list;
        EXPECT_EQ(Load(json::parse(c), list), DataLoadStatus::Failed) << c;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CommonEventTest, ReportsAMissingFile) {
    CommonEventList list;
    EXPECT_EQ(LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat"),
              DataLoadStatus::Failed);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, LookupMessageText("コモンイベントデータの読み込みに失敗しました"));
}

TEST_F(CommonEventTest, RefusesEveryTruncationAndImpossibleCounts) {
    const std::string bytes =
        gamebuild::WriteCommonEventFile({{"events", {json::parse(kFullEvent)}}});
    for (size_t size = 10; size < bytes.size(); ++size) {
        WriteFile("BasicData/CommonEvent.dat", bytes.substr(0, size));
        CommonEventList list;
        const auto status = LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat");
        EXPECT_EQ(status, DataLoadStatus::Failed) << size;
    }
    const char* counts[] = {
        R"({"count": 2147483647})",
        R"({"count": -3})",
    };
    for (const char* c : counts) {
        std::string file = gamebuild::WriteCommonEventFile(json::parse(c));
        CommonEventList list;
        WriteFile("BasicData/CommonEvent.dat", file);
        EXPECT_EQ(LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat"),
                  DataLoadStatus::Failed);
    }
    // A settings list whose count claims more than the data holds.
    std::string file = gamebuild::WriteCommonEventFile(
        json::parse(R"({"events": [{"extra_bytes": [], "sections": 1, "raw_commands": true,
                                    "commands": [{"code": -1}]}]})"));
    // header, version, count; marker, id, trigger, variable, value, options, name, one
    // command, extra-byte count; then the first marker and the settings block's first count.
    const size_t marker = 10 + 1 + 4 + (1 + 4 + 1 + 4 + 4 + 2 + 5 + 12 + 4);
    ASSERT_EQ(static_cast<uint8_t>(file[marker]), 0x8F);
    file[marker + 4] = 0x7F;
    WriteFile("BasicData/CommonEvent.dat", file);
    CommonEventList list;
    EXPECT_EQ(LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat"),
              DataLoadStatus::Failed);
    EXPECT_EQ(boxes().back().text, DamagedText());
}

TEST_F(CommonEventTest, AFailedCheckValueIsFatal) {
    CommonEventList list;
    EXPECT_EQ(Load(json::parse(R"({"form": "scrambled", "seeds": [1, 1, 1],
                                   "wrong_check": true})"),
                   list),
              DataLoadStatus::Fatal);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "BasicData/CommonEvent.dat.broken"));
}

TEST_F(CommonEventTest, LoadsExtraFilesAfterTheList) {
    WriteFile("extra.common", gamebuild::WriteExtraCommonEventFile(
                                  {{"events", {json::parse(kFullEvent), json::parse(kFullEvent)}},
                                   {"utf8", false}}));
    CommonEventList list;
    ResizeCommonEventList(list, 250);
    list.Events[10].Name = "keep";
    EXPECT_EQ(LoadExtraCommonEvents(list, folder() + "extra.common", 300), 2);
    ASSERT_EQ(list.Events.size(), 302u);
    EXPECT_EQ(list.Events[10].Name, "keep");
    EXPECT_EQ(list.Events[270].Id, 270);
    EXPECT_EQ(list.Events[270].Name, "");
    ExpectFullEvent(list.Events[300], 300);
    ExpectFullEvent(list.Events[301], 301);
    // Into the middle of a list: no growth.
    EXPECT_EQ(LoadExtraCommonEvents(list, folder() + "extra.common", 5), 2);
    ASSERT_EQ(list.Events.size(), 302u);
    ExpectFullEvent(list.Events[6], 6);
}

// Most events keep the editor's defaults; only those with settings of their own hold a block of
// them, and a record read over an event keeps the parts it leaves out.
TEST_F(CommonEventTest, OnlyEventsWithSettingsOfTheirOwnHoldThem) {
    CommonEventList list;
    ASSERT_EQ(Load({{"events", {json::object(), json::parse(kFullEvent), json::object()}}}, list),
              DataLoadStatus::Ok);
    ASSERT_EQ(list.Events.size(), 3u);
    EXPECT_FALSE(list.Events[0].HasOwnSettings());
    EXPECT_TRUE(list.Events[0].Settings().IsDefault());
    EXPECT_EQ(list.Events[0].Settings().Lists().SelfVariableNames.size(), 100u);
    ExpectFullEvent(list.Events[1], 1);
    EXPECT_TRUE(list.Events[1].HasOwnSettings());
    EXPECT_FALSE(list.Events[2].HasOwnSettings());

    const CommonEvent copy = list.Events[1];
    ExpectFullEvent(copy, 1);

    json bare = json::parse(kFullEvent);
    bare.update(json::parse(R"({"sections": 0, "extra_bytes": []})"));
    WriteFile("extra.common",
              gamebuild::WriteExtraCommonEventFile({{"events", {bare, json::object()}}}));
    ASSERT_EQ(LoadExtraCommonEvents(list, folder() + "extra.common", 1), 2);
    const CommonEventSettings& kept = list.Events[1].Settings();
    EXPECT_EQ(kept.Lists().SettingTexts.size(), 11u);
    EXPECT_EQ(kept.Lists().SelfVariableNames[2], "名前");
    EXPECT_EQ(kept.ExtraText, "追加");
    EXPECT_EQ(kept.Note, "メモ");
    EXPECT_EQ(list.Events[1].ReturnVariable, 17);
    EXPECT_FALSE(list.Events[2].HasOwnSettings());
    // An event whose own settings are read back to the defaults lets them go, whichever
    // setting differed.
    WriteFile("plain.common", gamebuild::WriteExtraCommonEventFile({{"events", {json::object()}}}));
    const std::function<void(CommonEventSettings&)> changes[] = {
        [](CommonEventSettings& s) { s.ExtraText = "x"; },
        [](CommonEventSettings& s) { s.Note = "x"; },
        [](CommonEventSettings& s) { s.EditableLists().SelfVariableNames.Set(99, "x"); },
        [](CommonEventSettings& s) { s.EditableLists().SelfVariableNames = TextList(3); },
        [](CommonEventSettings& s) { s.EditableLists().SettingTexts.Set(10, "x"); },
        [](CommonEventSettings& s) { s.EditableLists().SettingTextLists[9] = {"x"}; },
        [](CommonEventSettings& s) { s.EditableLists().SettingInts[4] = 1; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        CommonEventList one;
        changes[i](one.Events[0].EditableSettings());
        ASSERT_EQ(LoadExtraCommonEvents(one, folder() + "plain.common", 0), 1);
        EXPECT_FALSE(one.Events[0].HasOwnSettings()) << i;
        EXPECT_EQ(one.Events[0].Settings().Lists().SelfVariableNames.size(), 100u) << i;
    }
}

// Settings that differ from the editor's only outside their lists hold no lists of their own:
// the lists read as the defaults. Lists that differ are held, read back over own lists that the
// record sets back to the defaults are let go, and a copy of an event holds a copy of them.
TEST_F(CommonEventTest, SettingsHoldTheirListsOnlyWhereTheyDiffer) {
    json head_only = json::parse(R"({"sections": 0, "extra_bytes": [1], "note": ""})");
    json default_lists = json::parse(R"({"sections": 4, "extra_bytes": [1], "note": "n",
                                         "self_variable_names": ["", ""]})");
    json own_names = json::parse(R"({"sections": 4, "self_variable_names": ["", "", "c"]})");
    json own_ints = json::parse(R"({"sections": 1, "settings": {"ints": [0, 0, 0, 5]}})");
    CommonEventList list;
    ASSERT_EQ(
        Load({{"events", json::array({head_only, default_lists, own_names, own_ints})}}, list),
        DataLoadStatus::Ok);
    ASSERT_EQ(list.Events.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const CommonEvent& event = list.Events[i];
        ASSERT_TRUE(event.HasOwnSettings()) << i;
        EXPECT_FALSE(event.Settings().HasOwnLists()) << i;
        EXPECT_TRUE(event.Settings().Lists().IsDefault()) << i;
        EXPECT_EQ(event.Settings().Lists().SettingTexts.size(), 11u) << i;
        EXPECT_EQ(event.Settings().Lists().SelfVariableNames.size(), 100u) << i;
    }
    EXPECT_EQ(list.Events[1].Settings().Note, "n");
    ASSERT_TRUE(list.Events[2].Settings().HasOwnLists());
    EXPECT_EQ(list.Events[2].Settings().Lists().SelfVariableNames[2], "c");
    ASSERT_TRUE(list.Events[3].Settings().HasOwnLists());
    EXPECT_EQ(list.Events[3].Settings().Lists().SettingInts[3], 5);

    CommonEvent copy = list.Events[2];
    copy.EditableSettings().EditableLists().SelfVariableNames.Set(2, "d");
    EXPECT_EQ(list.Events[2].Settings().Lists().SelfVariableNames[2], "c");
    EXPECT_EQ(copy.Settings().Lists().SelfVariableNames[2], "d");
    list.Events[1] = copy;
    EXPECT_EQ(list.Events[1].Settings().Lists().SelfVariableNames[2], "d");

    // Read over the event's own lists: the record's default settings block and empty names
    // leave the lists at the defaults, and they are let go while the note keeps the settings.
    WriteFile("again.common",
              gamebuild::WriteExtraCommonEventFile({{"events", json::array({default_lists})}}));
    ASSERT_EQ(LoadExtraCommonEvents(list, folder() + "again.common", 3), 1);
    ASSERT_TRUE(list.Events[3].HasOwnSettings());
    EXPECT_FALSE(list.Events[3].Settings().HasOwnLists());
    EXPECT_EQ(list.Events[3].Settings().Lists().SettingInts[3], 0);
}

// A settings block that differs from the editor's defaults anywhere, even in its last byte or
// in a count alone, is read as it is; the block of the defaults leaves an event with none of
// its own. Each record is followed by another that must read whole.
TEST_F(CommonEventTest, ReadsSettingsBlocksThatDifferAnywhereFromTheDefaults) {
    struct Case {
        const char* settings;
        std::function<bool(const CommonEventSettings&)> holds;
    };
    const Case cases[] = {
        {R"({})", [](const auto& s) { return s.IsDefault(); }},
        {R"({"texts": ["","","","","","","","","","","",""]})",
         [](const auto& s) {
             return s.Lists().SettingTexts.size() == 12 && s.Lists().SettingTexts.AllTextsEmpty();
         }},
        {R"({"texts": ["","","","","","","","","","",""]})",  // as stored by default
         [](const auto& s) { return s.IsDefault(); }},
        {R"({"texts": ["","","","","","","","","",""]})",
         [](const auto& s) { return s.IsDefault(); }},  // fewer texts: the list keeps 11
        {R"({"bytes": [0,0,0,0,0,0,0,0,0,1]})",
         [](const auto& s) { return s.Lists().SettingBytes[9] == 1; }},
        {R"({"text_lists": [[],[],[],[],[],[],[],[],[],["x"]]})",
         [](const auto& s) { return s.Lists().SettingTextLists[9] == TextList{"x"}; }},
        {R"({"int_lists": [[],[],[],[],[],[],[],[],[],[0]]})",
         [](const auto& s) { return s.Lists().SettingIntLists[9] == std::vector<int32_t>{0}; }},
        {R"({"text_lists": [[],[],[],[],[],[],[],[],[],[],["y"]]})",  // more lists than ten
         [](const auto& s) {
             return s.Lists().SettingTextLists.size() == 11 &&
                    s.Lists().SettingTextLists[10] == TextList{"y"};
         }},
        {R"({"int_lists": [[],[],[],[],[],[],[],[],[],[],[7]]})",
         [](const auto& s) {
             return s.Lists().SettingIntLists.size() == 11 &&
                    s.Lists().SettingIntLists[10] == std::vector<int32_t>{7};
         }},
        {R"({"ints": [0,0,0,0,1]})", [](const auto& s) { return s.Lists().SettingInts[4] == 1; }},
        {R"({"ints": [0,0,0,0,16777216]})",  // the block's very last byte
         [](const auto& s) { return s.Lists().SettingInts[4] == 16777216; }},
        {R"({"ints": [0,0,0,0,0,0]})",
         [](const auto& s) { return s.Lists().SettingInts.size() == 6; }},
    };
    for (const bool utf8 : {true, false}) {
        for (const auto& c : cases) {
            json event = json::parse(R"({"sections": 1})");
            event["settings"] = json::parse(c.settings);
            CommonEventList list;
            ASSERT_EQ(Load({{"events", {event, json::parse(kFullEvent)}}, {"utf8", utf8}}, list),
                      DataLoadStatus::Ok)
                << c.settings;
            EXPECT_TRUE(c.holds(list.Events[0].Settings())) << c.settings << " " << utf8;
            ExpectFullEvent(list.Events[1], 1);
        }
    }
}

// A record that stores fewer than the 11 setting texts holds empty ones after those it stores,
// never those of the record read before it, in either encoding and whether the event held
// settings of its own or not (the texts of a run are read as views kept from record to record).
TEST_F(CommonEventTest, SettingTextsARecordLeavesOutAreEmpty) {
    const json before = json::parse(
        R"({"sections": 1, "settings": {"texts": ["a","b","c","d","e","f","g","h","i","j","k"]}})");
    const json after = json::parse(R"({"sections": 1, "settings": {"texts": ["x","y","z"]}})");
    const std::vector<std::string> expected = {"x", "y", "z", "", "", "", "", "", "", "", ""};
    for (const bool utf8 : {true, false}) {
        for (const bool over_own : {false, true}) {
            CommonEventList list;
            if (over_own) {
                list.Events.emplace_back();
                list.Events[1].EditableSettings().EditableLists().SettingTexts.Set(5, "old");
            }
            ASSERT_EQ(Load({{"events", {before, after}}, {"utf8", utf8}}, list),
                      DataLoadStatus::Ok);
            const TextList& texts = list.Events[1].Settings().Lists().SettingTexts;
            ASSERT_EQ(texts.size(), expected.size()) << utf8 << over_own;
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(texts[i], expected[i]) << utf8 << " " << over_own << " " << i;
            EXPECT_EQ(list.Events[0].Settings().Lists().SettingTexts[10], "k") << utf8 << over_own;
        }
    }
}

// Empty texts come in runs (self-variable names, setting texts), stored by the editor as a
// length of 1 and the closing NUL, yet a text may also be stored as a length of 0 or with bytes
// after its NUL. Every form reads as an empty text, in either encoding, and a run that holds a
// text anywhere keeps it.
TEST_F(CommonEventTest, ReadsRunsOfEmptyTextsInEveryStoredForm) {
    const std::string stored_empty("\x01\0\0\0\0", 5);
    struct Case {
        const char* name;
        const char* event;
        std::string name_50;  // the stored form of self-variable name 50, "" to keep it
        bool own;
        size_t name_index, setting_index;  // where a text is expected (100, 11: none)
    };
    const Case cases[] = {
        {"all empty", R"({})", "", false, 100, 11},
        {"last name",
         R"({"self_variable_names": [)"
         R"("","","","","","","","","","","","","","","","","","","","",)"
         R"("","","","","","","","","","","","","","","","","","","","",)"
         R"("","","","","","","","","","","","","","","","","","","","",)"
         R"("","","","","","","","","","","","","","","","","","","","",)"
         R"("","","","","","","","","","","","","","","","","","","","名前"]})",
         "", true, 99, 11},
        {"last setting text", R"({"settings": {"texts": ["","","","","","","","","","","名前"]}})",
         "", true, 100, 10},
        {"length 0", R"({})", std::string("\0\0\0\0", 4), false, 100, 11},
        {"bytes after the NUL", R"({})", std::string("\x03\0\0\0\0AB", 7), false, 100, 11},
    };
    for (const bool utf8 : {true, false}) {
        for (const auto& c : cases) {
            std::string bytes = gamebuild::WriteExtraCommonEventFile(
                {{"events", {json::parse(c.event), json::parse(kFullEvent)}}, {"utf8", utf8}});
            if (!c.name_50.empty()) {
                // The first record's names are the first run of 100 stored empty texts.
                std::string run;
                for (int i = 0; i < 100; ++i) run += stored_empty;
                const size_t names = bytes.find(run);
                ASSERT_NE(names, std::string::npos) << c.name;
                bytes.replace(names + 50 * stored_empty.size(), stored_empty.size(), c.name_50);
            }
            WriteFile("runs.common", bytes);
            // Read into an event of the defaults, and over one whose own names differ.
            for (const bool over_own : {false, true}) {
                const std::string where = std::string(c.name) + (utf8 ? " utf8" : " code page") +
                                          (over_own ? " own" : "");
                CommonEventList list;
                if (over_own)
                    list.Events[0].EditableSettings().EditableLists().SelfVariableNames.Set(50,
                                                                                            "old");
                ASSERT_EQ(LoadExtraCommonEvents(list, folder() + "runs.common", 0), 2) << where;
                const CommonEvent& event = list.Events[0];
                EXPECT_EQ(event.HasOwnSettings(), c.own) << where;
                const TextList& names = event.Settings().Lists().SelfVariableNames;
                const TextList& texts = event.Settings().Lists().SettingTexts;
                ASSERT_EQ(names.size(), 100u);
                ASSERT_EQ(texts.size(), 11u);
                for (size_t i = 0; i < 100; ++i) {
                    EXPECT_EQ(names[i], i == c.name_index ? "名前" : "") << where << " " << i;
                }
                for (size_t i = 0; i < 11; ++i) {
                    EXPECT_EQ(texts[i], i == c.setting_index ? "名前" : "") << where << " " << i;
                }
                ExpectFullEvent(list.Events[1], 1);
            }
        }
    }
}

// The file is read where it lies: route texts, like every other item, come from its bytes.
TEST_F(CommonEventTest, ReadsRouteTextsOfItsCommands) {
    const auto event = json::parse(R"({"commands": [{"code": 201, "args": [1], "route":
        {"commands": [{"code": 40, "text": "se.ogg"}, {"code": 20, "text": "walk.png"}]}}]})");
    CommonEventList list;
    ASSERT_EQ(Load({{"events", {event}}}, list), DataLoadStatus::Ok);
    const MoveRoute& route = list.Events.at(0).Commands.at(0).MoveRoutes().at(0);
    ASSERT_EQ(route.Commands.size(), 2u);
    EXPECT_EQ(route.Commands[0].Text, "se.ogg");
    EXPECT_EQ(route.Commands[1].Text, "walk.png");
    WriteFile("extra.common", gamebuild::WriteExtraCommonEventFile({{"events", {event}}}));
    ASSERT_EQ(LoadExtraCommonEvents(list, folder() + "extra.common", 1), 1);
    EXPECT_EQ(list.Events.at(1).Commands.at(0).MoveRoutes().at(0).Commands.at(1).Text, "walk.png");
}

TEST_F(CommonEventTest, RefusesBadExtraFiles) {
    CommonEventList list;
    EXPECT_EQ(LoadExtraCommonEvents(list, folder() + "none.common", 1), -1);
    EXPECT_EQ(LoadExtraCommonEvents(list, folder(), 1), -1);  // a folder is no file
    WriteFile("magic.common", gamebuild::WriteExtraCommonEventFile({{"magic", 0x030C386E}}));
    EXPECT_EQ(LoadExtraCommonEvents(list, folder() + "magic.common", 1), -1);
    json damaged = json::parse(kFullEvent);
    damaged["marker"] = 0;
    WriteFile("damaged.common", gamebuild::WriteExtraCommonEventFile({{"events", {damaged}}}));
    EXPECT_EQ(LoadExtraCommonEvents(list, folder() + "damaged.common", 1), -1);
    const std::string bytes =
        gamebuild::WriteExtraCommonEventFile({{"events", {json::parse(kFullEvent)}}});
    for (size_t size = 0; size < bytes.size(); ++size) {
        WriteFile("cut.common", bytes.substr(0, size));
        EXPECT_EQ(LoadExtraCommonEvents(list, folder() + "cut.common", 1), -1) << size;
    }
}

TEST(StartCondition, ComparesByTheHighBitsOfTheTrigger) {
    std::map<int32_t, int32_t> variables = {{2000000, 13}, {15001207, 4}};
    const VariableReader read = [&](int32_t number) { return variables[number]; };
    struct Case {
        uint8_t trigger;
        int32_t variable, value;
        bool holds;
    };
    const Case cases[] = {
        {0x01, 2000000, 12, true}, {0x01, 2000000, 13, false},
        {0x11, 2000000, 13, true}, {0x21, 2000000, 13, true},
        {0x31, 2000000, 14, true}, {0x41, 2000000, 13, false},
        {0x51, 2000000, 12, true}, {0x6F, 2000000, 5, true},
        {0x6F, 2000000, 6, false}, {0x70, 2000000, 0, false},
        {0xF2, 2000000, 0, false}, {0x21, 1600007, 4, true},  // this common event's self variable 7
    };
    for (const auto& c : cases) {
        CommonEvent event;
        event.Id = 12;
        event.Trigger = c.trigger;
        event.ConditionVariable = c.variable;
        event.ConditionValue = c.value;
        EXPECT_EQ(TestStartCondition(event, read), c.holds)
            << int(c.trigger) << " " << c.variable << " " << c.value;
    }
}

}  // namespace
