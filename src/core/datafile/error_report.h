#pragma once

// How the data readers reach the runtime's error screen and the interpreter's processing
// location without depending on the subsystems that provide them. The start-up connects the
// two routes (ConnectErrorScreen); tests connect recorders. With nothing connected a report is
// written to stderr, so no error is lost silently.

#include <functional>
#include <string>

struct ErrorScreenRoute {
    // Shows three lines; `flush` asks to write pending save slots first.
    std::function<void(bool flush, std::string line1, std::string line2, std::string line3)> show;
    // The text naming the event and line that runs now.
    std::function<std::string()> processing_location;
};

void ConnectErrorScreen(ErrorScreenRoute route);
void ReportOnErrorScreen(bool flush, std::string line1, std::string line2, std::string line3);
std::string CurrentProcessingLocation();
