// Reader of Vornalith.ini in the working directory.
#pragma once

inline constexpr const char* INI_FILE_NAME = "Vornalith.ini";

// Reads the ini file, if there is one, into the settings; replaces values out of
// range with a warning line and opens a book named in it.
void ReadIniFile();
