/*
 * Implements common event records and their lazily held editor settings. Each CommonEvent owns its
 * CommonEventSettings, and those settings own their CommonEventSettingLists, each through a
 * unique_ptr that stays empty while the block would hold defaults. Readers get a shared static
 * default through Settings() or Lists(), while writers get their own block through
 * EditableSettings() or EditableLists(). DropDefaultSettings and DropDefaultLists free a block
 * that has become default again, and copying copies an owned block deeply. The file also sizes the
 * event list, keeps every Id equal to its index and tests a start condition.
 */
#include "data/common/common_event.h"

#include <algorithm>

namespace {

// Gives `list` `count` copies of `value`, in place when it holds `count` values already.
template <typename List, typename Value>
void ResetTo(List& list, size_t count, const Value& value) {
    if (list.size() == count) {
        std::fill(list.begin(), list.end(), value);
    } else {
        list.assign(count, value);
    }
}

// The size must match too, so 12 empty texts where 11 are expected are not default.
bool AllEmpty(const TextList& texts, size_t count) {
    return texts.size() == count && texts.AllTextsEmpty();
}

template <typename List>
bool AllZero(const List& list, size_t count) {
    return list.size() == count &&
           std::all_of(list.begin(), list.end(), [](auto value) { return value == 0; });
}

template <typename Lists>
bool AllListsEmpty(const Lists& lists, size_t count) {
    return lists.size() == count &&
           std::all_of(lists.begin(), lists.end(), [](const auto& list) { return list.empty(); });
}

void ResetTexts(TextList& texts, size_t count) {
    // An all-empty list of the right size is kept; anything else is replaced by a fresh TextList
    // of `count` texts.
    if (AllEmpty(texts, count)) return;
    texts = TextList(count);
}

template <typename Lists>
void ResetLists(Lists& lists, size_t count) {
    // Resizing, then clearing, leaves `count` empty lists and reuses the ones already there.
    lists.resize(count);
    for (auto& list : lists) list.clear();
}

const CommonEventSettings& DefaultSettings() {
    // One shared default block, built on first use, is returned whenever no own block exists.
    static const CommonEventSettings defaults;
    return defaults;
}

const CommonEventSettingLists& DefaultLists() {
    static const CommonEventSettingLists defaults;
    return defaults;
}

}  // namespace

bool CommonEventSettingLists::IsDefault() const {
    // The sizes 11, 10, 10, 10, 5 and 100 are the ones the struct's members start with.
    return AllEmpty(SettingTexts, 11) && AllZero(SettingBytes, 10) &&
           AllListsEmpty(SettingTextLists, 10) && AllListsEmpty(SettingIntLists, 10) &&
           AllZero(SettingInts, 5) && AllEmpty(SelfVariableNames, 100);
}

CommonEventSettings::CommonEventSettings(const CommonEventSettings& other)
    : ExtraBytes(other.ExtraBytes),
      Note(other.Note),
      ExtraValue(other.ExtraValue),
      ExtraText(other.ExtraText),
      ReturnText(other.ReturnText) {
    // The copy gets lists of its own, never shared ones; an empty pointer stays empty.
    if (other.lists_) lists_ = std::make_unique<CommonEventSettingLists>(*other.lists_);
}

CommonEventSettings& CommonEventSettings::operator=(const CommonEventSettings& other) {
    // A full copy is built before it is move-assigned, so a copy that throws leaves this object
    // unchanged.
    if (this != &other) *this = CommonEventSettings(other);
    return *this;
}

CommonEventSettings::~CommonEventSettings() = default;

const CommonEventSettingLists& CommonEventSettings::Lists() const {
    return lists_ ? *lists_ : DefaultLists();
}

CommonEventSettingLists& CommonEventSettings::EditableLists() {
    if (!lists_) lists_ = std::make_unique<CommonEventSettingLists>();
    return *lists_;
}

void CommonEventSettings::DropDefaultLists() {
    if (lists_ && lists_->IsDefault()) lists_.reset();
}

