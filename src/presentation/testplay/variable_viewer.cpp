/*
 * Builds the whole list of viewer lines first, then lays them out top to bottom in columns 320
 * pixels apart. A new column starts when y reaches the bottom margin, and a new page when the
 * columns run out. Each full page is shown with a progress bar and waits in WaitToTurn. Each
 * section lists as many entries as the system database names for it; a variable set is also capped
 * at the values it stores. The header repeated on each page holds the main interpreter's map
 * event, common event and current line.
 */
#include "presentation/testplay/variable_viewer.h"

#include <algorithm>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/text/text_encoding.h"
#include "data/database/database.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"
#include "kit/gfx/graphics.h"
#include "messages/message_dictionary.h"
#include "presentation/testplay/debug_view.h"

namespace {

constexpr int kColumnWidth = 320;
constexpr int kLineHeight = 10;
constexpr int kFirstLineY = 10;
constexpr int kBottomMargin = 28;
// A decide button or left click held for more than 30 consecutive polls turns the page.
constexpr int kHeldPollsToTurn = 30;
// Name types of the system database.
constexpr int kStringNamesType = 4;
constexpr int kSystemStringNamesType = 5;
constexpr int kSystemValueNamesType = 6;
constexpr int kVariableSetNamesType = 14;  // + the set's number
// Added to an index to read system values through the store's ReadVariable, e.g. value 3 is read
// as 9,000,003.
constexpr int32_t kSystemValueBase = 9'000'000;
constexpr int32_t kSystemStringBase = 9'900'000;
// Bytes of a string value shown before its name.
constexpr size_t kTextValueBytes = 32;

// The line formats take their numbers as texts: "%.2i" (two digits at least) and "%5d" (five
// columns, right-aligned) are written here, so the formats pass through the message formatter.
// A text value's first bytes (never half a character), then its name in brackets, cut as a
// whole to 40 columns.
std::string TextEntry(const std::string& value, const std::string& name) {
    const std::string shown = DecodeMessageTextOneLine(value);
    // The cut starts at 32 bytes and moves back off UTF-8 continuation bytes. With three-byte
    // characters, byte 32 lies inside the character at 30, so 30 bytes (ten characters) remain.
    size_t cut = std::min(shown.size(), kTextValueBytes);
    while (cut > 0 && cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
        --cut;
    return TruncateToWidth(shown.substr(0, cut) + "(" + name + ")", 40, true);
}

std::string NumberName(const Database& db, int32_t type, int32_t data) {
    return TruncateToWidth(DbDataName(db, type, data), 36, true);
}

int32_t NamedCount(const Database& db, int32_t type) {
    // A negative count becomes 0, so that section's loop adds no entries.
    return std::max(0, DbDataCount(db, type));
}

// Waits for the decide button or a left click, newly pressed or held for more than 30 polls.
// False when the main window was closed.
bool WaitToTurn(DebugViewScreen& screen) {
    int held = 0;
    for (;;) {
        if (!screen.Poll()) return false;
        const InputState& in = Input();
        if (in.ButtonsPressed[kButtonDecide] != 0 || in.MousePressed[0] != 0) return true;
        if (in.Buttons[kButtonDecide] != 0 || in.MouseHeld[0] != 0) {
            if (++held > kHeldPollsToTurn) return true;
        } else {
            // Releasing resets the count, so only an unbroken hold turns the page.
            held = 0;
        }
    }
}

// The bar along the bottom: the part of the list shown so far.
void DrawProgressBar(int first, int last, int total) {
    kit::Graphics& gfx = kit::Gfx();
    const int width = gfx.ScreenWidth(), height = gfx.ScreenHeight();
    const int span = width - 10;
    const int safe_total = std::max(total, 1);
    gfx.DrawBox(5, height - 10, width - 5, height, kit::MakeColour(225, 225, 255), false);
    gfx.DrawBox(span * first / safe_total + 5, height - 10, span * last / safe_total + 5, height,
                kit::MakeColour(125, 125, 255), true);
}

}  // namespace

std::vector<ViewerLine> VariableViewerLines() {
    const Database& names = SystemDB();
    VariableStore& store = GameVariables();
    std::vector<ViewerLine> lines;

    lines.push_back({LookupMessageText("■通常変数-----"), kViewHeader});
    const std::string number_format = LookupMessageText("■V%d-%.2i:%5d(%s)");
    for (size_t set = 0; set < store.NumberSets.size(); ++set) {
        // Each set has its own name type, 14 plus the set's index, and one header covers all sets.
        const int32_t type = kVariableSetNamesType + static_cast<int32_t>(set);
        const int32_t count =
            std::min(NamedCount(names, type), static_cast<int32_t>(store.NumberSets[set].size()));
        for (int32_t i = 0; i < count; ++i) {
            lines.push_back({FormatMessageText(number_format, {static_cast<int32_t>(set), i,
                                                               store.NumberSets[set][size_t(i)],
                                                               NumberName(names, type, i)}),
                             kViewWhite});
        }
    }

    lines.push_back({LookupMessageText("■文字列変数---"), kViewHeader});
    const std::string string_format = LookupMessageText("●S%.2i:%s");
    // String variables come into being when first written; one never written is empty.
    for (int32_t i = 0; i < NamedCount(names, kStringNamesType); ++i) {
        const std::string value =
            size_t(i) < store.StringVariables.size() ? store.StringVariables[size_t(i)] : "";
        lines.push_back(
            {FormatMessageText(string_format,
                               {i, TextEntry(value, DbDataName(names, kStringNamesType, i))}),
             kViewWhite});
    }

    lines.push_back({LookupMessageText("■ｼｽﾃﾑ変数-----"), kViewHeader});
    const std::string system_format = LookupMessageText("★Sys%.2i:%5d(%s)");
    // System values are read through ReadVariable at 9,000,000 + i rather than from a stored
    // array.
    for (int32_t i = 0; i < NamedCount(names, kSystemValueNamesType); ++i) {
        lines.push_back(
            {FormatMessageText(system_format, {i, store.ReadVariable(kSystemValueBase + i),
                                               NumberName(names, kSystemValueNamesType, i)}),
             kViewWhite});
    }

    lines.push_back({LookupMessageText("■ｼｽﾃﾑ文字列(読み取り専用)---"), kViewHeader});
    const std::string system_string_format = LookupMessageText("※SysS%.2i:%s");
    for (int32_t i = 0; i < NamedCount(names, kSystemStringNamesType); ++i) {
        lines.push_back(
            {FormatMessageText(system_string_format,
                               {i, TextEntry(store.ReadStringVariable(kSystemStringBase + i),
                                             DbDataName(names, kSystemStringNamesType, i))}),
             kViewWhite});
    }
    return lines;
}

void ShowVariableViewer() {
    const RuntimeGlobals& globals = Game().globals;
    const Game_EventInterpreter& main = MainInterpreter();
    const std::string header =
        FormatMessageText(LookupMessageText("Ev%d CommonEv%d %d行"),
                          {main.MapEventId(), main.CommonEventId(), main.CurrentLine()});
    const std::vector<ViewerLine> lines = VariableViewerLines();
    const int total = static_cast<int>(lines.size());
    const int scale = std::max(globals.WindowScale, 1);
    // Dividing and multiplying by scale drops the width's remainder. Width 640 at scale 1 gives
    // (640 + 20) / 320 = 2 columns; at least one is always used.
    const int columns = std::max(1, (globals.ScreenWidth / scale * scale + 20) / kColumnWidth);
    const int bottom = globals.ScreenHeight - kBottomMargin;

    DebugViewScreen screen;
    // Every page starts with the same header at the top.
    auto begin_page = [&] {
        screen.BeginPage();
        screen.Text(0, 0, header, kViewWhite);
    };
    begin_page();
    int column = 0, y = kFirstLineY, page_first = 0;
    for (int i = 0; i < total; ++i) {
        // Checked before each line, so every line is drawn above the bottom margin.
        if (y >= bottom) {
            y = kFirstLineY;
            if (++column >= columns) {
                // The bar shows lines page_first up to i, the first line of the next page.
                DrawProgressBar(page_first, i, total);
                screen.Show();
                // Closing the main window ends the viewer without showing the remaining lines.
                if (!WaitToTurn(screen)) return;
                begin_page();
                column = 0;
                page_first = i;
            }
        }
        screen.Text(column * kColumnWidth, y, lines[size_t(i)].text, lines[size_t(i)].colour);
        y += kLineHeight;
    }
    DrawProgressBar(page_first, total, total);
    screen.Show();
    // The result is not needed: confirming and closing both end the viewer here.
    WaitToTurn(screen);
}
