#pragma once

// Small builders of event scripts for the frame driver: commands as gamebuild JSON, common
// events that run once, and the numbers of common self variables.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/events/command_code.h"

namespace script {

using nlohmann::json;

inline json Cmd(CommandCode code, std::vector<int32_t> args = {}, int indent = 0,
                std::vector<std::string> texts = {}) {
    json command = {{"code", ToInt(code)}, {"args", args}, {"indent", indent}};
    if (!texts.empty()) command["strings"] = texts;
    return command;
}

// Self variable n of the running common event (relative number) and its absolute number in
// common event `event`.
inline int32_t Self(int32_t n) {
    return 1'600'000 + n;
}
inline int32_t SelfOf(int32_t event, int32_t n) {
    return 15'000'000 + event * 100 + n;
}

// 121 flag word: assignment a, operator c, further bits.
inline int32_t Flags(int32_t a, int32_t c = 0, int32_t bits = 0) {
    return (a << 8) | (c << 12) | bits;
}
// X (a)= Y (c) Z.
inline json Calc(int32_t x, int32_t y, int32_t z, int32_t a, int32_t c = 0, int32_t bits = 0,
                 int indent = 0) {
    return Cmd(CommandCode::kVariableOperation, {x, y, z, Flags(a, c, bits)}, indent);
}
// X = value, the value taken literally.
inline json Set(int32_t x, int32_t value, int indent = 0) {
    return Calc(x, value, 0, 0, 0, 4, indent);
}
inline json Add(int32_t x, int32_t value, int indent = 0) {
    return Calc(x, value, 0, 1, 0, 0, indent);
}

// A 111 with conditions {left, right, flags}; flags' low bits are the comparator, 16 takes the
// right side literally.
struct Condition {
    int32_t left;
    int32_t right;
    int32_t flags;
};
inline json If(std::initializer_list<Condition> conditions, int indent = 0) {
    std::vector<int32_t> args{int32_t(conditions.size())};
    for (const Condition& c : conditions) {
        args.push_back(c.left);
        args.push_back(c.right);
        args.push_back(c.flags);
    }
    return Cmd(CommandCode::kConditionNumber, args, indent);
}
inline json Case(int32_t number, int indent = 0) {
    return Cmd(CommandCode::kBranchCase, {number}, indent);
}
inline json Else(int indent = 0) {
    return Cmd(CommandCode::kElseCase, {0}, indent);
}
inline json EndIf(int indent = 0) {
    return Cmd(CommandCode::kBranchEnd, {}, indent);
}

// A list of commands. A braced list of a single command reaches a json parameter as that
// command itself with some compilers (and an empty one as null): both become a list here.
inline json CommandArray(json commands) {
    if (commands.is_null()) return json::array();
    if (commands.is_object()) return json::array({std::move(commands)});
    return commands;
}

// A common event. `trigger` low nibble: 1 auto-run, 2 parallel while the condition holds,
// 3 parallel always; high nibble: the comparison.
inline json Event(json commands, int trigger = 0, int32_t condition_variable = 0,
                  int32_t condition_value = 0) {
    return {{"trigger", trigger},
            {"condition_variable", condition_variable},
            {"condition_value", condition_value},
            {"commands", CommandArray(std::move(commands))}};
}

// An auto-run common event that runs its commands once: it starts while its self variable 99
// is 0 and sets it at its end.
inline json RunOnce(json commands) {
    commands = CommandArray(std::move(commands));
    commands.push_back(Set(Self(99), 1));
    return Event(std::move(commands), 0x21, Self(99), 0);
}

inline json Game(json events) {
    return {{"common_events", {{"events", std::move(events)}}}};
}

}  // namespace script
