/*
 * Expands the value codes in an author's text and encodes its display codes as control tokens.
 * ExpandMessageText may first consume a leading "@n" line and wrap the text. ScanMessageCodes then
 * lists every code with its byte position, and an Expansion walks that list from last to first
 * through a BackwardEditor; each Handle call replaces the code's bytes at the front of the text
 * from its position. Value codes read the VariableStore, display codes become tokens, and bad
 * codes are reported through the store's host. A database code that inserted a name or string asks
 * for a second scan pass, so codes inside that text are expanded too.
 */
#include <algorithm>
#include <limits>

#include "core/datafile/message_format.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/backward_editor.h"
#include "interpreter/text/message_text.h"
#include "interpreter/text/message_text_internal.h"
#include "interpreter/variables/variable_store.h"

namespace {

using namespace control_token;

// When a three-part database code's string read yields this text, HandleDatabase inserts the
// cell's number instead.
constexpr std::string_view kErrorText = "<<ERROR>>";

// The number at `pos` as the C library's atoi reads it: leading blanks, a sign, digits; 0 when
// there is none. Saturates instead of overflowing.
int32_t ReadNumber(std::string_view text, size_t pos) {
    // Skips a space and '\t' through '\r' (tab, line feed, vertical tab, form feed, carriage
    // return), the blanks isspace accepts in the C locale.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        // The cap is INT32_MAX + 1, so "-2147483648" negates to exactly INT32_MIN while a positive
        // value clamps below to INT32_MAX; it also keeps the int64 product from overflowing on
        // long digit runs, e.g. "99999999999" stays at 2147483648 and returns 2147483647.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        }
        ++pos;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A variable number built from a code's parts, wrapped to 32 bits as the address space is.
VariableId MakeId(int64_t value) {
    // Wraps modulo 2^32 rather than clamping, e.g. a sum of -1 becomes the id 0xFFFFFFFF.
    return static_cast<VariableId>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Clamps in 64 bits before narrowing, so callers may add an offset to a value near the int32 limit
// first.
int32_t Clamp(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// The built text is used as a message key by the callers; escape numbers 11 to 19 share "\v?", and
// an unlisted number gives a bare backslash.
std::string MissingBracketMessage(int number) {
    std::string_view name;
    switch (number) {
        case 10:
            name = "\\v[";
            break;
        case 20:
            name = "\\s";
            break;
        case 30:
            name = "\\self";
            break;
        case 31:
            name = "\\cself";
            break;
        case 40:
            name = "\\sys";
            break;
        case 41:
            name = "\\sysS";
            break;
        case 50:
        case 51:
        case 52:
            name = "\\?db";
            break;
        case 101:
            name = "\\c";
            break;
        case 102:
            name = "\\font";
            break;
        case 103:
            name = "\\f";
            break;
        case 104:
            name = "\\m";
            break;
        case 107:
            name = "\\-";
            break;
        case 114:
            name = "\\sp";
            break;
        case 122:
            name = "\\space";
            break;
        case 126:
        case 137:
            name = "\\i";
            break;
        case 130:
            name = "\\mx";
            break;
        case 131:
            name = "\\my";
            break;
        case 135:
            name = "\\ax";
            break;
        case 136:
            name = "\\ay";
            break;
        case 141:
            name = "\\cE[";
            break;
        case 143:
            name = "\\wE[";
            break;
        case 144:
            name = "\\cS[";
            break;
        case 145:
            name = "\\isize[";
            break;
        case 146:
            name = "\\bx[";
            break;
        case 147:
            name = "\\f+[";
            break;
        case 150:
            name = "\\pic[";
            break;
        default:
            name = number >= 11 && number <= 19 ? "\\v?" : "\\";
            break;
    }
    return "エラー：" + std::string(name) + "の「]」が見つかりません";
}

// A token of `code` with its number; the code's form says whether a lead byte closes it.
std::string ThreeByteToken(uint8_t code, int32_t v) {
    std::string token = TokenHead(code);
    AppendThreeByte(token, v);
    if (ParameterBytes(code) == kThreeByteNumber + kClosingLead) token += kLead;
    return token;
}

std::string TwoByteToken(uint8_t code, int32_t v) {
    std::string token = TokenHead(code);
    AppendTwoByte(token, v);
    if (ParameterBytes(code) == kTwoByteNumber + kClosingLead) token += kLead;
    return token;
}

// One expansion call: the text being worked on and what it reads.
class Expansion {
  public:
    // store.Host is dereferenced here, so the store needs a host, and both must outlive the
    // Expansion, which keeps references only.
    Expansion(VariableStore& store, int32_t map_event_id, int32_t common_event_id, int32_t map_id)
        : store_(store),
          host_(*store.Host),
          map_event_id_(map_event_id),
          common_event_id_(common_event_id),
          map_id_(map_id) {}

    // Expects text[0] to be '@'; the caller checks this.
    void ApplyLeadingAtRule(std::string& text);
    // Handles the code at `pos`; returns true when the pass inserted database text.
    bool Handle(BackwardEditor& editor, int number, size_t pos);

  private:
    void Report(const std::string& line1, const std::string& line2, const std::string& line3) {
        host_.ShowError(line1, line2, line3);
    }
    std::string Message(std::string_view key) { return host_.LookupMessage(key); }
    // `text` starts at the code.
    bool HandleDatabase(BackwardEditor& editor, std::string_view text, int number);
    std::string ValueText(int number, int32_t n);
    std::string DisplayToken(int number, int32_t n);

    VariableStore& store_;
    VariableHost& host_;
    int32_t map_event_id_;
    int32_t common_event_id_;
    int32_t map_id_;
};

void Expansion::ApplyLeadingAtRule(std::string& text) {
    const size_t line_end = text.find('\n');
    if (line_end == std::string::npos) {
        text.clear();
        return;
    }
    // The bytes between the '@' and the first line feed.
    const std::string_view digits = std::string_view(text).substr(1, line_end - 1);
    size_t characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a full-width "１２"
    // counts 2, not 6.
    for (char c : digits) {
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++characters;
    }
    // Text that is not a number but has at most nine characters is not reported; ReadNumber simply
    // yields 0 for it.
    if (characters > 9) {
        Report(Message("＠後に数字だけでなく、文字が入っている可能性があります"), "", "");
        store_.StoreVariable(variable_ids::kSystemValueBase, 0);
    } else {
        store_.StoreVariable(variable_ids::kSystemValueBase, ReadNumber(digits, 0));
    }
    // Removes the whole first line with its line feed, e.g. "@12\nHi" stores 12 and leaves "Hi".
    text.erase(0, line_end + 1);
}

std::string Expansion::ValueText(int number, int32_t n) {
    using namespace variable_ids;
    // "\v[" is set 0 and "\v1[" to "\v9[" are sets 1 to 9, each 100000 ids wide, e.g. "\v3[5]"
    // reads kNumberSetBase + 300005.
    if (number >= 10 && number <= 19) {
        const int64_t set = number - 10;
        return std::to_string(store_.ReadVariable(MakeId(kNumberSetBase + set * 100'000 + n)));
    }
    switch (number) {
        case 20:
            return store_.ReadStringVariable(MakeId(int64_t{kStringVariableBase} + n));
        case 30:
            store_.MapOverride = map_id_;
            return std::to_string(
                store_.ReadVariable(MakeId(kMapSelfBase + int64_t{map_event_id_} * 10 + n)));
        case 31: {
            // Each common event owns a hundred slots; slots 5 to 9 are read as strings and the
            // rest as numbers.
            const VariableId id = MakeId(kCommonSelfBase + int64_t{common_event_id_} * 100 + n);
            if (n >= 5 && n <= 9) return store_.ReadStringVariable(id);
            return std::to_string(store_.ReadVariable(id));
        }
        case 40:
            return std::to_string(store_.ReadVariable(MakeId(int64_t{kSystemValueBase} + n)));
        case 41:
            return store_.ReadStringVariable(MakeId(int64_t{kSystemStringBase} + n));
        case 150:
            return host_.PictureText(n);
        default:
            return {};
    }
}

// Clamps each argument into the range its token can carry; only "\c", "\-" and "\font" report a
// bad value, and unknown numbers give empty text, which deletes the code.
std::string Expansion::DisplayToken(int number, int32_t n) {
    const int64_t v = n;
    switch (number) {
        case 101: {
            // Values above 9999 are reported but still encoded as 9999; negative values clamp to 0
            // without a report.
            if (n > 9999) {
                Report(Message("エラー：\\cの[]内は9999以下までしか受け付けません"),
                       FormatMessageText(Message("指定色 > %d"), {std::to_string(n)}),
                       host_.ProcessingLocation());
            }
            return ThreeByteToken(kColor, Clamp(v, 0, 9999));
        }
        case 103:
            return TwoByteToken(kFontSize, Clamp(v, 2, 999));
        case 104:
            // std::max keeps the upper bound at least 1, since std::clamp needs low <= high even
            // when the screen width is zero or negative.
            return TwoByteToken(kMaxWidth, Clamp(v, 1, std::max(1, host_.ScreenWidth())));
        case 107: {
            // Reported only during test play; the clamped value is encoded either way.
            if ((n < -100 || n > 100) && host_.TestPlay()) {
                Report(Message("エラー：\\-の数値が-100～100の範囲を超えています"),
                       std::to_string(n), host_.ProcessingLocation());
            }
            // One byte after the head, shifted by kLetterSpacingOffset so that negative spacing
            // fits.
            return TokenHead(kLetterSpacing) +
                   static_cast<char>(Clamp(v, -100, 100) + kLetterSpacingOffset);
        }
        case 114:
            // Zero or a negative speed encodes as 65535; anything else is clamped to 1..60000.
            return ThreeByteToken(kSpeed, n <= 0 ? 65535 : Clamp(v, 1, 60000));
        case 102: {
            // A value outside 0..3 is reported but not clamped; the byte written is v +
            // kDigitOffset truncated to eight bits.
            if (n < 0 || n > 3) {
                Report(Message("エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "", "");
            }
            // Added in 64 bits (v), where a value near the int32 limit cannot overflow.
            return TokenHead(kFontSlot) +
                   static_cast<char>(static_cast<uint8_t>(v + kDigitOffset)) + kLead;
        }
        case 122:
            // Shifted by kLineSpacingOffset so that -kLineSpacingOffset..+kLineSpacingOffset fits
            // in an unsigned field.
            return TwoByteToken(kLineSpacing,
                                Clamp(v + kLineSpacingOffset, 0, 2 * kLineSpacingOffset));
        case 126:
            return ThreeByteToken(kIcon, Clamp(v, 0, 9999));
        case 137:
            return ThreeByteToken(kIconSmall, Clamp(v, 0, 9999));
        case 145:
            return ThreeByteToken(kIconSize, Clamp(v, 0, 999));
        case 141:
            // Shifted by one so that -1 encodes as 0.
            return ThreeByteToken(kEdgeColor, Clamp(v, -1, 9999) + 1);
        case 144:
            return ThreeByteToken(kShadowColor, Clamp(v, -1, 9999) + 1);
        case 130:
            // Moves and positions accept -kSignedOffset..+kSignedOffset, stored shifted so the
            // encoded value is never negative.
            return TwoByteToken(kMoveX, Clamp(v + kSignedOffset, 0, 2 * kSignedOffset));
        case 131:
            return TwoByteToken(kMoveY, Clamp(v + kSignedOffset, 0, 2 * kSignedOffset));
        case 135:
            return TwoByteToken(kAbsoluteX, Clamp(v + kSignedOffset, 0, 2 * kSignedOffset));
        case 136:
            return TwoByteToken(kAbsoluteY, Clamp(v + kSignedOffset, 0, 2 * kSignedOffset));
        case 146:
            return TwoByteToken(kBaseX, Clamp(v + kSignedOffset, 0, 2 * kSignedOffset));
        case 147:
            return TwoByteToken(kFontSizeStep, Clamp(v + kSignedOffset, 0, 2 * kSignedOffset));
        case 143:
            return TwoByteToken(kEdgeWidth, Clamp(v, 1, 5));
        default:
            return {};
    }
}

bool Expansion::HandleDatabase(BackwardEditor& editor, std::string_view text, int number) {
    using namespace variable_ids;
    const size_t number_start = 5;  // after "\udb[", "\cdb[" or "\sdb["
    const size_t colon1 = text.find(':');
    const size_t colon2 = colon1 == std::string_view::npos ? colon1 : text.find(':', colon1 + 1);
    const size_t close_from = colon2 != std::string_view::npos   ? colon2 + 1
                              : colon1 != std::string_view::npos ? colon1 + 1
                                                                 : number_start;
    const size_t close = text.find(']', close_from);
    if (close == std::string_view::npos) {
        Report(Message(MissingBracketMessage(number)), host_.ProcessingLocation(), "");
        return false;
    }
    const VariableDbKind kind = number == 50   ? VariableDbKind::User
                                : number == 51 ? VariableDbKind::Variable
                                               : VariableDbKind::System;
    const int64_t base = number == 50   ? kUserDbBase
                         : number == 51 ? kVariableDbBase
                                        : kSystemDbBase;
    const int32_t type = ReadNumber(text, number_start);
    std::string value;
    bool second_pass = false;
    if (colon2 != std::string_view::npos) {
        const int32_t data = ReadNumber(text, colon1 + 1);
        const int32_t item = ReadNumber(text, colon2 + 1);
        const VariableId id = MakeId(base + int64_t{type} * 1'000'000 + int64_t{data} * 100 + item);
        value = store_.ReadStringVariable(id);
        if (value == kErrorText) {
            value = std::to_string(store_.ReadVariable(id));
        } else {
            second_pass = true;
        }
    } else if (colon1 != std::string_view::npos) {
        const int32_t data = ReadNumber(text, colon1 + 1);
        value = host_.DbDataName(host_.LiveDatabase(kind), type, data);
        second_pass = true;
    } else {
        // A type name alone does not ask for a second pass.
        value = host_.DbTypeName(host_.LiveDatabase(kind), type);
    }
    // Replaces the code through its closing bracket.
    editor.ReplaceFront(close + 1, value);
    return second_pass;
}

bool Expansion::Handle(BackwardEditor& editor, int number, size_t pos) {
    // The remaining text starts at the code's backslash, so the bracket search and ReadNumber
    // positions are counted from there.
    const std::string_view text = editor.From(pos);
    switch (number) {
        // Number 1 is a doubled backslash and 2 a lone one; 100 is a carriage return, which is
        // deleted; 123 to 125 are the three-byte tags "<L>", "<C>" and "<R>".
        case 1:
            editor.ReplaceFront(2, SimpleToken(kBackslash));
            return false;
        case 2:
            editor.ReplaceFront(1, SimpleToken(kBackslash));
            return false;
        case 100:
            editor.ReplaceFront(1, {});
            return false;
        case 123:
            editor.ReplaceFront(3, SimpleToken(kAlignLeft));
            return false;
        case 124:
            editor.ReplaceFront(3, SimpleToken(kAlignCenter));
            return false;
        case 125:
            editor.ReplaceFront(3, SimpleToken(kAlignRight));
            return false;
        case 50:
        case 51:
        case 52:
            return HandleDatabase(editor, text, number);
        default:
            break;
    }
    const message_text::Head* head = message_text::FindHead(number);
    // A number with no head is left in the text untouched.
    if (head == nullptr) return false;
    // One past the backslash and the head, where the argument's digits start.
    const size_t head_end = 1 + head->text.size();
    // Heads that stand alone, and the heads whose argument the renderer reads itself.
    uint8_t simple = 0;
    switch (number) {
        case 105:
            simple = kEdgeOn;
            break;
        case 106:
            simple = kEdgeOff;
            break;
        case 113:
            simple = kInstantEnd;
            break;
        case 116:
            simple = kQuarterWait;
            break;
        case 117:
            simple = kKeyWait;
            break;
        case 120:
            simple = kAutoClose;
            break;
        case 132:
            simple = kAntiAliasOn;
            break;
        case 133:
            simple = kAntiAliasOff;
            break;
        case 112:
            simple = kInstantStart;
            break;
        case 148:
            simple = kShadowOn;
            break;
        case 149:
            simple = kShadowOff;
            break;
        case 108:
            simple = kRuby;
            break;
        case 127:
            simple = kImage;
            break;
        case 142:
            simple = kImageSmall;
            break;
        default:
            break;
    }
    if (simple != 0) {
        editor.ReplaceFront(head_end, SimpleToken(simple));
        return false;
    }
    size_t end;
    // Codes inside these brackets were already replaced, because later codes are handled first, so
    // this ']' belongs to this code.
    const size_t close = text.find(']');
    if (close == std::string_view::npos) {
        Report(Message(MissingBracketMessage(number)), host_.ProcessingLocation(), "");
        end = 2;  // the work goes on as if the escape were its first two characters
    } else {
        end = close + 1;
    }
    // No digits give 0, e.g. "\f[x]" encodes a font size of 2 after clamping.
    const int32_t n = ReadNumber(text, head_end);
    // Numbers 10 to 52 and "\pic[" insert text; every other head becomes a display token.
    std::string replacement = message_text::IsValueCode(number) || number == 150
                                  ? ValueText(number, n)
                                  : DisplayToken(number, n);
    editor.ReplaceFront(end, replacement);
    return false;
}

}  // namespace

std::string ExpandMessageText(VariableStore& store, std::string text, int32_t map_event_id,
                              int32_t common_event_id, int32_t map_id,
                              const ExpandOptions& options) {
    Expansion expansion(store, map_event_id, common_event_id, map_id);
    // Runs before wrapping, so only the author's text, never the prefix, can start the "@" line.
    if (options.leading_at_rule && !text.empty() && text[0] == '@') {
        expansion.ApplyLeadingAtRule(text);
    }
    if (options.wrap) {
        std::string wrapped;
        wrapped.reserve(options.prefix.size() + text.size() + options.suffix.size());
        wrapped.append(options.prefix).append(text).append(options.suffix);
        text = std::move(wrapped);
    }
    // Raised to 2 at most, so text inserted during the second pass is not scanned again.
    int pass_limit = 1;
    for (int pass = 0; pass < pass_limit; ++pass) {
        const MessageCodes codes = ScanMessageCodes(text, options.value_codes_only);
        // From the last code to the first, so that a replacement never moves a position still
        // to be handled, and a code inside another's brackets is replaced before that one
        // reads its number.
        BackwardEditor editor(std::move(text));
        // Counts k down from size - 1 to 0, and does nothing when no code was found.
        for (size_t k = codes.numbers.size(); k-- > 0;) {
            if (expansion.Handle(editor, codes.numbers[k], codes.positions[k])) pass_limit = 2;
        }
        text = std::move(editor).Take();
    }
    return text;
}

std::string ExpandMessageText(std::string text, int32_t map_event_id, int32_t common_event_id,
                              int32_t map_id, const ExpandOptions& options) {
    // The same expansion over GameVariables().
    return ExpandMessageText(GameVariables(), std::move(text), map_event_id, common_event_id,
                             map_id, options);
}
