#include "interpreter/variables/variable_operation.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/first_error_stop.h"
#include "core/errors/processing_location.h"
#include "core/random/game_random.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/calc_clamp.h"
#include "interpreter/variables/variable_store.h"
#include "messages/message_dictionary.h"

namespace {

// The constant the editor's scripts were written against: a little below pi, so that results
// such as the sine of 30 degrees truncate to 499.
constexpr double kPi = 3.1415926535;
constexpr int32_t kLowestPlace = 1'000'000;
constexpr int32_t kDatabaseCellTarget = 1'100'000'000;
constexpr const char* kErrorText = "<<ERROR>>";

// Flag word bits.
constexpr int32_t kSixDigits = 1;
constexpr int32_t kReal = 2;
constexpr int32_t kLiteralY = 4;
constexpr int32_t kLiteralZ = 8;
constexpr int32_t kIndirectTarget = 16;
constexpr int32_t kIndirectY = 32;
constexpr int32_t kIndirectZ = 64;
constexpr int32_t kRange = 65536;

// 32-bit arithmetic with wrap-around, as the fast forms compute.
int32_t WrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) * uint32_t(b));
}
// b must not be 0. The smallest number divided by -1 wraps to itself.
int32_t WrapDiv(int32_t a, int32_t b) {
    return b == -1 ? WrapSub(0, a) : a / b;
}
int32_t WrapRem(int32_t a, int32_t b) {
    return b == -1 ? 0 : a % b;
}
int32_t WrapAbs(int32_t a) {
    return a < 0 ? WrapSub(0, a) : a;
}

// A number from min(y, z) to max(y, z); advances the game's random generator once.
int32_t RandomBetween(int32_t y, int32_t z) {
    const uint64_t span = uint64_t(std::llabs(int64_t(y) - int64_t(z))) + 1;
    const uint64_t draw = uint32_t(GameRandom(kGameRandomNext));
    return int32_t(int64_t(y < z ? y : z) + int64_t(draw % span));
}

int32_t TruncToCalc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(kCalcLimit)) return kCalcLimit;
    if (v <= -double(kCalcLimit)) return -kCalcLimit;
    return int32_t(std::trunc(v));
}

// The value of the place `id`, or the number at the start of its text when it holds a text.
int32_t ValueOrNumberOfText(Game_EventInterpreter& in, int32_t id) {
    if (id < kLowestPlace) return id;  // a literal
    if (GameVariables().IsNumericVariableId(id)) return in.GetOperandValue(id);
    return std::atoi(in.GetOperandString(id).c_str());
}

void ShowOperationError(const char* format, int32_t value) {
    ShowErrorScreen(true, FormatMessageText(LookupMessageText(format), {value}),
                    FormatProcessingLocation(), "");
}

// The clamped product when the integer product would be clamped, else the real product.
double RealProduct(double a, int64_t a_int, int64_t b_int, double b) {
    int64_t product = 0;
    // A truncated real operand reaches 2^33, so the product can pass 64 bits; such a product is
    // far beyond the clamp and clamps by its sign.
    if (__builtin_mul_overflow(a_int, b_int, &product))
        product = (a_int < 0) != (b_int < 0) ? INT64_MIN : INT64_MAX;
    if (ClampCalcResult(product) != product) return double(ClampCalcResult(product));
    return a * b;
}

// The three arithmetics one operation can run in; Combine below holds the operand and operator
// switch they share.
//
// Whole numbers, each step clamped to the calculation limits: the command as the editor wrote it.
struct ClampedArithmetic {
    using Value = int32_t;
    static Value Add(Value a, Value b) { return ClampCalcResult(int64_t(a) + b); }
    static Value Sub(Value a, Value b) { return ClampCalcResult(int64_t(a) - b); }
    static Value Mul(Value a, Value b) { return ClampCalcResult(int64_t(a) * b); }
    // A divisor of 0 counts as 1.
    static Value Div(Value a, Value b) { return ClampCalcResult(int64_t(a) / (b == 0 ? 1 : b)); }
    static Value Rem(Value a, Value b) { return int32_t(int64_t(a) % (b == 0 ? 1 : b)); }
    static Value Abs(Value a) { return ClampCalcResult(std::llabs(int64_t(a))); }
    static Value Random(int32_t y, int32_t z) { return RandomBetween(y, z); }
    static int32_t Finish(Value r) { return r; }
};

