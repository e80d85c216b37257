#pragma once

// Handing a web address to the desktop's opener (xdg-open), which shows it in the user's browser.

#include <string>

namespace kit {

// Starts the desktop's opener with `url` as its one argument, never through a shell, and only
// for http and https addresses. False when the address is refused or the opener cannot be
// started; whether the browser then shows the page is the opener's business.
bool OpenUrlWithDesktop(const std::string& url);

}  // namespace kit
