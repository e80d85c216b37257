#pragma once

// Collects what the data readers send to the error screen, with "LOCATION" as the processing
// location, while it lives. For test targets that link the core.

#include <string>
#include <vector>

#include "core/datafile/error_report.h"

namespace test_support {

struct ErrorScreenRecorder {
    struct Report {
        bool flush;
        std::string line1, line2, line3;
    };
    std::vector<Report> reports;
    ErrorScreenRecorder() {
        ConnectErrorScreen({[this](bool flush, std::string l1, std::string l2, std::string l3) {
                                reports.push_back({flush, l1, l2, l3});
                            },
                            [] { return std::string("LOCATION"); }});
    }
    ~ErrorScreenRecorder() { ConnectErrorScreen({}); }
    ErrorScreenRecorder(const ErrorScreenRecorder&) = delete;
    ErrorScreenRecorder& operator=(const ErrorScreenRecorder&) = delete;
};

}  // namespace test_support