// Real numbers, truncated and clamped once at the end (the command's real-number flag).
struct RealArithmetic {
    using Value = double;
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) {
        return RealProduct(a, int64_t(std::trunc(a)), int64_t(std::trunc(b)), b);
    }
    static Value Div(Value a, Value b) { return a / (b == 0 ? 1.0 : b); }
    // The remainder of the truncated operands, a divisor of 0 counting as 1.
    static Value Rem(Value a, Value b) {
        const int64_t divisor = int64_t(std::trunc(b));
        return double(int64_t(std::trunc(a)) % (divisor == 0 ? 1 : divisor));
    }
    static Value Abs(Value a) { return std::fabs(a); }
    // The real form has no random operand: it gives 0 and draws nothing.
    static Value Random(int32_t, int32_t) { return 0; }
    static int32_t Finish(Value r) { return TruncToCalc(r); }
};

// 32-bit numbers that wrap around: the precompiler's fast forms on cached cells.
struct WrappingArithmetic {
    using Value = int32_t;
    static Value Add(Value a, Value b) { return WrapAdd(a, b); }
    static Value Sub(Value a, Value b) { return WrapSub(a, b); }
    static Value Mul(Value a, Value b) { return WrapMul(a, b); }
    // Division by 0 leaves the dividend, a remainder by 0 is 0: what the two-operand form gives
    // with a divisor of 1.
    static Value Div(Value a, Value b) { return b == 0 ? a : WrapDiv(a, b); }
    static Value Rem(Value a, Value b) { return b == 0 ? 0 : WrapRem(a, b); }
    static Value Abs(Value a) { return WrapAbs(a); }
    static Value Random(int32_t y, int32_t z) { return RandomBetween(y, z); }
    static int32_t Finish(Value r) { return r; }
};

// r = v (operator a) (y (operand c) z). False when operator a stores nothing. The operand is
// worked out first whatever the operator, so a random operand always draws.
template <typename Arithmetic>
bool Combine(int32_t a, int32_t c, int32_t v, int32_t y, int32_t z, int32_t& r) {
    using Value = typename Arithmetic::Value;
    Value w = 0;
    switch (c) {
        case 0:
            w = Arithmetic::Add(Value(y), Value(z));
            break;
        case 1:
            w = Arithmetic::Sub(Value(y), Value(z));
            break;
        case 2:
            w = Arithmetic::Mul(Value(y), Value(z));
            break;
        case 3:
            w = Arithmetic::Div(Value(y), Value(z));
            break;
        case 4:
            w = Arithmetic::Rem(Value(y), Value(z));
            break;
        case 5:
            w = Value(y & z);
            break;
        case 6:
            w = Arithmetic::Random(y, z);
            break;
        default:
            break;
    }
    Value result = 0;
    switch (a) {
        case 0:
            result = w;
            break;
        case 1:
            result = Arithmetic::Add(Value(v), w);
            break;
        case 2:
            result = Arithmetic::Sub(Value(v), w);
            break;
        case 3:
            result = Arithmetic::Mul(Value(v), w);
            break;
        case 4:
            result = Arithmetic::Div(Value(v), w);
            break;
        case 5:
            result = Arithmetic::Rem(Value(v), w);
            break;
        case 6:
            result = w > Value(v) ? w : Value(v);
            break;
        case 7:
            result = w < Value(v) ? w : Value(v);
            break;
        case 8:
            result = Arithmetic::Abs(w);
            break;
        case 9:
            r = AngleOf(y, z);
            return true;
        case 10:
            r = SineOf(double(w));
            return true;
        case 11:
            r = CosineOf(double(w));
            return true;
        default:
            return false;
    }
    r = Arithmetic::Finish(result);
    return true;
}

bool FastForm(const EventCommand& command) {
    const auto t = command.OptimisedTargets();
    const auto c = command.OptimisedCells();
    if (t.size() < 2) return false;
    const int32_t form = t[0];
    const size_t cells = form == 2 ? 2 : 3;
    if ((form != 1 && form != 2) || c.size() < cells || (form == 1 && t.size() < 3)) return false;
    for (size_t i = 0; i < cells; ++i) {
        if (c[i] == nullptr) return false;
    }
    int32_t& x = *c[0];
    const int32_t y = *c[1];
    const int32_t z = form == 2 ? 0 : *c[2];
    // The one-operand form takes y alone: y + 0.
    const int32_t operand = form == 2 ? 0 : t[2];
    int32_t r = 0;
    if (Combine<WrappingArithmetic>(t[1], operand, x, y, z, r)) x = r;
    return true;
}

