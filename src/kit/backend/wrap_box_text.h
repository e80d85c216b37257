#pragma once

// Cutting a message box's text into the lines the box shows: at its line breaks, and where a
// line is wider than the box, between words. English lines break at their spaces; a word wider
// than the whole box breaks where it reaches the edge. Japanese and Chinese text, which puts no
// spaces between words, may break before or after any of its characters.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The width in pixels of a UTF-8 text as the box draws it.
using TextWidth = std::function<int(std::string_view)>;

// The lines of the UTF-8 `text` no wider than `max_width` (a single character wider than that
// still takes a line of its own). "\n" ends a line, "\r" is dropped, and the spaces at a break
// between words are dropped with it; spaces that begin a line of the text stay. At most
// `max_lines` lines are made, the first ones: a box that shows no more need not measure the rest
// of a long text.
std::vector<std::string> WrapBoxText(std::string_view text, int max_width, const TextWidth& width,
                                     size_t max_lines = std::numeric_limits<size_t>::max());

}  // namespace kit
