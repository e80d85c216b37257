#pragma once

// The error screen: a run-time error of the game is logged and shown over the game in a dark
// green box until the player confirms it. Errors are shown and logged only while the game runs
// (run state 1) and no reset is under way; an error reported while the screen stays quiet is
// kept so that a start that then fails can still say why (ShowUnshownErrors).

#include <cstdint>
#include <string>

// `flush` writes the dirty save slots first. The lines are UTF-8.
void ShowErrorScreen(bool flush, std::string line1, std::string line2, std::string line3);

// The number of errors reported to ShowErrorScreen since the game's records were made, shown
// or kept quiet.
uint64_t ReportedErrorCount();

// Shows the errors kept while the error screen stayed quiet in a message box ("Error!"; on
// standard error when no box can be shown) and forgets them. Nothing when there are none. The
// start-up calls it when a fatal failure ends the start.
void ShowUnshownErrors();
// Forgets them (a start that goes on).
void ForgetUnshownErrors();

// Removes the program folder from an error's lines: line 1 becomes the text after the first
// occurrence of `program_folder`; lines 2 and 3 lose it when they begin with it.
void StripProgramFolder(const std::string& program_folder, std::string& line1, std::string& line2,
                        std::string& line3);

// Splits a line drawn wider than the screen at half its bytes, moved back to the start of a
// UTF-8 character.
size_t ErrorLineSplitPoint(const std::string& line);

// Draws the error box and its lines on the drawing screen (the error screen's own look).
void DrawErrorBoxOverKit(const std::string& line1, const std::string& line2,
                         const std::string& line3);
