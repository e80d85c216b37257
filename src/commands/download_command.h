#pragma once

// Command 260: opens a web address in the user's browser, or starts a download into a file
// below the program folder or into a string variable through the download service, with an
// optional POST text; the interpreter can wait until the download has ended. The handler calls
// the download service (net/services/download_services.h) directly.

class Game_EventInterpreter;

bool OpenUrlOrDownload(Game_EventInterpreter& in);
