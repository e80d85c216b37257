#include "interpreter/text/backward_editor.h"

#include <algorithm>
#include <cstring>

BackwardEditor::BackwardEditor(std::string text)
    : buffer_(std::move(text)), original_end_(buffer_.size()), edited_start_(buffer_.size()) {}

std::string_view BackwardEditor::From(size_t pos) {
    pos = std::min(pos, original_end_);
    const size_t count = original_end_ - pos;
    // Only the original bytes between the two places move, each once in a pass; while no edit
    // has left room between the parts, they are next to each other already.
    if (edited_start_ != original_end_) {
        std::memmove(buffer_.data() + edited_start_ - count, buffer_.data() + pos, count);
        bytes_moved_ += count;
    }
    original_end_ = pos;
    edited_start_ -= count;
    return std::string_view(buffer_).substr(edited_start_);
}

void BackwardEditor::ReplaceFront(size_t count, std::string_view replacement) {
    edited_start_ += std::min(count, buffer_.size() - edited_start_);
    if (replacement.size() > edited_start_ - original_end_) {
        // The room doubles, so that growing costs time in proportion to the bytes written.
        const size_t edited = buffer_.size() - edited_start_;
        const size_t room = std::max(replacement.size(), buffer_.size());
        std::string grown(original_end_ + room + edited, '\0');
        std::memcpy(grown.data(), buffer_.data(), original_end_);
        std::memcpy(grown.data() + original_end_ + room, buffer_.data() + edited_start_, edited);
        bytes_moved_ += original_end_ + edited;
        buffer_ = std::move(grown);
        edited_start_ = original_end_ + room;
    }
    edited_start_ -= replacement.size();
    replacement.copy(buffer_.data() + edited_start_, replacement.size());
}

std::string BackwardEditor::Take() && {
    buffer_.erase(original_end_, edited_start_ - original_end_);
    return std::move(buffer_);
}
