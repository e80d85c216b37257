/*
 * Edits a UTF-8 text whose cursor is a byte offset. Typed text is repaired by WellFormedUtf8, cut
 * to the characters still allowed and inserted at the cursor. Editing keys move the cursor or
 * erase whole characters, found by skipping continuation bytes. Composition events only replace
 * the shown composition, and keys reach the text only while no composition is pending. Decide, or
 * Cancel on a cancellable entry, sets the state, after which Apply ignores every event.
 */
#include "kit/textentry/text_entry.h"

#include <SDL_scancode.h>

namespace kit {

namespace {

// A byte of the form 10xxxxxx only continues a character and never starts one.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the character that starts at `at`, counting the continuation bytes that follow.
size_t CharacterLength(const std::string& text, size_t at) {
    // Callers pass `at` below the text size. For example, a three-byte character at 4, followed by
    // a lead byte at 7, stops `end` at 7 and gives 3.
    size_t end = at + 1;
    while (end < text.size() && IsContinuation(text[end])) ++end;
    return end - at;
}

// Length of the well-formed UTF-8 sequence at `at`; 0 when none starts there.
size_t SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // The standard narrower second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and
    // code points above U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Leads 80..C1 and F5..FF start no well-formed sequence.
        return 0;
    }
    // A sequence cut short by the end of the text is malformed, and this is checked before any of
    // its bytes is read.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    // The third and fourth bytes need only be plain continuations 80..BF.
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(text[at + i])) return 0;
    }
    return length;
}

// Steps back over continuation bytes to the lead of the character before `at`. For "aé" (61 C3 A9)
// with `at` 3, it steps 2 → 1 and returns 1.
size_t PreviousBoundary(const std::string& text, size_t at) {
    if (at == 0) return 0;
    size_t start = at - 1;
    while (start > 0 && IsContinuation(text[start])) --start;
    return start;
}

}  // namespace

std::string WellFormedUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is replaced at a time, so the next byte may still start a sequence: C3
            // 41 becomes EF BF BD 41.
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

TextInputEvent::Key EditingKeyOfScanCode(int scan_code) {
    using Key = TextInputEvent::Key;
    switch (scan_code) {
        case SDL_SCANCODE_BACKSPACE:
            return Key::kBackspace;
        case SDL_SCANCODE_DELETE:
            return Key::kDelete;
        case SDL_SCANCODE_LEFT:
            return Key::kLeft;
        case SDL_SCANCODE_RIGHT:
            return Key::kRight;
        case SDL_SCANCODE_HOME:
            return Key::kHome;
        case SDL_SCANCODE_END:
            return Key::kEnd;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::kDecide;
        case SDL_SCANCODE_ESCAPE:
            return Key::kCancel;
        default:
            return Key::kNone;
    }
}

size_t CountCharacters(const std::string& text) {
    size_t count = 0;
    // CharacterLength always takes at least one byte, so a leading stray continuation, together
    // with the continuations after it, counts as one character.
    for (size_t at = 0; at < text.size(); at += CharacterLength(text, at)) ++count;
    return count;
}

std::string FirstCharacters(const std::string& text, size_t characters) {
    size_t at = 0;
    // Stops early when the text holds fewer characters than asked for.
    for (size_t n = 0; n < characters && at < text.size(); ++n) at += CharacterLength(text, at);
    return text.substr(0, at);
}

TextEntry::TextEntry(int max_characters, bool cancellable, const std::string& initial)
    : max_characters_(max_characters < 0 ? 0 : max_characters), cancellable_(cancellable) {
    // The initial text goes through Insert, so it is repaired and cut like typed text. A negative
    // limit became 0 above, so such an entry keeps no text at all.
    Insert(initial);
}

void TextEntry::Apply(const TextInputEvent& event) {
    if (state_ != State::kTyping) return;
    switch (event.kind) {
        case TextInputEvent::Kind::kTyped:
            // Committed text ends the composition, so the composition's fields are cleared before
            // the text is inserted.
            composition_.clear();
            composition_cursor_ = 0;
            composition_selection_ = 0;
            Insert(event.text);
            break;
        case TextInputEvent::Kind::kEditing:
            // The composition is repaired but not limited: only committed text counts against the
            // maximum.
            composition_ = WellFormedUtf8(event.text);
            composition_cursor_ = event.composition_cursor;
            composition_selection_ = event.composition_selection;
            break;
        case TextInputEvent::Kind::kKey:
            // While the input method composes, its keys edit the composition, not the text.
            if (composition_.empty()) PressKey(event.key);
            break;
    }
}

void TextEntry::Insert(const std::string& typed) {
    const size_t used = CountCharacters(text_);
    // With a limit of 5 and text "abc", the room is 2. Typing "xyz" then keeps "xy" and moves the
    // cursor 2 bytes.
    const size_t room = used >= size_t(max_characters_) ? 0 : size_t(max_characters_) - used;
    // A malformed byte from the system becomes a replacement character, so every byte of the
    // text belongs to a whole character and the cursor never stands inside one.
    const std::string kept = FirstCharacters(WellFormedUtf8(typed), room);
    text_.insert(cursor_, kept);
    // The cursor moves by the bytes kept, so it stays just after the insertion and on a boundary.
    cursor_ += kept.size();
}

void TextEntry::PressKey(TextInputEvent::Key key) {
    using Key = TextInputEvent::Key;
    switch (key) {
        case Key::kBackspace: {
            // At cursor 0, PreviousBoundary returns 0 and nothing is erased.
            const size_t start = PreviousBoundary(text_, cursor_);
            text_.erase(start, cursor_ - start);
            cursor_ = start;
            break;
        }
        case Key::kDelete:
            if (cursor_ < text_.size()) text_.erase(cursor_, CharacterLength(text_, cursor_));
            break;
        case Key::kLeft:
            cursor_ = PreviousBoundary(text_, cursor_);
            break;
        case Key::kRight:
            if (cursor_ < text_.size()) cursor_ += CharacterLength(text_, cursor_);
            break;
        case Key::kHome:
            cursor_ = 0;
            break;
        case Key::kEnd:
            cursor_ = text_.size();
            break;
        case Key::kDecide:
            state_ = State::kDecided;
            break;
        case Key::kCancel:
            // Without `cancellable`, Escape is ignored and the entry keeps typing.
            if (cancellable_) state_ = State::kCancelled;
            break;
        case Key::kNone:
            break;
    }
}

}  // namespace kit
