// The material trie: ten levels of men counts (WHITE's pawns, knights,
// bishops, rooks, queens, then BLACK's) leading to the id of the table that
// covers the material, negative when the colours are the reverse of the table's.
#pragma once
#include "board/types.h"
#include "tablebases/registry.h"

struct MaterialTrieNode {
  u32 Max;  // largest count allowed at this level
  MaterialTrieNode* Child[5];  // inner levels, counts 0..Max
  i32 Id[5];                   // the leaves, counts 0..Max (0 = no table)
};

// Counts p, n, b, r, q of text into counts[0..4] up to the next 'k' or the end;
// returns the position of that 'k' (or of the terminator).
const char* CountMen(u32 counts[5], const char* text);
// The ten counts of a table name: the first side's men, then the second's.
void ParseSignatureName(u32 counts[10], const char* name);

void InitMaterialTrie();
MaterialTrieNode* AllocateTrieNode(i32 remaining, u32 depth);
bool RegisterMaterial(i32 id, const u32 counts[10]);
bool RegisterSignature(const TablebaseRecord* record);
i32 LookupMaterial(const i32 counts[10]);
// Frees the five first-level nodes' trees (process exit).
void FreeMaterialTrie();
