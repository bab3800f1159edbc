/*
 * Defines the ordering memories; as zeroed globals, every capture entry starts stamped with
 * generation 0.
 */
#include "board/ordering_tables.h"

u16 hash_generation;
i32 history_table[2][4][4096][2];
u32 check_reply_table[64][64][2];
i32 capture_stamp[CAPTURE_STAT_SIZE];
i32 capture_sum[CAPTURE_STAT_SIZE];
i32 capture_count[CAPTURE_STAT_SIZE];
