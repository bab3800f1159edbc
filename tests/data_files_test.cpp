// The engine's data files as the file layer finds them: names that differ
// only in case, and names that are not regular files (directories, FIFOs,
// devices), which count as missing and never hold the engine up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/file_open.h"
#include "tests/book_writer.h"
#include "tests/e2e_harness.h"
#include "tests/tb_encoder.h"
#include "tests/tb_gaviota.h"
#include "tests/temp_dir.h"

namespace {

std::string Resolved(const std::string& name) {
  char out[4096];
  DataFileName(name.c_str(), out, i32(sizeof out));
  return out;
}

// What stands under a data file's name in place of a regular file.
enum class Odd { Directory, Fifo, LinkToZero, LinkToUrandom, DanglingLink };

const char* OddName(Odd kind) {
  switch (kind) {
    case Odd::Directory: return "directory";
    case Odd::Fifo: return "FIFO";
    case Odd::LinkToZero: return "link to /dev/zero";
    case Odd::LinkToUrandom: return "link to /dev/urandom";
    case Odd::DanglingLink: return "dangling link";
  }
  return "";
}

bool MakeOdd(const std::string& path, Odd kind) {
  switch (kind) {
    case Odd::Directory: return mkdir(path.c_str(), 0755) == 0;
    case Odd::Fifo: return mkfifo(path.c_str(), 0644) == 0;
    case Odd::LinkToZero: return symlink("/dev/zero", path.c_str()) == 0;
    case Odd::LinkToUrandom: return symlink("/dev/urandom", path.c_str()) == 0;
    case Odd::DanglingLink: return symlink("no-such-file", path.c_str()) == 0;
  }
  return false;
}

constexpr Odd kOddKinds[] = {Odd::Directory, Odd::Fifo, Odd::LinkToZero, Odd::LinkToUrandom};
// A dangling link is missing when read; a write goes through it, as it does
// for any program.
constexpr Odd kMissingKinds[] = {Odd::Directory, Odd::Fifo, Odd::LinkToZero, Odd::DanglingLink};

TEST(DataFiles, NamesThatDifferOnlyInCaseAreFound) {
  TempDir dir("vorn-names");
  const std::string d = dir.path;
  for (const char* f : {"Book.vnl", "LEARN.VN1", "a.txt", "A.TXT", "sub"}) {
    if (std::string(f) == "sub")
      ASSERT_EQ(mkdir((d + "/sub").c_str(), 0755), 0);
    else
      WriteWholeFile(d + "/" + f, "x");
  }
  WriteWholeFile(d + "/sub/Values.Txt", "x");
  struct Case {
    std::string name, found;
  } cases[] = {
      {d + "/Book.vnl", d + "/Book.vnl"},             // the exact name
      {d + "/book.VNL", d + "/Book.vnl"},             // another case
      {d + "\\book.vnl", d + "/Book.vnl"},            // a Windows separator as well
      {d + "/Learn.vn1", d + "/LEARN.VN1"},
      {d + "/a.txt", d + "/a.txt"},                   // an exact match wins
      {d + "/A.txt", d + "/A.TXT"},                   // of several, the first in byte order
      {d + "/sub/values.txt", d + "/sub/Values.Txt"},
      {d + "/SUB/values.txt", d + "/SUB/values.txt"},  // only the last part of the name is matched
      {d + "/Book.vn", d + "/Book.vn"},               // no file: the name stays as given
      {d + "/missing/Book.vnl", d + "/missing/Book.vnl"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolved(c.name), c.found) << c.name;

  FILE* f = OpenFile((d + "/BOOK.VNL").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A file that is created keeps the name it was given.
  f = OpenFile((d + "/Out.Epd").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(Resolved(d + "/out.epd"), d + "/Out.Epd");
  EXPECT_EQ(OpenFile((d + "/book.vnl").c_str(), "wbx"), nullptr) << "never replaces an existing file";
}

TEST(DataFiles, OnlyRegularFilesOpen) {
  for (Odd kind : kOddKinds) {
    SCOPED_TRACE(OddName(kind));
    TempDir dir("vorn-odd");
    const std::string name = dir.path + "/data";
    ASSERT_TRUE(MakeOdd(name, kind));
    for (const char* mode : {"r", "rb", "r+b", "w", "a", "wbx"}) {
      FILE* f = OpenFile(name.c_str(), mode);
      EXPECT_EQ(f, nullptr) << mode;
      if (f != nullptr) std::fclose(f);
    }
    EXPECT_FALSE(RegularFileExists(name.c_str()));
    EXPECT_FALSE(RegularFileExists((dir.path + "/DATA").c_str()));
  }
}

// A name whose holder is not a regular file counts as missing: the lookup
// goes on to the names that differ in case and takes the first regular file
// among them; with none, the name stays as given (and is what a created file
// gets).
TEST(DataFiles, OddNamesakesDoNotHideARegularFile) {
  struct Case {
    std::vector<const char*> odd, regular;
    const char* found;  // for the name "Book.vnl"
  } cases[] = {
      {{"Book.vnl"}, {"book.vnl"}, "book.vnl"},
      {{"BOOK.VNL"}, {"book.vnl"}, "book.vnl"},
      {{"BOOK.VNL", "Book.vnl"}, {"book.VNL", "book.vnl"}, "book.VNL"},
      {{"Book.vnl", "BOOK.VNL"}, {}, "Book.vnl"},
      {{"BOOK.VNL"}, {}, "Book.vnl"},
  };
  for (Odd kind : kMissingKinds)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(OddName(kind)) + ", found " + c.found);
      TempDir dir("vorn-odd-names");
      for (const char* name : c.odd) ASSERT_TRUE(MakeOdd(dir.File(name), kind));
      for (const char* name : c.regular) WriteWholeFile(dir.File(name), name);
      EXPECT_EQ(Resolved(dir.File("Book.vnl")), dir.File(c.found));
      const bool any = !c.regular.empty();
      EXPECT_EQ(RegularFileExists(dir.File("book.vnl").c_str()), any);
      FILE* f = OpenFile(dir.File("Book.vnl").c_str(), "rb");
      EXPECT_EQ(f != nullptr, any);
      if (f != nullptr) {
        char text[16] = {};
        EXPECT_GT(std::fread(text, 1, sizeof text - 1, f), 0u);
        EXPECT_STREQ(text, c.found);
        std::fclose(f);
      }
    }
}

// A path of n bytes: "./" steps and slashes, then base.
std::string PathOfLength(size_t n, const std::string& base) {
  std::string path;
  while (path.size() + 2 + base.size() <= n) path += "./";
  while (path.size() + base.size() < n) path += "/";
  return path + base;
}

// A name too long for the system is a missing file: it is never cut to a
// shorter name that another file may have.
TEST(DataFiles, NamesTooLongAreMissingNotCut) {
  TempDir dir("vorn-long");
  const std::string here = dir.path + "/";
  WriteWholeFile(dir.File("Book.vnl"), "x");
  const std::string fits = here + PathOfLength(4095 - here.size(), "Book.vnl");
  ASSERT_EQ(fits.size(), 4095u);
  EXPECT_TRUE(RegularFileExists(fits.c_str()));
  for (size_t length : {size_t(4096), size_t(4097), size_t(10000)}) {
    const std::string name = here + PathOfLength(length - here.size(), "Book.vnlX");
    ASSERT_EQ(name.size(), length);
    SCOPED_TRACE(length);
    char out[4096] = "unchanged";
    EXPECT_FALSE(DataFileName(name.c_str(), out, i32(sizeof out)));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(RegularFileExists(name.c_str()));
    for (const char* mode : {"rb", "r+b", "a", "w"}) EXPECT_EQ(OpenFile(name.c_str(), mode), nullptr) << mode;
  }
  // The buffer of the caller bounds the name just as well.
  char small[9];
  EXPECT_FALSE(DataFileName((dir.path + "/Book.vnl").c_str(), small, i32(sizeof small)));
}

// While listings are kept, a folder is read once: a file that appears later
// is seen only after they are released.
TEST(DataFiles, KeptListingsReadAFolderOnce) {
  TempDir dir("vorn-listing");
  WriteWholeFile(dir.File("KQK.NBW"), "x");
  KeepFolderListings();
  EXPECT_EQ(Resolved(dir.File("kqk.nbw")), dir.File("KQK.NBW"));
  WriteWholeFile(dir.File("KRK.NBW"), "x");
  EXPECT_EQ(Resolved(dir.File("krk.nbw")), dir.File("krk.nbw"));
  // An exact name needs no listing.
  EXPECT_EQ(Resolved(dir.File("KRK.NBW")), dir.File("KRK.NBW"));
  ReleaseFolderListings();
  EXPECT_EQ(Resolved(dir.File("krk.nbw")), dir.File("KRK.NBW"));
}

// Start-up output up to the end of its input, with the engine's exit code.
std::string StartUpOutput(E2eEngine& e, int* code) {
  if (!e.Start(VORN_ENGINE_X64)) return "(no start)";
  e.Send("isready");
  e.CloseInput();
  bool complete = false;
  std::string out = e.ReadAll(E2E_TIMEOUT_MS, &complete);
  *code = e.WaitExit();
  return complete ? out : out + "(timed out)";
}

// Under every name the engine reads at start-up, a directory, a FIFO or a
// device gives the start-up of a missing file: the same output as in an empty
// folder (where the learning file cannot be created, its open error).
TEST(DataFiles, NonRegularFilesAtStartUpCountAsMissing) {
  struct Case {
    const char* name;
    const char* ini;
    const char* extra;  // the line that the missing file adds to the output
  } cases[] = {
      {"Vornalith.ini", "", ""},
      {"values.txt", "", ""},
      {"Book.vnl", "", ""},
      {"Learn.vn1", "Learning = on\n", "Error opening \"Learn.vn1\"!\n"},
      {"kqk.nbw", "EGTBPath = .\n", ""},
      {"kqk.nbw.emd", "EGTBPath = .\n", ""},
  };
  for (const Case& c : cases) {
    std::string reference;
    {
      E2eEngine e;
      if (c.ini[0] != 0) e.WriteFile("Vornalith.ini", c.ini);
      int code = -1;
      reference = StartUpOutput(e, &code);
      ASSERT_EQ(code, 0) << reference;
    }
    for (Odd kind : kOddKinds) {
      SCOPED_TRACE(std::string(c.name) + " as a " + OddName(kind));
      E2eEngine e;
      if (c.ini[0] != 0 && std::string(c.name) != "Vornalith.ini") e.WriteFile("Vornalith.ini", c.ini);
      ASSERT_TRUE(MakeOdd(e.Dir() + "/" + c.name, kind));
      int code = -1;
      std::string out = StartUpOutput(e, &code);
      EXPECT_EQ(code, 0) << out;
      const size_t at = c.extra[0] == 0 ? std::string::npos : out.find(c.extra);
      if (c.extra[0] != 0) {
        ASSERT_NE(at, std::string::npos) << out;
        out.erase(at, std::string(c.extra).size());
      }
      EXPECT_EQ(out, reference);
    }
  }
}

// A GUI that sends the advertised book name, a file whose name differs from
// the default in case, and tables with upper-case names are all used.
TEST(DataFiles, FilesWhoseNamesDifferInCaseAreUsed) {
  BookWriter book;
  book.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  {
    E2eEngine e;
    e.WriteFile("Book.vnl", book.Bytes());
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    e.Send("setoption name OpeningsBook value .\\book.vnl");
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    const std::string out = e.Transcript();
    EXPECT_EQ(out.find("Error opening"), std::string::npos) << out;
    // Opened at start-up and again by the option.
    const size_t first = out.find("\n1 nodes in openings book\n");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("\n1 nodes in openings book\n", first + 1), std::string::npos) << out;
  }
  {
    E2eEngine e;
    e.WriteFile("BOOK.VNL", book.Bytes());
    e.WriteFile("VORNALITH.INI", "ResignValue = 555\n");
    int code = -1;
    const std::string out = StartUpOutput(e, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("\n1 nodes in openings book\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nResignValue = 555\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error opening"), std::string::npos) << out;
    // Nothing was made under the exact name.
    EXPECT_FALSE(e.FileExists("Book.vnl"));
  }
  {
    E2eEngine e;
    e.WriteFile("Vornalith.ini", "EGTBPath = .\n");
    const std::vector<uint8_t> kpk = ReadBinaryFile(TablebaseTestDataDir() + "/plain/kpk.nbw");
    ASSERT_FALSE(kpk.empty());
    ASSERT_TRUE(WriteBinaryFile(e.Dir() + "/KPK.NBW", kpk));
    int code = -1;
    const std::string out = StartUpOutput(e, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("\n3 piece EGTB files found\n"), std::string::npos) << out;
  }
}

// Through the engine: a book or a learning file behind a namesake that is not
// a regular file is used, and a learning file missing beside such a namesake
// is created under the name the engine gives it.
TEST(DataFiles, OddNamesakesAtStartUp) {
  BookWriter book;
  book.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  struct Case {
    const char* odd;
    const char* regular;  // "" for the learning file, which the engine creates
    const char* ini;
  } cases[] = {
      {"Book.vnl", "book.vnl", ""},
      {"BOOK.VNL", "book.vnl", ""},
      {"learn.vn1", "", "Learning = on\n"},
      {"LEARN.VN1", "", "Learning = on\n"},
  };
  for (Odd kind : {Odd::Directory, Odd::Fifo, Odd::DanglingLink})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.odd) + " as a " + OddName(kind));
      E2eEngine e;
      ASSERT_TRUE(MakeOdd(e.Dir() + "/" + c.odd, kind));
      if (c.regular[0] != 0) e.WriteFile(c.regular, book.Bytes());
      if (c.ini[0] != 0) e.WriteFile("Vornalith.ini", c.ini);
      int code = -1;
      const std::string out = StartUpOutput(e, &code);
      EXPECT_EQ(code, 0);
      const std::string opened = c.regular[0] != 0 ? "Book.vnl" : "Learn.vn1";
      EXPECT_EQ(out.find("Error opening \"" + opened), std::string::npos) << out;
      if (c.regular[0] != 0) {
        EXPECT_NE(out.find("\n1 nodes in openings book\n"), std::string::npos) << out;
      } else {
        EXPECT_EQ(e.ReadFile("Learn.vn1").size(), 262167u);
      }
    }
}

// A book name too long for the system opens nothing, not the file that a
// cut name would lead to.
TEST(DataFiles, ABookNameTooLongOpensNothing) {
  BookWriter book;
  book.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  for (size_t length : {size_t(4095), size_t(4096), size_t(5000)}) {
    SCOPED_TRACE(length);
    E2eEngine e;
    e.WriteFile("Book.vnl", book.Bytes());
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    const bool fits = length < 4096;
    const std::string path = PathOfLength(length, fits ? "Book.vnl" : "Book.vnlX");
    e.Send("setoption name OpeningsBook value " + path);
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    const std::string out = e.Transcript();
    EXPECT_EQ(out.find("Error opening \"" + path + "\"!\n") != std::string::npos, !fits);
    const size_t first = out.find("\n1 nodes in openings book\n");
    ASSERT_NE(first, std::string::npos) << "the book of the start-up";
    EXPECT_EQ(out.find("\n1 nodes in openings book\n", first + 1) != std::string::npos, fits);
  }
}

}  // namespace
