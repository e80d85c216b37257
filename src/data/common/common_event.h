#pragma once

// Common events: the game's shared scripts, numbered command lists that run on a trigger or
// when another script calls them. All of them come from "BasicData/CommonEvent.dat"; event
// commands may append more from extra common-event files.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/data_file.h"
#include "data/common/name_index.h"
#include "data/events/event_command.h"
#include "data/events/variable_reader.h"
#include "data/storage/text_list.h"
#include "data/storage/thin_list.h"

// The editor's lists of a common event's settings: its setting texts, bytes, text lists, integer
// lists and integers, and the names of its self variables.
struct CommonEventSettingLists {
    TextList SettingTexts = TextList(11);
    ThinList<uint8_t> SettingBytes = ThinList<uint8_t>(10);
    std::vector<TextList> SettingTextLists = std::vector<TextList>(10);
    std::vector<ThinList<int32_t>> SettingIntLists = std::vector<ThinList<int32_t>>(10);
    ThinList<int32_t> SettingInts = ThinList<int32_t>(5);
    TextList SelfVariableNames = TextList(100);

    // Whether every list holds what a new common event's holds.
    bool IsDefault() const;
};

// The editor's settings of a common event: kept as read, never interpreted by the runtime.
struct CommonEventSettings {
    CommonEventSettings() = default;
    CommonEventSettings(const CommonEventSettings& other);
    CommonEventSettings& operator=(const CommonEventSettings& other);
    CommonEventSettings(CommonEventSettings&&) noexcept = default;
    CommonEventSettings& operator=(CommonEventSettings&&) noexcept = default;
    ~CommonEventSettings();

    ThinList<uint8_t> ExtraBytes = {0};  // grow-only
    std::string Note;
    int32_t ExtraValue = 0;
    std::string ExtraText;
    std::string ReturnText;

    // The lists (the defaults while the settings hold none of their own).
    const CommonEventSettingLists& Lists() const;
    bool HasOwnLists() const { return lists_ != nullptr; }
    // The settings' own lists, made from the defaults on first use.
    CommonEventSettingLists& EditableLists();
    // Lets the defaults stand for lists that hold nothing else again.
    void DropDefaultLists();

    // Whether every setting holds what a new common event holds.
    bool IsDefault() const;
    // Gives the settings block's lists (texts, bytes, text lists, integer lists and integers)
    // the values of a new common event, keeping blocks of the same size: every read of a record
    // starts from them.
    void ResetSettingsBlock();

  private:
    // A record whose settings differ from the editor's only in a note or a byte would otherwise
    // hold a dozen blocks of default lists, several times the bytes of the record itself: the
    // lists are held only when they differ.
    std::unique_ptr<CommonEventSettingLists> lists_;
};

struct CommonEvent {
    CommonEvent();  // one default command
    CommonEvent(const CommonEvent& other);
    CommonEvent& operator=(const CommonEvent& other);
    CommonEvent(CommonEvent&&) noexcept = default;
    CommonEvent& operator=(CommonEvent&&) noexcept = default;
    ~CommonEvent();

    int32_t Id = 0;  // its index in the list
    std::string Name;
    // Low 4 bits: trigger kind (1 auto-run, 2 parallel while the condition holds, 3 parallel
    // always, others: only when called); high 4 bits: comparison of the start condition.
    uint8_t Trigger = 0x20;
    int32_t ConditionVariable = 2000000;
    int32_t ConditionValue = 0;
    uint8_t Options[2] = {0, 0};
    std::vector<EventCommand> Commands;  // after loading the last command has code -1
    // Common self variable (0 to 99) whose value a call gives back; -1 none.
    int32_t ReturnVariable = -1;

    // The editor's settings (the defaults while the event holds none of its own).
    const CommonEventSettings& Settings() const;
    bool HasOwnSettings() const { return settings_ != nullptr; }
    // The event's own settings, made from the defaults on first use.
    CommonEventSettings& EditableSettings();
    // Lets the defaults stand for settings that hold nothing else again.
    void DropDefaultSettings();

  private:
    // A game holds thousands of common events and most keep the editor's defaults, which take
    // a dozen blocks: an event holds a block of settings only when they differ.
    std::unique_ptr<CommonEventSettings> settings_;
};

struct CommonEventList {
    CommonEventList();  // one default common event with id 0

    std::vector<CommonEvent> Events;  // the id of an event is its index
    // Filled by their users (start-up, the test-play reload, the extra-file command).
    NameIndex CommonEventNameIndex;                  // name -> id
    std::map<std::string, int32_t> CommonFileIndex;  // extra file name -> first index
};

void AppendCommonEventCommand(CommonEvent& event);
// An empty list becomes one default common event with id 0.
void EnsureCommonEventListNotEmpty(CommonEventList& list);
// Grows with default common events or shrinks to `count`, then sets every Id to its index.
void ResizeCommonEventList(CommonEventList& list, int32_t count);

// Loads `data_folder` + `file_name` ("BasicData/CommonEvent.dat") into the list. Failed after a
// message box when the file cannot be opened or holds a damaged record (the list then keeps what
// was read); Failed without a message for a wrong version or trailer byte; Fatal when the check
// value fails (the file has been renamed and reported; the program must end).
DataLoadStatus LoadCommonEvents(CommonEventList& list, std::string_view data_folder,
                                std::string_view file_name);

// Loads an extra common-event file (path used as given) into the list from `first_index` on,
// growing the list as needed. The number of common events read, or -1 when the file cannot be
// opened, has a wrong magic number or holds a damaged record.
int32_t LoadExtraCommonEvents(CommonEventList& list, std::string_view path, int32_t first_index);

// LoadExtraCommonEvents over the file's bytes. A record whose marker byte is 0 where the
// record's marker chain forbids it, a count that cannot be right or data running past the end
// is damage (-1); a marker value outside the chain shows the version message and reading goes
// on.
int32_t ReadExtraCommonEvents(CommonEventList& list, std::span<const uint8_t> bytes,
                              int32_t first_index);

// Whether the start condition holds.
bool TestStartCondition(const CommonEvent& event, const VariableReader& read_variable);
