/*
 * Sends data-reader error reports and location queries through one process-wide ErrorScreenRoute,
 * which ConnectErrorScreen replaces whole; without a show routine a report goes to stderr, and
 * without a location routine the location is empty.
 */
#include "core/datafile/error_report.h"

#include <cstdio>
#include <utility>

namespace {

// Wiring, not game state: which routine shows errors stays the same across resets.
ErrorScreenRoute& Route() {
    static ErrorScreenRoute route;
    return route;
}

}  // namespace

void ConnectErrorScreen(ErrorScreenRoute route) {
    Route() = std::move(route);
}

void ReportOnErrorScreen(bool flush, std::string line1, std::string line2, std::string line3) {
    if (Route().show) {
        Route().show(flush, std::move(line1), std::move(line2), std::move(line3));
        return;
    }
    // Each line ends in its own newline, so empty lines still print as blank lines.
    std::fprintf(stderr, "%s\n%s\n%s\n", line1.c_str(), line2.c_str(), line3.c_str());
}

std::string CurrentProcessingLocation() {
    return Route().processing_location ? Route().processing_location() : std::string();
}
