#pragma once

// The text naming what runs now, for error messages: the map event or common event and the line
// of the running interpreter, with the chain of its callers.

#include <string>

class FixedText;
class InterpreterView;

// The location of the interpreter that runs now (or of the global running location when none
// runs), UTF-8, through the message dictionary.
std::string FormatProcessingLocation();
// The same text written into `text` without allocating memory (cut off where it is full), once
// the message dictionary has been asked anything.
void AppendProcessingLocation(FixedText& text);

// The chain of `interpreter` and its callers (upward) or of its outermost caller and the
// running children (downward). Entries are joined by " <- \r\n" upward and " -> \r\n"
// downward; no interpreter gives the empty text.
std::string FormatCallChain(const InterpreterView* interpreter, bool upward);
