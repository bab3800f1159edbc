// Static evaluation of every position of an EPD file, written to "out.epd".
#pragma once

inline constexpr const char* EPD_OUTPUT_FILE = "out.epd";

// For each line of the file: the position, its static score from the side to
// move's view, written as "line;score". Nothing is read or written (and an
// existing "out.epd" is left alone) when the file cannot be opened.
void EvaluateEpdFile(const char* path);
