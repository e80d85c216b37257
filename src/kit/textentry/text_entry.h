#pragma once

// The kit's text entry: the text a player types into an input box, its cursor, the length limit
// and the end of the input (decided or cancelled), with the input method's composition shown
// while it is still being composed. Fed by the backend's text-input events.

#include <cstddef>
#include <string>

namespace kit {

// One step of typing, as the backend reports it.
struct TextInputEvent {
    enum class Kind {
        kTyped,    // finished text to insert at the cursor (UTF-8)
        kEditing,  // the input method's text being composed (empty when composing ended)
        kKey,      // an editing key
    };
    enum class Key { kNone, kBackspace, kDelete, kLeft, kRight, kHome, kEnd, kDecide, kCancel };

    Kind kind = Kind::kTyped;
    std::string text;
    int composition_cursor = 0;  // kEditing: the cursor inside the composed text, in characters
    Key key = Key::kNone;
    // kEditing: the characters from the cursor on that the input method has selected (the part
    // it is converting); 0 when none.
    int composition_selection = 0;
};

class TextEntry {
  public:
    enum class State { kTyping, kDecided, kCancelled };

    // `max_characters` counts characters (not bytes); `initial` is cut to it as typed text is.
    TextEntry(int max_characters, bool cancellable, const std::string& initial);

    // Takes one event; ignored once the entry has ended.
    void Apply(const TextInputEvent& event);

    const std::string& Text() const { return text_; }
    // The cursor as a byte offset into Text(), always on a character boundary.
    size_t Cursor() const { return cursor_; }
    const std::string& Composition() const { return composition_; }
    int CompositionCursor() const { return composition_cursor_; }
    int CompositionSelection() const { return composition_selection_; }
    State GetState() const { return state_; }
    int MaxCharacters() const { return max_characters_; }

  private:
    void Insert(const std::string& typed);
    void PressKey(TextInputEvent::Key key);

    int max_characters_;
    bool cancellable_;
    std::string text_;
    size_t cursor_ = 0;
    std::string composition_;
    int composition_cursor_ = 0;
    int composition_selection_ = 0;
    State state_ = State::kTyping;
};

// The editing key on the keyboard place of an SDL scan code; kNone for a key that edits nothing.
// Both backends report these keys while text entry runs.
TextInputEvent::Key EditingKeyOfScanCode(int scan_code);

// The text with every byte that starts no well-formed UTF-8 character replaced by U+FFFD.
std::string WellFormedUtf8(const std::string& text);

// Number of characters of a UTF-8 text (a stray continuation byte counts as one).
size_t CountCharacters(const std::string& text);
// The longest prefix of `text` of at most `characters` characters, never cut inside one.
std::string FirstCharacters(const std::string& text, size_t characters);

}  // namespace kit
