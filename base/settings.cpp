/*
 * Storage for the settings that every layer reads. None has an initializer, so each starts at zero
 * until the engine's option handling sets it.
 */
#include "base/settings.h"

u32 tt_entries;
u32 pawn_hash_entries;
u32 eval_cache_entries;
u32 egtb_cache_bytes;

char tb_path[TB_PATH_SIZE];
i32 use_egtb;

i32 aggressivity;
i32 aggressivity_half;
i32 cowardice;
i32 cowardice_half;

i32 resign_value;
i32 resign_times;

i32 variety_of_play;
i32 book_learning_bound;
i32 book_learning_mode;
i32 use_book_learning;
i32 use_book_weights;
i32 use_learning;
i32 use_learning_data;
i32 log_learning_into_file;
i32 own_book;

i32 pondering_enabled;
i32 multi_pv;
