// Process-wide variables a test changes, put back as they were when the test
// ends, so that no test's result depends on the tests run before it.
#pragma once
#include <cstring>
#include <type_traits>
#include <vector>

#include "board/last_score.h"
#include "board/movelist.h"
#include "book/book.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "search/game_state.h"
#include "search/output.h"
#include "search/state.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

// Copies the bytes of each variable handed to Save; the destructor writes
// them back, the last saved first.
class SavedGlobals {
 public:
  SavedGlobals() = default;
  SavedGlobals(const SavedGlobals&) = delete;
  SavedGlobals& operator=(const SavedGlobals&) = delete;
  ~SavedGlobals() { Restore(); }

  template <class... T>
  void Save(T&... vars) {
    (SaveBytes(vars), ...);
  }

  void Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      std::memcpy(it->where, it->bytes.data(), it->bytes.size());
    saved_.clear();
  }

 private:
  struct Saved {
    void* where;
    std::vector<unsigned char> bytes;
  };

  template <class T>
  void SaveBytes(T& var) {
    static_assert(std::is_trivially_copyable_v<std::remove_all_extents_t<T>>);
    const auto* first = reinterpret_cast<const unsigned char*>(&var);
    saved_.push_back(Saved{static_cast<void*>(&var), std::vector<unsigned char>(first, first + sizeof var)});
  }

  std::vector<Saved> saved_;
};

// Every setting (engine/settings.h).
inline void SaveSettings(SavedGlobals& s) {
  s.Save(tt_entries, pawn_hash_entries, eval_cache_entries, egtb_cache_bytes, tb_path, use_egtb);
  s.Save(aggressivity, aggressivity_half, cowardice, cowardice_half, resign_value, resign_times);
  s.Save(variety_of_play, book_learning_bound, book_learning_mode, use_book_learning, use_book_weights, use_learning,
         use_learning_data, log_learning_into_file, own_book, pondering_enabled, multi_pv);
}

// The pawn hash and evaluation cache and the shelter weighting, which the
// evaluation test state points at tables of the tests' own.
inline void SaveEvalGlobals(SavedGlobals& s) {
  s.Save(pawn_hash, pawn_hash_entries, eval_cache, eval_cache_entries, aggressivity_half, cowardice_half);
}

// The settings, game state, clock, limits and game memory that the search
// test fixtures and their tests set.
inline void SaveSearchGlobals(SavedGlobals& s) {
  SaveSettings(s);
  s.Save(hash_table, hash_generation, hash_used, lazy_eval_lower, lazy_eval_upper);
  s.Save(book_loaded, book_file, book_learned, egtb_pieces);
  s.Save(post, ponder, force_mode, uci_mode, time_left, my_increment, moves_to_go, move_time, max_depth, mate_in,
         node_limit);
  s.Save(search_kind, start_time, target_time, max_time, poll_interval, poll_countdown, info_countdown,
         last_info_nodes);
  s.Save(ponder_search, ponder_miss, ponder_reply, predicted_move, ponder_move, new_game_requested,
         moves_out_of_book);
  s.Save(search_moves, search_moves_count, saved_root_end);
  s.Save(recent_keys, recent_scores, recent_book_moves, last_score, last_score_side);
  s.Save(input_buffer, command_line);
}
