// Drawing a text entry: the text with the input method's composition in place at the cursor.

#include <string>

#include "kit/gfx/graphics.h"
#include "kit/textentry/text_entry_set.h"

namespace kit {

namespace {

// Bytes of the first `characters` characters of a text.
size_t PrefixBytes(const std::string& text, int characters) {
    // A count past the end gives every byte, so a cursor or selection past the composition's end
    // lands at that end.
    return characters <= 0 ? 0 : FirstCharacters(text, size_t(characters)).size();
}

}  // namespace

bool TextEntrySet::CursorArea(int x, int handle, int* left, int* height) {
    const TextEntry* entry = Find(handle);
    const int font = FontHandle();
    // FontHandle may create the font here, and it gives -1 when no font can be made.
    if (entry == nullptr || font <= 0) return false;
    // The composition is left out, since it is drawn starting at the cursor, so the candidate
    // window lines up with its start.
    const std::string before = entry->Text().substr(0, entry->Cursor());
    *left = x + Fonts().StringWidth(font, before);
    *height = Fonts().LineHeight(font);
    return true;
}

int TextEntrySet::Draw(int x, int y, int handle) {
    const TextEntry* entry = Find(handle);
    const int font = FontHandle();
    if (entry == nullptr || font <= 0) return -1;
    FontSystem& fonts = Fonts();
    Graphics& gfx = Gfx();
    const KeyInputColours& c = colours_;
    const int height = fonts.LineHeight(font);
    auto width = [&](const std::string& text) { return fonts.StringWidth(font, text); };

    const std::string& text = entry->Text();
    const std::string before = text.substr(0, entry->Cursor());
    const std::string after = text.substr(entry->Cursor());
    const std::string& composition = entry->Composition();

    // The text before the cursor is drawn first. The cursor or the composition goes where it ends,
    // and the rest follows.
    fonts.DrawString(x, y, before, c.text, font, c.text_edge);
    const int at = x + width(before);
    int after_x = at;
    if (composition.empty()) {
        // The cursor is a one-pixel line covering the cell's rows from y to y + height - 1.
        gfx.DrawLine(at, y, at, y + height - 1, c.cursor);
    } else {
        // The composition: its background, the clause being converted marked on it, the text,
        // an underline, and the input method's own cursor.
        const size_t cursor_bytes = PrefixBytes(composition, entry->CompositionCursor());
        // The selection covers characters from the composition cursor onward. With 5 characters,
        // cursor 1 and selection 2, the head is 1 character, the selected part 2 and the tail 2.
        const size_t selected_end =
            PrefixBytes(composition, entry->CompositionCursor() + entry->CompositionSelection());
        const std::string head = composition.substr(0, cursor_bytes);
        const std::string selected = composition.substr(cursor_bytes, selected_end - cursor_bytes);
        const std::string tail = composition.substr(selected_end);
        const int composition_width = width(composition);
        const int selected_x = at + width(head);
        const int tail_x = selected_x + width(selected);
        // Backgrounds go down before the text so the glyphs lie on top. The selected box covers
        // part of the composition box.
        gfx.DrawBox(at, y, at + composition_width, y + height, c.composition_background, true);
        if (!selected.empty()) {
            gfx.DrawBox(selected_x, y, tail_x, y + height, c.selected_background, true);
        }
        fonts.DrawString(at, y, head, c.composition_text, font, c.composition_edge);
        fonts.DrawString(selected_x, y, selected, c.selected_text, font, c.selected_edge);
        fonts.DrawString(tail_x, y, tail, c.composition_text, font, c.composition_edge);
        // With zero width the underline's end would lie one pixel left of its start, so it is
        // skipped.
        if (composition_width > 0) {
            gfx.DrawLine(at, y + height - 1, at + composition_width - 1, y + height - 1,
                         c.composition_underline);
        }
        // The input method's cursor stands at the start of the selected clause.
        gfx.DrawLine(selected_x, y, selected_x, y + height - 1, c.composition_cursor);
        // The text after the cursor moves right by the composition's width, so the composition
        // appears inserted.
        after_x = at + composition_width;
    }
    fonts.DrawString(after_x, y, after, c.text, font, c.text_edge);
    // The width spans from x to the end of the trailing text: x 10, after_x 60 and a trailing
    // width of 20 give 70.
    return after_x + width(after) - x;
}

}  // namespace kit
