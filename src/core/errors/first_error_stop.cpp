/*
 * Counts errors from construction on: Reached turns true once the reported count moves or the run
 * state is -1.
 */
#include "core/errors/first_error_stop.h"

#include "core/errors/error_screen.h"
#include "core/game_state.h"

FirstErrorStop::FirstErrorStop() : errors_at_start_(ReportedErrorCount()) {}

bool FirstErrorStop::Reached() const {
    return ReportedErrorCount() != errors_at_start_ || GameIsEnding();
}

bool GameIsEnding() {
    return Game().control.RunState == -1;
}
