// Loading the evaluation weights from values.txt in the working directory.
#pragma once
#include "board/types.h"

// Sizes of the scratch arrays that feed the material table.
inline constexpr i32 MATERIAL_BLOCK_SIZE = 2916;      // [WQ 0..1][WR][WB][WN][BQ 0..1][BR][BB][BN]
inline constexpr i32 MATERIAL_PAWN_INDEX_SIZE = 236196;  // the same with the pawn counts 0..8 of both sides

// Reads values.txt and rebuilds the working tables and the material table.
// Called at start-up and by "reload".
void LoadEvalParameters();

// Reads values.txt into the weights and the five scratch arrays (cleared
// first). A missing file prints "Error loading values.txt" and keeps the
// weights; returns whether the file was read.
bool LoadValues(i32* material_block, i32* pawn_diff_coeff_0, i32* pawn_diff_coeff_1, i32* material_correction,
                i32* material_time_scale);

// The same from a file of the given name.
bool LoadValuesFromFile(const char* file_name, i32* material_block, i32* pawn_diff_coeff_0, i32* pawn_diff_coeff_1,
                        i32* material_correction, i32* material_time_scale);

// Number of integers that values.txt holds.
inline constexpr i32 VALUES_FILE_LINES = 3280;
