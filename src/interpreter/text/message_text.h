#pragma once

// Texts that authors write may hold value codes ("\v[12]", "\s[3]", "\udb[1:2:3]") that stand
// for the current value of a variable or database cell, and display codes ("\c[2]", "\f[24]")
// that tell the text renderer how to draw. Expansion replaces the value codes and encodes the
// display codes as ControlTokens (core/text/control_token.h); decoding turns tokens back
// into printable escapes where an encoded text becomes a file name or is shown raw.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/control_token.h"

struct VariableStore;

struct ExpandOptions {
    // Leave every display code, "\\", lone backslashes, carriage returns and "\pic[" alone.
    bool value_codes_only = false;
    // Put prefix + text + suffix together before the work.
    bool wrap = false;
    std::string_view prefix;
    std::string_view suffix;
    // A first line "@n" sets system value 0 to n and is removed (messages only).
    bool leading_at_rule = false;
};

// Expands the value codes of `text` and encodes its display codes. The three numbers name the
// running map event, common event and map (for "\self[" and "\cself["). Bad codes are reported
// on the error screen through the store's host. Keeps no state of its own between calls.
std::string ExpandMessageText(VariableStore& store, std::string text, int32_t map_event_id,
                              int32_t common_event_id, int32_t map_id,
                              const ExpandOptions& options = {});

// The same over the running game's own variable store.
std::string ExpandMessageText(std::string text, int32_t map_event_id, int32_t common_event_id,
                              int32_t map_id, const ExpandOptions& options = {});

// The escape numbers found in `text` and their byte positions, in ascending order.
struct MessageCodes {
    std::vector<int> numbers;
    std::vector<size_t> positions;
};
MessageCodes ScanMessageCodes(std::string_view text, bool value_codes_only);

// Rewrites the two-byte tokens of older data (0x01, code) into the current form.
std::string ConvertOldControlTokens(std::string text);

// Turns tokens back into printable escapes; tokens with a number argument are dropped, except
// colours, letter spacing, speeds, font slots and line spacing, which stay encoded.
std::string DecodeMessageText(std::string text);
// DecodeMessageText, then every line feed written as the two characters "\n".
std::string DecodeMessageTextOneLine(std::string text);
// Every literal-backslash token becomes "\".
std::string UnescapeBackslashTokens(std::string text);
// A file or graphic name from a text: literal-backslash tokens and doubled backslashes each
// become one "\".
std::string NameOfText(const std::string& text);
// Position of `pattern` at or after `start`, stepping over tokens for patterns of up to three
// bytes; -1 when absent.
int32_t FindInMessageText(std::string_view text, std::string_view pattern, int32_t start);
// `text` with every match of `pattern` removed, as FindInMessageText from the start finds them,
// the first first, until none is left (a removal may join a new match).
std::string RemoveFromMessageText(std::string_view text, std::string_view pattern);
// The plain text without tokens (ruby keeps its base text, images are dropped).
std::string StripMessageText(std::string_view text);
