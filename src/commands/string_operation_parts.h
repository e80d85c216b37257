#pragma once

// The parts of the string command (122) that reach outside the text: files below the game
// folder, folder lists, Base64 of a file, and the "<<...>>" queries about the game. Each takes
// the command's source text and gives the new source text, or nothing when the command ends
// without storing.

#include <cstdint>
#include <optional>
#include <string>

class Game_EventInterpreter;

namespace string_operation {

// The text of a file (its bytes up to the first zero, converted to UTF-8 by `encoding`: 0
// automatic, 1 UTF-8, 2 the game's code page), or "<NoFile>".
std::optional<std::string> ReadFileText(const std::string& source, int32_t encoding);
// Writes `current` to the file `source` names (line feeds as CR LF); `encoding` 1 puts a UTF-8
// byte-order mark in front.
void WriteFileText(const std::string& source, const std::string& current, int32_t encoding);
// The entries of a folder, one per line, or "<<ERROR>>".
std::string ListFolder(const std::string& source);
// Base64 of a file's bytes, or "<NoFile>".
std::optional<std::string> Base64OfFile(const std::string& source);

// The answer to a query when `source` begins with one of the query prefixes; nothing when it
// begins with none (the text is then a file name).
std::optional<std::string> AnswerQuery(Game_EventInterpreter& interpreter,
                                       const std::string& source);

// A message of the dictionary on the error screen, with a second and third line.
void ShowStringError(const char* key, std::string line2, std::string line3);
bool InTestPlay();

}  // namespace string_operation
