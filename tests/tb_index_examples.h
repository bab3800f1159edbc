// Worked examples of the index scheme: positions with their known indices.
#pragma once
#include "tests/tb_index_util.h"

namespace tb_index_test {

// One worked case. The test in tb_index_examples_test.cpp looks up the table by name, takes its
// index function for `side`, and calls it on the parsed men lists, the en-passant square and
// `flip`. It expects exactly `index`, and also expects `index` to be below that side's Size in the
// registry.
struct Example {
  const char* table;
  // Picks which of the table's two index functions is called, 0 or 1.
  i32 side;
  const char* first;   // side A's men
  const char* second;  // side B's men
  // A null pointer means NO_EP_SQUARE is passed; otherwise the square name is parsed with Sq.
  const char* ep;      // target square or nullptr
  // Passed as the last argument of the index function. Each row with flip 1 lists the
  // colour-exchanged image of an earlier row and expects the same number. For example, "Ke8 Pe7"
  // against "Ke1" with flip 1 gives 10487, as "Ke1 Pe2" against "Ke8" does with flip 0.
  i32 flip;
  // The expected index; for the kpkp rows with an en-passant square (3840619 and up) it lies at or
  // above kpkp's normal size of 3838208, while the same men without one give 371468.
  u64 index;
};

// Fed to ValuesIn as one parameterised test per row. Rows sharing an index pin down symmetries:
// the reflected kbnkr pair both give 6387865, and the krbkrb pair gives 4245281236 with the lists
// exchanged and the side switched.
inline const Example kExamples[] = {
    {"kpk", 0, "Ke1 Pe2", "Ke8", nullptr, 0, 10487},
    {"kpk", 1, "Ke1 Pe2", "Ke8", nullptr, 0, 10854},
    {"kpk", 0, "Ke8 Pe7", "Ke1", nullptr, 1, 10487},  // colours exchanged
    {"knk", 1, "Ka1 Nb1", "Kh8", nullptr, 0, 2045},
    {"kbnk", 0, "Kd4 Bc1 Ng1", "Kh8", nullptr, 0, 1547087},
    {"kbnk", 1, "Kd4 Bc1 Ng1", "Kh8", nullptr, 0, 90640},
    {"knkp", 0, "Kc3 Nf3", "Ka8 Ph5", nullptr, 0, 1682239},
    {"knkp", 1, "Kc3 Nf3", "Ka8 Ph5", nullptr, 0, 107990},
    {"kpkp", 0, "Kc1 Pe5", "Ke8 Pd5", nullptr, 0, 371468},
    {"kpkp", 0, "Kc1 Pe5", "Ke8 Pd5", "d6", 0, 3840619},
    {"kpkp", 0, "Kc1 Pc5", "Ke8 Pd5", "d6", 0, 3840625},
    {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", "d6", 0, 3841424},
    {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", nullptr, 0, 494044},
    {"kpkp", 1, "Ke1 Pe4", "Ke8 Pd4", "e3", 0, 3862725},
    {"kpkp", 1, "Kc1 Pd4", "Ke8 Pe4", "d3", 0, 3862760},
    {"krrk", 0, "Kc1 Ra2 Rb3", "Kg8", nullptr, 0, 247070},
    {"kqqk", 1, "Kc1 Qa2 Qb3", "Kg8", nullptr, 0, 167884},
    // The seven kppkp positions that the probe answers without the file.
    {"kppkp", 1, "Kc3 Pe3 Pe4", "Ka3 Pb7", nullptr, 0, 56802428},
    {"kppkp", 1, "Kc3 Pe3 Pe4", "Ka3 Pb6", nullptr, 0, 56811076},
    {"kppkp", 1, "Kd3 Pe3 Pe4", "Ka3 Pb7", nullptr, 0, 56849992},
    {"kppkp", 1, "Kd3 Pe3 Pe4", "Ka3 Pb6", nullptr, 0, 56858640},
    {"kppkp", 1, "Kd3 Pe3 Pe4", "Kb3 Pb5", nullptr, 0, 59592489},
    {"kppkp", 1, "Kc3 Pe3 Pe4", "Ka2 Pb5", nullptr, 0, 67775659},
    {"kppkp", 1, "Kd1 Pe3 Pe4", "Kb2 Pb5", nullptr, 0, 71071628},
    // Five men, two against one.
    {"kppkn", 0, "Ke1 Pe2 Pf3", "Ke8 Na6", nullptr, 0, 14094284},
    {"kppkn", 1, "Ke1 Pe2 Pf3", "Ke8 Na6", nullptr, 0, 112431192},
    {"kppkp", 0, "Kb1 Pd5 Pf5", "Kh8 Pe5", "e6", 0, 83179326},
    {"kppkp", 0, "Kb1 Pd5 Pf5", "Kh8 Pe5", nullptr, 0, 5542797},
    {"knpkp", 1, "Kb1 Nc3 Pd4", "Kh8 Pe4", "d3", 0, 231574078},
    {"kbnkr", 1, "Kc1 Bf4 Ne5", "Kh8 Ra7", nullptr, 0, 6387865},
    {"kbnkr", 1, "Kf1 Bc4 Nd5", "Ka8 Rh7", nullptr, 0, 6387865},
    // Five men, three against a bare king.
    {"kbnpk", 0, "Kd1 Bc4 Nf3 Pg2", "Kh7", nullptr, 0, 34432546},
    {"kbbnk", 1, "Kd1 Bc4 Be6 Nf3", "Kh7", nullptr, 0, 7540708},
    {"kpppk", 1, "Kd1 Pa2 Pb3 Pc4", "Kh7", nullptr, 0, 4697547},
    {"kpppk", 1, "Kd8 Pa7 Pb6 Pc5", "Kh2", nullptr, 1, 4697547},
    // Six men, two against two without pawns.
    {"knnknn", 0, "Kc3 Nf5 Na8", "Kg6 Nb2 Nh1", nullptr, 0, 1046119603ull},
    {"kbnknn", 0, "Ke2 Bc8 Na1", "Kb5 Nh3 Nd8", nullptr, 0, 1905576530ull},
    {"kbnknn", 1, "Ke2 Bc6 Na1", "Kb5 Nh3 Nd8", nullptr, 0, 1803854030ull},
    {"kqrkqb", 1, "Kf7 Qa3 Rh4", "Kc5 Qd1 Bh7", nullptr, 0, 4743313610ull},
    {"krbkrb", 1, "Ka1 Rh8 Bb3", "Kc3 Re7 Bf2", nullptr, 0, 4245281236ull},
    {"krbkrb", 0, "Kc3 Re7 Bf2", "Ka1 Rh8 Bb3", nullptr, 0, 4245281236ull},
    {"krbkrb", 1, "Ka1 Rh8 Bc2", "Kc3 Rg5 Bb6", nullptr, 0, 4242353650ull},
    {"kbnknn", 0, "Kc2 Bg7 Nh5", "Ke3 Na6 Nf1", nullptr, 0, 1474100921ull},
    // Six men, two against two with pawns.
    {"knpkpp", 0, "Ke1 Nc3 Pd4", "Ke8 Pa7 Ph6", nullptr, 0, 643494422ull},
    {"knpkpp", 1, "Ke1 Nc3 Pd4", "Kf8 Pa7 Ph6", nullptr, 0, 476101936ull},
    {"kppkpp", 0, "Kb1 Pe5 Pg5", "Kg8 Pf5 Pa6", "f6", 0, 1872995360ull},
    {"kbpknp", 1, "Kh1 Bc1 Pd4", "Kd8 Nb8 Pe4", "d3", 0, 12970249708ull},
    // Six men, three against one without pawns.
    {"kbnnkr", 0, "Kb3 Bc6 Nd5 Ne2", "Kg6 Rh1", nullptr, 0, 1544570609ull},
    {"kqrbkn", 1, "Ke2 Qa1 Rh8 Bb7", "Kf5 Nd3", nullptr, 0, 4893196905ull},
    {"kqqnkb", 1, "Ke5 Qa5 Qh7 Nc2", "Kb1 Bg2", nullptr, 0, 401512013ull},
    // Six men, three against one with pawns.
    {"kbnpkp", 0, "Kc2 Bf1 Ng3 Pb4", "Ke7 Pd5", nullptr, 0, 2781501245ull},
    {"kbnpkp", 0, "Kf2 Bc1 Nb3 Pg4", "Kd7 Pe5", nullptr, 0, 2781501245ull},
    {"kbnpkp", 0, "Kc7 Bf8 Ng6 Pb5", "Ke2 Pd4", nullptr, 1, 2781501245ull},
    {"kpppkp", 0, "Kb1 Pc5 Pe5 Ph2", "Kg8 Pd5", "d6", 0, 1174317641ull},
    {"knppkp", 0, "Ka1 Nf3 Pc5 Ph3", "Kh8 Pd5", "d6", 0, 4735406693ull},
    {"knppkp", 1, "Kg1 Nc3 Pa2 Pf4", "Kc7 Pe6", nullptr, 0, 1158563041ull},
    {"kbnpkp", 1, "Kh1 Ba3 Ng6 Pe4", "Kb8 Pd4", "e3", 0, 13663127538ull},
    {"kqqpkr", 1, "Ka1 Qd4 Qh5 Pc6", "Kf8 Re2", nullptr, 0, 8438334325ull},
};

}  // namespace tb_index_test
