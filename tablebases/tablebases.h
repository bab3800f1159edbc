// Endgame tablebases as the rest of the engine sees them.
#pragma once
#include "board/types.h"

extern i32 egtb_pieces;        // most men among the tables found; 0 none or off
extern i32 egtb_memory;        // bytes for indices and decompression tables
extern u8* tb_cache_buffer;    // the block cache memory

// Registers the table files in the directories of pathList (separated by ','
// or ';'); returns the most men among them, 0 when none was found. A broken
// or unreadable file ends the process after a "***" line.
i32 InitTablebases(const char* pathList);

// Allocates egtb_cache_bytes for the block cache; a failure switches
// tablebases off (egtb_pieces = 0) after a message, a later success on again.
void AllocateTablebaseCache();
void SetTablebaseCacheSizeMb(i32 megabytes);
void FreeTablebaseCache();

// Probes the position on the board (side to move = the colour other than
// xside): 1 and *score when known, 0 otherwise.
i32 ProbeTablebase(i32 xside, i32* score);
