// Static evaluation of every position of an EPD file, written to "out.epd".
#pragma once

inline constexpr const char* EPD_OUTPUT_FILE = "out.epd";
// Written in place of the score for a line that holds no position (a blank or
// comment line, or a position that is refused), so that the output keeps one
// line per input line.
inline constexpr const char* EPD_NO_SCORE = "none";

// For each line of the file, however long: the position of its leading FEN
// fields, its static score from the side to move's view, written as
// "line;score" ("line;none" when the line holds no position). When the file
// cannot be opened, "out.epd" is emptied and "Error opening file %s..." is
// printed; a file that is "out.epd" itself is refused and left as it is.
void EvaluateEpdFile(const char* path);
