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
bool LoadValues(i32* materialBlock, i32* pawnDiffCoeff0, i32* pawnDiffCoeff1, i32* materialCorrection,
                i32* materialTimeScale);

// The same from a file of the given name, the values as they stand in the file.
// LoadValues then clamps them with ClampFileWeights.
bool LoadValuesFromFile(const char* fileName, i32* materialBlock, i32* pawnDiffCoeff0, i32* pawnDiffCoeff1,
                        i32* materialCorrection, i32* materialTimeScale);

// Bounds of the values read from values.txt: a weight beyond them is taken as
// the bound, so that no sum or product of the evaluation overflows. Scale
// weights (in 1/256) multiply scores and one another and have the smaller one.
inline constexpr i32 VALUES_WEIGHT_LIMIT = 2000;
inline constexpr i32 VALUES_SCALE_LIMIT = 512;
// The ratios of the mobility-penalty series (in 1/256): at most one.
inline constexpr i32 VALUES_SERIES_RATIO_LIMIT = 256;

// Clamps every weight that values.txt sets (materialBlock included) to
// VALUES_WEIGHT_LIMIT, the scale weights to VALUES_SCALE_LIMIT and the series
// ratios to VALUES_SERIES_RATIO_LIMIT.
void ClampFileWeights(i32* materialBlock);

// Number of integers that values.txt holds.
inline constexpr i32 VALUES_FILE_LINES = 3280;
