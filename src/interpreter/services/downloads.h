#pragma once

// What the interpreter asks of the downloads: an interpreter that waits for a download (command
// 260 with its wait flag) asks whether it still runs. They run in the net library, above the
// interpreter, so this is declared here and defined there (net/download/download_control.cpp); the
// interpreter's CMakeLists puts it after the interpreter on every link line.

#include <cstdint>

// Whether the download job with this number (never 0) still runs.
bool IsDownloadRunning(int32_t job_number);