bool CommonEventSettings::IsDefault() const {
    return AllZero(ExtraBytes, 1) && Note.empty() && ExtraValue == 0 && ExtraText.empty() &&
           ReturnText.empty() && Lists().IsDefault();
}

void CommonEventSettings::ResetSettingsBlock() {
    // Settings without lists of their own already read the defaults, so nothing needs resetting.
    if (!lists_) return;
    // SelfVariableNames is not part of the block and keeps what was read.
    ResetTexts(lists_->SettingTexts, 11);
    ResetTo(lists_->SettingBytes, 10, uint8_t(0));
    ResetLists(lists_->SettingTextLists, 10);
    ResetLists(lists_->SettingIntLists, 10);
    ResetTo(lists_->SettingInts, 5, 0);
}

CommonEvent::CommonEvent() {
    AppendCommonEventCommand(*this);
}

CommonEvent::CommonEvent(const CommonEvent& other)
    : Id(other.Id),
      Name(other.Name),
      Trigger(other.Trigger),
      ConditionVariable(other.ConditionVariable),
      ConditionValue(other.ConditionValue),
      Options{other.Options[0], other.Options[1]},
      Commands(other.Commands),
      ReturnVariable(other.ReturnVariable) {
    if (other.settings_) settings_ = std::make_unique<CommonEventSettings>(*other.settings_);
}

CommonEvent& CommonEvent::operator=(const CommonEvent& other) {
    if (this != &other) *this = CommonEvent(other);
    return *this;
}

CommonEvent::~CommonEvent() = default;

const CommonEventSettings& CommonEvent::Settings() const {
    return settings_ ? *settings_ : DefaultSettings();
}

CommonEventSettings& CommonEvent::EditableSettings() {
    if (!settings_) settings_ = std::make_unique<CommonEventSettings>();
    return *settings_;
}

void CommonEvent::DropDefaultSettings() {
    if (settings_ && settings_->IsDefault()) settings_.reset();
}

CommonEventList::CommonEventList() {
    EnsureCommonEventListNotEmpty(*this);
}

void AppendCommonEventCommand(CommonEvent& event) {
    event.Commands.emplace_back();
}

void EnsureCommonEventListNotEmpty(CommonEventList& list) {
    if (list.Events.empty()) ResizeCommonEventList(list, 1);
}

void ResizeCommonEventList(CommonEventList& list, int32_t count) {
    list.Events.resize(count > 0 ? size_t(count) : 0);
    // Every event is renumbered after the resize, and a count of 0 or less empties the list.
    for (size_t i = 0; i < list.Events.size(); ++i) list.Events[i].Id = int32_t(i);
}

bool TestStartCondition(const CommonEvent& event, const VariableReader& read_variable) {
    int32_t number = event.ConditionVariable;
    // Numbers 1600000 to 1699999 pick self variable `number % 100` of this event, read at 15000000
    // + Id * 100 + that index. So 1600005 in event 3 reads 15000305; the product is taken in 64
    // bits.
    if (number >= 1600000 && number <= 1699999) {
        number = int32_t(15000000 + int64_t(event.Id) * 100 + number % 100);
    }
    // read_variable is called before the trigger check, so it runs for every event tested.
    const int32_t x = read_variable(number);
    // Triggers above 111 (0x6F) fail, which leaves the high nibble at 0 to 6 for the switch.
    if (event.Trigger > 111) return false;
    const int32_t y = event.ConditionValue;
    // The default trigger 0x20 compares with ==. Nibble 6 holds when every bit of the value is set
    // in the variable: x = 7, y = 5 holds.
    switch (event.Trigger >> 4) {
        case 0:
            return x > y;
        case 1:
            return x >= y;
        case 2:
            return x == y;
        case 3:
            return x <= y;
        case 4:
            return x < y;
        case 5:
            return x != y;
        default:
            return (x & y) == y;
    }
}