void TextForm(Game_EventInterpreter& in, const EventCommand& command, int32_t target) {
    const int32_t flags = CommandArg(command, 4);
    const int32_t a = (flags >> 8) & 15;
    const int32_t c = (flags >> 12) & 15;
    VariableStore& store = GameVariables();
    std::string kept;
    if (a == 1) kept = in.GetOperandString(target);
    int32_t y = CommandArg(command, 2);
    int32_t z = CommandArg(command, 3);
    if ((flags & kIndirectY) != 0) y = in.GetOperandValue(y);
    if ((flags & kIndirectZ) != 0) z = in.GetOperandValue(z);
    std::string joined;
    if (y != 0) {
        if (!store.IsNumericVariableId(y) && (flags & kLiteralY) == 0) {
            std::string text = in.GetOperandString(y);
            if (text != kErrorText) joined += text;
        } else {
            ShowErrorScreen(
                true,
                LookupMessageText(
                    "エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                LookupMessageText("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"),
                FormatProcessingLocation());
            return;
        }
    }
    if (c == 0 && z != 0) {
        std::string text = in.GetOperandString(z);
        if (text != kErrorText) joined += text;
    }
    std::string expanded =
        ExpandMessageText(store, std::move(joined), in.MapEventId(), in.CommonEventId(), in.MapId);
    in.SetVariableString(target, a == 1 ? kept + expanded : expanded);
}

}  // namespace

int32_t AngleOf(int32_t y, int32_t z) {
    const double angle = std::atan2(double(z), double(y));
    const int32_t v = int32_t(std::trunc(angle / -kPi * 1800));
    return (3600 - v) % 3600;
}

int32_t SineOf(double w) {
    return int32_t(std::trunc(std::sin(w * kPi / 1800) * 1000));
}

int32_t CosineOf(double w) {
    return int32_t(std::trunc(std::cos(w * kPi / 1800) * 1000));
}

bool VariableOperationCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    if (!command.OptimisedTargets().empty() && FastForm(command)) return true;

    VariableStore& store = GameVariables();
    const int32_t x = CommandArg(command, 1);
    const int32_t flags = CommandArg(command, 4);
    const int32_t a = (flags >> 8) & 15;
    const int32_t c = (flags >> 12) & 15;
    const int32_t range_arg = CommandArg(command, 5);
    const int32_t n = (flags & kRange) != 0 && range_arg > 0 ? range_arg : 0;
    const bool indirect = (flags & kIndirectTarget) != 0;

    // The first error, of the operation or of the store, ends the whole range. Only a range is
    // watched, so a single target costs nothing more.
    std::optional<FirstErrorStop> stop;
    if (n > 0) stop.emplace();
    for (int64_t k = 0; k <= n; ++k) {
        if (k > 0 && stop->Reached()) break;
        int32_t base = 0;
        if (x == kDatabaseCellTarget) {
            const int64_t cell = int64_t(kDatabaseCellTarget) +
                                 int64_t(in.GetOperandValue(CommandArg(command, 5))) * 1'000'000 +
                                 int64_t(in.GetOperandValue(CommandArg(command, 6))) * 100 +
                                 in.GetOperandValue(CommandArg(command, 7));
            base = int32_t(uint32_t(uint64_t(cell)));
        } else {
            base = int32_t(uint32_t(int64_t(x) + k));
        }
        // The number held by the target is read once: for a random place a second read would
        // draw again.
        int32_t held = indirect ? in.GetOperandValue(base) : 0;
        const int32_t place = indirect ? held : base;
        if (!store.IsNumericVariableId(place)) {
            if (n == 0) TextForm(in, command, place);
            continue;
        }
        if (!indirect) held = in.GetOperandValue(base);
        int32_t y = CommandArg(command, 2);
        int32_t z = CommandArg(command, 3);
        if ((flags & kLiteralY) == 0) y = ValueOrNumberOfText(in, y);
        if ((flags & kLiteralZ) == 0) z = ValueOrNumberOfText(in, z);
        if ((flags & kIndirectY) != 0) {
            if (y < kLowestPlace) {
                ShowOperationError(
                    "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d", y);
                return true;
            }
            y = ValueOrNumberOfText(in, y);
        }
        if ((flags & kIndirectZ) != 0) {
            if (z < kLowestPlace) {
                ShowOperationError(
                    "変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d", z);
                return true;
            }
            z = ValueOrNumberOfText(in, z);
        }
        int32_t target = base;
        int32_t v = held;
        if (indirect) {
            if (held < kLowestPlace) {
                ShowOperationError("変数操作エラーD：999999以下の場所に格納しようとしました > %d",
                                   held);
                return true;
            }
            target = held;
            v = in.GetOperandValue(held);
        }
        TheEventWorld().RequestEventRefresh();
        int32_t r = 0;
        const bool store_it = (flags & kReal) == 0 ? Combine<ClampedArithmetic>(a, c, v, y, z, r)
                                                   : Combine<RealArithmetic>(a, c, v, y, z, r);
        if (!store_it) continue;
        if (a != 9) r = ClampToSixDigits((flags & kSixDigits) != 0, r);
        in.SetVariableNumber(target, r);
    }
    return true;
}
