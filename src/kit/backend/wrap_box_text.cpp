#include "kit/backend/wrap_box_text.h"

#include <algorithm>
#include <cstdint>

namespace kit {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The length in bytes of the UTF-8 character at `pos` (a stray byte counts as one character).
size_t CharacterLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - pos);
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return i;
    }
    return length;
}

// Whether the character at `pos` belongs to a script written without spaces between words
// (from the CJK radicals on: kana, ideographs, Hangul, full-width forms): a line may break on
// either side of it.
bool BreaksAnywhere(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0xE2) return false;
    if (lead > 0xE2) return true;
    // U+2000 to U+2FFF: only the CJK radicals and ideographic description marks (U+2E80 on).
    return pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) >= 0xBA;
}

// The end of the piece of `line` that starts at `pos` and is kept whole where it fits: a run
// of spaces, a word, or one character of a script that breaks anywhere.
size_t PieceEnd(std::string_view line, size_t pos) {
    if (IsSpace(line[pos])) {
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        return pos;
    }
    if (BreaksAnywhere(line, pos)) return pos + CharacterLength(line, pos);
    while (pos < line.size() && !IsSpace(line[pos]) && !BreaksAnywhere(line, pos))
        pos += CharacterLength(line, pos);
    return pos;
}

std::string WithoutTrailingSpaces(std::string line) {
    while (!line.empty() && IsSpace(line.back())) line.pop_back();
    return line;
}

void WrapLine(std::string_view line, int max_width, const TextWidth& width, size_t max_lines,
              std::vector<std::string>& lines) {
    const size_t first_line = lines.size();
    std::string current;
    // Set after a break between words: the spaces there are not carried to the next line.
    bool after_break = false;
    size_t pos = 0;
    while (pos < line.size() && lines.size() < max_lines) {
        const size_t end = PieceEnd(line, pos);
        const std::string_view piece = line.substr(pos, end - pos);
        if (IsSpace(piece.front())) {
            if (!after_break) current += piece;
            pos = end;
            continue;
        }
        after_break = false;
        std::string joined = current + std::string(piece);
        if (width(joined) <= max_width) {
            current = std::move(joined);
            pos = end;
            continue;
        }
        const bool holds_words =
            std::any_of(current.begin(), current.end(), [](char c) { return !IsSpace(c); });
        if (holds_words) {
            // The piece goes to the next line whole.
            lines.push_back(WithoutTrailingSpaces(std::move(current)));
            current.clear();
            after_break = true;
            continue;
        }
        // A word wider than the box: it breaks after its last character that still fits, and
        // after its first one at least.
        size_t cut = pos + CharacterLength(line, pos);
        while (cut < end) {
            const size_t next = cut + CharacterLength(line, cut);
            if (width(current + std::string(line.substr(pos, next - pos))) > max_width) break;
            cut = next;
        }
        lines.push_back(current + std::string(line.substr(pos, cut - pos)));
        current.clear();
        pos = cut;
    }
    // A line that ended at a break leaves no empty line behind it.
    if (lines.size() < max_lines && (!current.empty() || lines.size() == first_line))
        lines.push_back(WithoutTrailingSpaces(std::move(current)));
}

}  // namespace

std::vector<std::string> WrapBoxText(std::string_view text, int max_width, const TextWidth& width,
                                     size_t max_lines) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < max_lines) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        WrapLine(line, max_width, width, max_lines, lines);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace kit
