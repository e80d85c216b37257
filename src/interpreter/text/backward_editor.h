#pragma once

// A text edited at places that move from its end towards its start, as the expansion of
// message codes handles them from the last to the first. The text before the place of the
// current edit is still the original; the text from there on is the edited part. The two are kept
// at the two ends of one buffer with room between them, so that an edit moves neither: a pass
// over the text costs time in proportion to the bytes read and written, where edits in place
// would move the rest of the text at each one.

#include <cstddef>
#include <string>
#include <string_view>

class BackwardEditor {
  public:
    explicit BackwardEditor(std::string text);

    // The text from `pos` to its end as edited so far. `pos` is at most the `pos` of the call
    // before; the view holds until the next call.
    std::string_view From(size_t pos);
    // Replaces the first `count` bytes of the view last returned (as many as it holds) with
    // `replacement`, which must not point into this text.
    void ReplaceFront(size_t count, std::string_view replacement);
    // The whole text as edited.
    std::string Take() &&;

    // The bytes of the text moved or copied inside the editor so far (the replacements written
    // not counted): what a pass costs beyond writing its replacements, which stays in proportion
    // to the text however many edits it makes.
    size_t BytesMoved() const { return bytes_moved_; }

  private:
    std::string buffer_;
    size_t original_end_;  // [0, original_end_) is the original text before the edits
    size_t edited_start_;  // [edited_start_, end) is the edited part
    size_t bytes_moved_ = 0;
};
