/*
 * Searches a comma- or semicolon-separated folder list for the file parts of every registered
 * table side, checks each part's byte length against the registry and records its name as found on
 * disk, its compressed header (if any) and an empty chain array for the block cache.
 * InitTablebases first clears earlier state: open files, registered names, chains and the decode
 * context. It then registers each folder in list order, creates a single decode context when
 * compressed parts were seen, lays out the cache again and returns the man count of the highest
 * table id found. Size mismatches and unreadable files end the process through TablebaseFatalExit.
 */
#include "tablebases/file_search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "base/file_open.h"
#include "tablebases/cache.h"
#include "tablebases/compressed_file.h"
#include "tablebases/decoder.h"
#include "tablebases/index.h"
#include "tablebases/material_trie.h"
#include "tablebases/registry.h"
#include "tablebases/tablebases.h"
#include "tablebases/tb_alloc.h"

i32 tb_compressed_files = 0;
i32 tb_found_pieces = 0;

void CheckTablebaseSize(i32 id, i32 side, i32 part, u64 bytes, const char* name) {
  const TablebaseRecord* record = &tb_registry[id];
  const u64 expected = record->Size[side];
  // A registry size of 0 turns the check off for this side.
  if (expected == 0) return;
  const u64 entryBytes = u64(EntryBytes(record));
  const u64 wanted = TablebasePartEntries(id, side, part);
  if (bytes == wanted * entryBytes) return;
  // Only for the report: for a split table, full is the entries per part and last is the
  // remainder, e.g. 250 expected entries at 100 per part give 100 and 50.
  u64 full = expected, last = expected;
  if (record->Flags & TB_SPLIT) {
    full = TB_PART_BYTES / entryBytes;
    last = expected % full;
  }
  std::printf("*** %s corrupted %llu %llu %llu\n", name, (unsigned long long)full, (unsigned long long)last,
              (unsigned long long)(bytes / entryBytes));
  TablebaseFatalExit();
}

void BuildTablebaseFileName(char* name, const char* dir, i32 id, i32 side, i32 part, i32 variant) {
  const TablebaseRecord* record = &tb_registry[id];
  char* out = name;
  for (const char* c = dir; *c != 0; c++) *out++ = *c == '\\' ? '/' : *c;
  if (out != name && out[-1] != '/') *out++ = '/';
  for (const char* c = record->Name; *c != 0; c++) *out++ = *c;
  if (record->Flags & TB_SPLIT) {
    *out++ = '.';
    *out++ = char(part < 10 ? '0' + part : 'a' + (part - 10));
  }
  const char* ext = side == 0 ? "nbw" : "nbb";
  static const char* const forms[5] = {".%s", ".%s.emd", "_%s.emd", "_%s_emd", "%s.emd"};
  std::snprintf(out, size_t(TB_NAME_BUFFER - (out - name)), forms[variant], ext);
}

static bool VariantApplies(const TablebaseRecord* record, i32 variant) {
  // Variant 4 is tried only for ids up to 145, the ids below the six-man range in MenForId.
  if (variant == 2 || variant == 3) return !(record->Flags & TB_SPLIT);
  if (variant == 4) return record->Id <= 145;
  return true;
}

static void ReportUnreadable(const char* name, DecodeError error) {
  std::printf("*** Unable to read %s - ", name);
  // Only the low byte chooses the message; the default case prints the whole code.
  switch (error & 255) {
    case TB_ERR_READ: std::printf("read error\n"); break;
    case TB_ERR_MEMORY: std::printf("out of memory\n"); break;
    case TB_ERR_BROKEN: std::printf("file broken\n"); break;
    default: std::printf("error %d\n", error); break;
  }
  TablebaseFatalExit();
}

