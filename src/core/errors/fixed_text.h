#pragma once

// Text built in a buffer the caller owns, for code that must not allocate memory (the exit after
// memory ran out). What does not fit is left out, never half a UTF-8 character, and nothing is
// added after it: the text ends where it became full.

#include <cstdint>
#include <span>
#include <string_view>

class FixedText {
  public:
    explicit FixedText(std::span<char> buffer) : buffer_(buffer) {}

    void Append(std::string_view text);
    void AppendNumber(int64_t value);
    // `format` with its first "%d" replaced by `value`, as the message tables write a number.
    void AppendFormatted(std::string_view format, int64_t value);

    std::string_view View() const { return {buffer_.data(), size_}; }

  private:
    std::span<char> buffer_;
    size_t size_ = 0;
    bool full_ = false;
};
