// Opening the engine's data files by names that may be written in the Windows
// style: backslashes stand for '/', and case does not matter where no regular
// file has the exact name. Only regular files are opened.
#pragma once
#include <cstddef>
#include <cstdio>

#include "base/ints.h"

// Copies name into out (of outSize bytes, always terminated) with every '\'
// turned into '/', so that names written in the Windows style open here.
// False (out empty) when the name does not fit: a name is never shortened.
bool NativeFileName(const char* name, char* out, i32 outSize);

// The name under which the file is found: NativeFileName of name when that
// is a regular file, else the regular file of the same folder whose name
// differs from it only in case (the first in byte order when there are
// several). Names that match no regular file stay as given, so that a file
// the engine creates gets the name it was asked for. False (out empty) when
// the name, or the name found, does not fit.
bool DataFileName(const char* name, char* out, i32 outSize);

// While kept, each folder that DataFileName looks into is read once and its
// listing reused: a search that tries thousands of names in one folder
// (the tablebase file search) then costs one read of it. Releasing drops
// the listings, so that later lookups see the folder as it is then.
void KeepFolderListings();
void ReleaseFolderListings();

// How many times a folder has been read so far (tests and benchmarks).
i64 FolderReadCount();

// fopen with DataFileName applied to the name and large-file support on every
// build. Anything that is not a regular file (a directory, a FIFO, a device)
// counts as missing: the result is null. The open never waits on a FIFO.
// Modes: "r", "rb", "r+b", "w", "wb", "a", and "wbx" (create, never replace).
FILE* OpenFile(const char* name, const char* mode);

// Creates the file name (as DataFileName finds it) with the given bytes so
// that it appears whole: another process sees either no file or all of it.
// The bytes are written to an unnamed file, or where the file system has none
// to a temporary beside it, and linked into place; where it has no hard links
// either, the temporary is renamed into place. Neither ever replaces a file
// that appeared meanwhile. Where none of these works, the file is created
// directly, never over an existing one, and may then be seen incomplete; its
// creator holds a lock on it (flock) until the last byte is written.
// Temporaries that killed creators of the same name left in the folder are
// removed first: those whose lock can be taken. True when a file of that name
// exists afterwards, made here or meanwhile by another process.
bool CreateWholeFile(const char* name, const void* bytes, size_t size);

// A file of that name shorter than size whose bytes are all the first bytes of
// bytes is a direct creation under way or cut short. Waits at most waitMs for
// its creator's lock and then, when the file is still unfinished, completes
// it. Any other file is left as it is, and so is every file where the file
// system has no locks. True when the file was completed here.
bool FinishWholeFile(const char* name, const void* bytes, size_t size, i32 waitMs);

// Whether a regular file of that name (as OpenFile finds it) exists.
bool RegularFileExists(const char* name);