bool RegisterTablebaseFile(const char* dir, i32 id, i32 side) {
  TablebaseRecord* record = &tb_registry[id];
  // A symmetric table keeps everything under side 0, so a request for side 1 fills the same slots.
  const i32 s = (record->Flags & TB_SYMMETRIC) ? 0 : side;
  const i32 parts = TablebasePartCount(id, s);
  bool result = false;
  char name[TB_NAME_BUFFER];
  for (i32 part = 0; part < parts; part++) {
    // A part registered from an earlier folder counts as found and is not searched again, so the
    // first folder holding a part wins.
    if (record->FileName[s][part] != nullptr) {
      result = true;
      continue;
    }
    std::FILE* file = nullptr;
    i32 variant = 0;
    // Variants are tried in order and the first that opens is kept; variant 0 is the plain file,
    // every other variant is read as compressed.
    for (; variant < 5; variant++) {
      if (!VariantApplies(record, variant)) continue;
      BuildTablebaseFileName(name, dir, id, s, part, variant);
      if ((file = OpenFile(name, "rb")) != nullptr) break;
    }
    // A missing part stops this side here, but parts already registered still make the result
    // true, and later folders can supply the rest.
    if (file == nullptr) return result;

    CompressedFileInfo* info = nullptr;
    if (variant == 0) {
      const i64 length = BinaryFileLength(file);
      if (length < 0 || !SeekTo(file, 0)) {
        std::printf("*** Seek in %s failed\n", name);
        TablebaseFatalExit();
      }
      CheckTablebaseSize(id, s, part, u64(length), name);
    } else {
      tb_compressed_files++;
      const DecodeError error = ReadCompressedHeader(&info, file);
      if (error != 0) ReportUnreadable(name, error);
      if (info->BlockSize != TB_BLOCK_BYTES) {
        std::printf("*** %s: Unsupported block size %d\n", name, info->BlockSize);
        TablebaseFatalExit();
      }
      // The uncompressed length: 3 blocks with a last block of 100 bytes give 2 * TB_BLOCK_BYTES +
      // 100.
      const u64 bytes = u64(info->BlockCount - 1) * TB_BLOCK_BYTES + u64(info->LastBlockLength);
      CheckTablebaseSize(id, s, part, bytes, name);
    }
    std::fclose(file);
    if (!RegisterSignature(record)) {
      std::printf("*** Unable to register %s\n", name);
      TablebaseFatalExit();
    }
    // The name as found on disk, so that opening it later reads no folder.
    char found[TB_NAME_BUFFER];
    if (!DataFileName(name, found, i32(sizeof found))) std::strcpy(found, name);
    const size_t length = std::strlen(found) + 1;
    record->FileName[s][part] = static_cast<char*>(AllocateTableMemory(length));
    std::memcpy(record->FileName[s][part], found, length);
    // The chain array is allocated once per side and shared by all its parts.
    if (record->Buckets[s] == nullptr) {
      record->Buckets[s] = static_cast<CacheEntry**>(AllocateTableMemory(TB_CHAINS * sizeof(CacheEntry*)));
      for (i32 chain = 0; chain < TB_CHAINS; chain++) record->Buckets[s][chain] = nullptr;
    }
    // Null for a plain part; a header read here stays with the record until
    // ReleaseRegisteredFiles.
    record->Compressed[s][part] = info;
    result = true;
  }
  return result;
}

static void ReleaseRegisteredFiles() {
  for (i32 id = 1; id <= TB_TABLE_COUNT; id++)
    for (i32 side = 0; side < 2; side++) {
      TablebaseRecord* record = &tb_registry[id];
      // std::free ignores null, so slots never filled are passed safely.
      std::free(record->Buckets[side]);
      record->Buckets[side] = nullptr;
      for (i32 part = 0; part < TB_MAX_PARTS; part++) {
        std::free(record->FileName[side][part]);
        record->FileName[side][part] = nullptr;
        FreeCompressedInfo(record->Compressed[side][part]);
        record->Compressed[side][part] = nullptr;
      }
    }
}

static i32 MenForId(i32 best) {
  // Ids rise with the number of men: best 40 gives 5, and 0 (nothing found) gives 0.
  if (best >= 146) return 6;
  if (best >= 36) return 5;
  if (best >= 6) return 4;
  return best >= 1 ? 3 : 0;
}

i32 InitTablebases(const char* pathList) {
  egtb_memory = 0;
  CloseTablebaseFiles();
  RegisterIndexFunctions();
  InitMaterialTrie();
  ReleaseRegisteredFiles();
  FreeDecodeContext(&tb_decode_context);
  tb_found_pieces = 0;
  if (pathList == nullptr) {
    ResetTablebaseCache();
    return 0;
  }

  i32 best = 0;
  char dir[TB_NAME_BUFFER];
  // Thousands of names are tried: each folder is read once for all of them.
  KeepFolderListings();
  const char* element = pathList;
  for (;;) {
    // An empty element, as between ",,", gives an empty folder, so names are tried without a
    // folder prefix.
    const size_t length = std::strcspn(element, ",;");
    // An element too long for the name buffer is passed over.
    if (length <= size_t(TB_MAX_DIRECTORY)) {
      std::memcpy(dir, element, length);
      dir[length] = 0;
      for (i32 id = 1; id <= TB_TABLE_COUNT; id++) {
        // best keeps the highest id for which either side registered anything.
        if (RegisterTablebaseFile(dir, id, 0) && id > best) best = id;
        if (!(tb_registry[id].Flags & TB_SYMMETRIC) && RegisterTablebaseFile(dir, id, 1) && id > best) best = id;
      }
    }
    // The element ended the string; otherwise step past its separator.
    if (element[length] == 0) break;
    element += length + 1;
  }
  ReleaseFolderListings();

  // Created only when compressed parts were found and no context exists yet.
  if (tb_compressed_files != 0 && tb_decode_context == nullptr) {
    const DecodeError error = CreateDecodeContext(&tb_decode_context, TB_BLOCK_BYTES);
    if (error != 0) {
      std::printf("*** Cannot allocate decode block: error code %d\n", error);
      TablebaseFatalExit();
    }
  }
  // The chains of the cached blocks were freed above: lay the cache out afresh.
  ResetTablebaseCache();
  tb_found_pieces = MenForId(best);
  return tb_found_pieces;
}
