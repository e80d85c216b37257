/*
 * Keeps entries in a map keyed by handles counted up from 1, with at most one active entry that
 * takes input. TakeInput switches the backend's text input on or off at every call and routes its
 * events through Feed into the active entry's Apply. Drawing uses a font handle made lazily from
 * the requested spec and remade when that spec changes. The destructor releases it. Moves hand the
 * handle over so that only one set deletes it.
 */
#include "kit/textentry/text_entry_set.h"

#include <utility>

#include "kit/backend/backend.h"

namespace kit {

TextEntrySet::~TextEntrySet() {
    ReleaseFont();
}

TextEntrySet::TextEntrySet(TextEntrySet&& other) noexcept
    : entries_(std::move(other.entries_)),
      next_handle_(other.next_handle_),
      active_(other.active_),
      colours_(other.colours_),
      font_(std::move(other.font_)),
      font_handle_(std::exchange(other.font_handle_, 0)),
      font_handle_spec_(std::move(other.font_handle_spec_)) {}

TextEntrySet& TextEntrySet::operator=(TextEntrySet&& other) noexcept {
    // Swapping hands this set's old entries and font to the moved-from set, whose destructor
    // releases that font.
    std::swap(entries_, other.entries_);
    std::swap(next_handle_, other.next_handle_);
    std::swap(active_, other.active_);
    std::swap(colours_, other.colours_);
    std::swap(font_, other.font_);
    std::swap(font_handle_, other.font_handle_);
    std::swap(font_handle_spec_, other.font_handle_spec_);
    return *this;
}

int TextEntrySet::Create(int max_characters, bool cancellable, const std::string& initial) {
    // Handles are never reused within a set, so a deleted handle stays unknown.
    const int handle = next_handle_++;
    entries_.emplace(handle, TextEntry(max_characters, cancellable, initial));
    return handle;
}

bool TextEntrySet::Delete(int handle) {
    if (entries_.erase(handle) == 0) return false;
    if (active_ == handle) active_ = 0;
    return true;
}

void TextEntrySet::DeleteAll() {
    entries_.clear();
    active_ = 0;
}

bool TextEntrySet::SetActive(int handle) {
    // 0 is accepted so that a caller can leave no entry active.
    if (handle != 0 && entries_.count(handle) == 0) return false;
    active_ = handle;
    return true;
}

const TextEntry* TextEntrySet::Find(int handle) const {
    auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : &it->second;
}

TextEntryStatus TextEntrySet::Status(int handle) const {
    const TextEntry* entry = Find(handle);
    if (entry == nullptr) return kEntryUnknown;
    switch (entry->GetState()) {
        case TextEntry::State::kDecided:
            return kEntryDecided;
        case TextEntry::State::kCancelled:
            return kEntryCancelled;
        // kTyping, and any other state, reads as typing.
        default:
            return kEntryTyping;
    }
}

std::string TextEntrySet::Text(int handle) const {
    const TextEntry* entry = Find(handle);
    return entry == nullptr ? std::string() : entry->Text();
}

void TextEntrySet::TakeInput(Backend& backend,
                             const std::function<std::string(const std::string&)>& convert_typed) {
    // Asked every time: the backend keeps its own state, and a fresh set must still stop the
    // text input that an earlier one started.
    backend.SetTextInput(active_ != 0);
    // No events are taken while no entry is active.
    if (active_ == 0) return;
    std::vector<TextInputEvent> events = backend.TakeTextInput();
    // Only committed text is converted. Composition events keep the backend's text.
    if (convert_typed) {
        for (TextInputEvent& event : events) {
            if (event.kind == TextInputEvent::Kind::kTyped) event.text = convert_typed(event.text);
        }
    }
    Feed(events);
}

void TextEntrySet::Feed(const std::vector<TextInputEvent>& events) {
    // Handles start at 1, so an active_ of 0 finds nothing and the events are dropped.
    auto it = entries_.find(active_);
    if (it == entries_.end()) return;
    for (const TextInputEvent& event : events) it->second.Apply(event);
}

int TextEntrySet::FontHandle() {
    FontSpec current;
    // The cached handle is reused only while the font system still knows it and the requested spec
    // equals the one it was made from. A font deleted elsewhere, or a new SetFont, makes a fresh
    // one.
    const bool same =
        font_handle_ > 0 && Fonts().GetFontSpec(font_handle_, &current) &&
        font_.face == font_handle_spec_.face && font_.size == font_handle_spec_.size &&
        font_.thickness == font_handle_spec_.thickness && font_.type == font_handle_spec_.type &&
        font_.edge_size == font_handle_spec_.edge_size;
    if (same) return font_handle_;
    // The old font is deleted before the new one is made, so a set holds at most one font.
    ReleaseFont();
    const int handle = Fonts().CreateFont(font_);
    // On failure font_handle_ stays 0, so the next call tries again.
    if (handle <= 0) return -1;
    font_handle_ = handle;
    font_handle_spec_ = font_;
    return font_handle_;
}

void TextEntrySet::ReleaseFont() {
    // Only positive handles name fonts this set created.
    if (font_handle_ > 0) Fonts().DeleteFont(font_handle_);
    font_handle_ = 0;
}

}  // namespace kit
