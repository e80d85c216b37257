#include "data/common/common_event.h"

CommonEvent::CommonEvent() {
    AppendCommonEventCommand(*this);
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
    for (size_t i = 0; i < list.Events.size(); ++i) list.Events[i].Id = int32_t(i);
}

bool TestStartCondition(const CommonEvent& event, const VariableReader& read_variable) {
    int32_t number = event.ConditionVariable;
    if (number >= 1600000 && number <= 1699999) {
        number = int32_t(15000000 + int64_t(event.Id) * 100 + number % 100);
    }
    const int32_t x = read_variable(number);
    if (event.Trigger > 111) return false;
    const int32_t y = event.ConditionValue;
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
