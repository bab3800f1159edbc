// Start-up of the tablebases: the search of a directory list for the files of
// every table side, plain or compressed, whole or in parts.
#pragma once
#include "board/types.h"

inline constexpr i32 TB_NAME_BUFFER = 1024;
// Directory, separator, the longest name with a part suffix and both
// extensions, and the terminator must fit the name buffer.
inline constexpr i32 TB_MAX_DIRECTORY = TB_NAME_BUFFER - 18;

extern i32 tb_compressed_files;  // compressed file parts found since start-up
extern i32 tb_found_pieces;      // the result of the last InitTablebases

// Name variant 0 to 4 (plain, ".emd" behind, "_nbw.emd", "_nbw_emd",
// "nbw.emd") of one part of a file side: the directory (its backslashes
// turned into '/', the separator here), '/' unless it is empty or ends with
// one, the table name, for a split table '.' and the part's character, then
// the extension. dir must be at most TB_MAX_DIRECTORY characters.
void BuildTablebaseFileName(char* name, const char* dir, i32 id, i32 side, i32 part, i32 variant);

bool RegisterTablebaseFile(const char* dir, i32 id, i32 side);
// Compares a part's length in bytes with the registry; ends the process on a mismatch.
void CheckTablebaseSize(i32 id, i32 side, i32 part, u64 bytes, const char* name);
