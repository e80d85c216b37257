#pragma once

// Handing web addresses and files to the desktop's opener (xdg-open), which shows them with the
// user's browser or the program the user chose for the file's kind.

#include <string>

namespace kit {

// Starts the desktop's opener with `url` as its one argument, never through a shell, and only
// for http and https addresses. False when the address is refused or the opener cannot be
// started; whether the browser then shows the page is the opener's business.
bool OpenUrlWithDesktop(const std::string& url);

// Starts the desktop's opener with the file at `path` (made absolute, so that a name can never be
// read as an option of the opener) as its one argument, never through a shell. False when the
// file does not exist or the opener cannot be started.
bool OpenFileWithDesktop(const std::string& path);

}  // namespace kit
