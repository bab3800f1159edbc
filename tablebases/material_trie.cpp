/*
 * Maps the ten men counts of a position to a table id through a trie built once by
 * InitMaterialTrie. The root allows up to 4 men, and each level allows at most what is left of
 * that 4. Counts summing above 4 therefore fall outside the trie; they can neither be registered
 * nor found. RegisterSignature stores a table's id under its own colours and, unless the table is
 * symmetric, stores -id under the swapped colours. LookupMaterial returns 0 for anything
 * unregistered or out of range.
 */
#include "tablebases/material_trie.h"

#include <cstdlib>

#include "tablebases/tb_alloc.h"

static MaterialTrieNode trie_root;
static bool trie_built = false;

const char* CountMen(u32 counts[5], const char* text) {
  for (i32 i = 0; i < 5; i++) counts[i] = 0;
  for (; *text != 0 && *text != 'k'; text++) {
    switch (*text) {
      case 'p': counts[0]++; break;
      case 'n': counts[1]++; break;
      case 'b': counts[2]++; break;
      case 'r': counts[3]++; break;
      case 'q': counts[4]++; break;
      default: break;
    }
  }
  return text;
}

void ParseSignatureName(u32 counts[10], const char* name) {
  // name + 1 skips the leading 'k' of the first side.
  const char* second = CountMen(counts, name + 1);
  if (*second == 'k') second++;
  CountMen(counts + 5, second);
}

MaterialTrieNode* AllocateTrieNode(i32 remaining, u32 depth) {
  auto* node = static_cast<MaterialTrieNode*>(AllocateTableMemory(sizeof(MaterialTrieNode)));
  *node = MaterialTrieNode{};
  node->Max = u32(remaining);
  // Node depth 0 is the tenth level and holds ids; every higher depth holds children for counts 0
  // to remaining.
  for (i32 c = 0; c <= remaining; c++) {
    if (depth > 0)
      node->Child[c] = AllocateTrieNode(remaining - c, depth - 1);
    else
      node->Id[c] = 0;
  }
  return node;
}

void InitMaterialTrie() {
  if (trie_built) return;
  trie_built = true;
  trie_root.Max = 4;
  // Depth 8 below the root makes ten levels in all: the root plus nine more.
  for (i32 c0 = 0; c0 <= 4; c0++) trie_root.Child[c0] = AllocateTrieNode(4 - c0, 8);
}

bool RegisterMaterial(i32 id, const u32 counts[10]) {
  if (!trie_built) return false;
  MaterialTrieNode* node = &trie_root;
  for (i32 k = 0; k < 9; k++) {
    if (counts[k] > node->Max) return false;
    node = node->Child[counts[k]];
  }
  if (counts[9] > node->Max) return false;
  // A second registration of the same counts overwrites the first.
  node->Id[counts[9]] = id;
  return true;
}

bool RegisterSignature(const TablebaseRecord* record) {
  u32 counts[10];
  ParseSignatureName(counts, record->Name);
  if (!RegisterMaterial(record->Id, counts)) return false;
  // A symmetric table already answers for both colour orders, so no negated entry is added.
  if (record->Flags & TB_SYMMETRIC) return true;
  for (i32 i = 0; i < 5; i++) {
    const u32 t = counts[i];
    counts[i] = counts[i + 5];
    counts[i + 5] = t;
  }
  return RegisterMaterial(-record->Id, counts);
}

i32 LookupMaterial(const i32 counts[10]) {
  if (!trie_built) return 0;
  const MaterialTrieNode* node = &trie_root;
  for (i32 k = 0; k < 9; k++) {
    // Negative counts are rejected before the cast to u32, which would otherwise turn them into
    // huge values.
    if (counts[k] < 0 || u32(counts[k]) > node->Max) return 0;
    node = node->Child[counts[k]];
  }
  if (counts[9] < 0 || u32(counts[9]) > node->Max) return 0;
  return node->Id[counts[9]];
}

static void FreeTrieNode(MaterialTrieNode* node, i32 depth) {
  if (depth > 0)
    for (u32 c = 0; c <= node->Max; c++) FreeTrieNode(node->Child[c], depth - 1);
  std::free(node);
}

void FreeMaterialTrie() {
  if (!trie_built) return;
  for (i32 c0 = 0; c0 <= 4; c0++) {
    FreeTrieNode(trie_root.Child[c0], 8);
    trie_root.Child[c0] = nullptr;
  }
  trie_built = false;
}
