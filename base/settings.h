// The engine's settings: plain globals that every layer may read. The
// defaults and the parsing of options (Vornalith.ini, UCI options, console
// commands) are the engine's (engine/settings.h, engine/ini.h).
#pragma once
#include "base/ints.h"

inline constexpr i32 TB_PATH_SIZE = 1024;

// Table sizes.
extern u32 tt_entries;          // transposition table entries
extern u32 pawn_hash_entries;   // pawn hash entries
extern u32 eval_cache_entries;  // evaluation cache entries (fixed for the run)
extern u32 egtb_cache_bytes;    // tablebase block cache size in bytes

// Tablebases.
extern char tb_path[TB_PATH_SIZE];  // directory list, as one string
extern i32 use_egtb;

// King shelter weighting, in percent; the halves are what the evaluation reads.
extern i32 aggressivity;
extern i32 aggressivity_half;
extern i32 cowardice;
extern i32 cowardice_half;

// Resignation.
extern i32 resign_value;  // centipawns
extern i32 resign_times;

// Opening book and learning.
extern i32 variety_of_play;      // percent
extern i32 book_learning_bound;  // centipawns
extern i32 book_learning_mode;   // BOOK_LEARNING_KILL or BOOK_LEARNING_DISCOVER
extern i32 use_book_learning;
extern i32 use_book_weights;
extern i32 use_learning;
extern i32 use_learning_data;
extern i32 log_learning_into_file;
extern i32 own_book;

// Play.
extern i32 pondering_enabled;
extern i32 multi_pv;

enum : i32 { BOOK_LEARNING_KILL = 0, BOOK_LEARNING_DISCOVER = 1 };
