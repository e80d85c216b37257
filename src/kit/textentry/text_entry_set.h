#pragma once

// Text-entry handles: the entries a game has open, the one that takes the player's typing, and
// how an entry is drawn (its text, cursor and the input method's composition) with the colours
// and the font the game chose.
//
// Handles are int32, 1 or more; 0 names no entry. One set is kept with the game's records, so a
// reset of the game drops every entry with it. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/gfx/pixel.h"
#include "kit/text/fonts.h"
#include "kit/textentry/text_entry.h"

namespace kit {

class Backend;

// The colours an entry is drawn in. The composition is the input method's text not yet
// committed; its selected part is the clause the input method is converting.
struct KeyInputColours {
    Colour text = 0xFFFFFF;
    Colour text_edge = 0x000000;
    Colour cursor = 0xFFFFFF;
    Colour composition_text = 0xFFFFFF;
    Colour composition_edge = 0x000000;
    Colour composition_background = 0x000000;
    Colour composition_underline = 0xFFFFFF;
    Colour composition_cursor = 0xFFFFFF;
    Colour selected_text = 0xFFFFFF;
    Colour selected_edge = 0x000000;
    Colour selected_background = 0x3060C0;
    // The input method's mode name; no backend reports one, so it is never drawn today.
    Colour mode_text = 0xFFFFFF;
};

// What an entry's status reads.
enum TextEntryStatus : int {
    kEntryUnknown = -1,  // no such handle
    kEntryTyping = 0,
    kEntryDecided = 1,
    kEntryCancelled = 2,
};

class TextEntrySet {
  public:
    TextEntrySet() = default;
    ~TextEntrySet();
    // A set owns the font it draws with, so it moves but is never copied. Moving into a set
    // hands the set's old font to the moved-from one, which releases it.
    TextEntrySet(const TextEntrySet&) = delete;
    TextEntrySet& operator=(const TextEntrySet&) = delete;
    TextEntrySet(TextEntrySet&& other) noexcept;
    TextEntrySet& operator=(TextEntrySet&& other) noexcept;

    // --- Handles
    int Create(int max_characters, bool cancellable, const std::string& initial);
    // False for an unknown handle. Deleting the active entry leaves none active.
    bool Delete(int handle);
    void DeleteAll();
    // Makes `handle` the entry that takes the typing (0: none). False for an unknown handle.
    bool SetActive(int handle);
    int Active() const { return active_; }
    size_t Count() const { return entries_.size(); }
    const TextEntry* Find(int handle) const;
    TextEntryStatus Status(int handle) const;
    // The entry's text ("" for an unknown handle).
    std::string Text(int handle) const;

    // --- Typing
    // Passes the backend's typing to the active entry and keeps the backend's text input (and
    // its input method) running exactly while an entry is active. `convert_typed`, when given,
    // turns each committed text first (the input method's composition is shown as it comes).
    void TakeInput(Backend& backend,
                   const std::function<std::string(const std::string&)>& convert_typed = {});
    // Applies typing to the active entry (nothing without one).
    void Feed(const std::vector<TextInputEvent>& events);

    // --- Drawing
    KeyInputColours& Colours() { return colours_; }
    // The font entries are drawn with. `SetFontType` changes only its type (a FontType value).
    void SetFont(const FontSpec& spec) { font_ = spec; }
    void SetFontType(int type) { font_.type = type; }
    const FontSpec& Font() const { return font_; }
    // Draws the entry's text with its top-left corner at (x, y): the text, the composition in
    // place at the cursor (on its background, underlined, the selected clause marked) and the
    // cursor. Returns the width drawn; -1 for an unknown handle or when no font can be made.
    int Draw(int x, int y, int handle);
    // Where the entry's cursor lies when drawn from x, for the input method's candidate window:
    // its left edge and the font's height. False for an unknown handle or without a font.
    bool CursorArea(int x, int handle, int* left, int* height);

  private:
    int FontHandle();
    void ReleaseFont();

    std::map<int, TextEntry> entries_;
    int next_handle_ = 1;
    int active_ = 0;
    KeyInputColours colours_;
    FontSpec font_;
    int font_handle_ = 0;
    FontSpec font_handle_spec_;
};

}  // namespace kit
