#pragma once

#include <string>

// Replaces the process by a fresh start of the same executable with the same arguments (argv as
// main received it), with the program folder as the current folder. No shell is involved.
// Returns only when the new start could not be made, with the reason.
std::string RestartProgram(char** argv, const std::string& program_folder);
