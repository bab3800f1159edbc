#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/file_open.h"

namespace {

TEST(Platform, NativeFileName) {
  struct Case {
    const char* name;
    const char* native;
  } cases[] = {
      {".\\book.vnl", "./book.vnl"},
      {"c:\\tablebases\\", "c:/tablebases/"},
      {"Book.vnl", "Book.vnl"},
      {"", ""},
  };
  char out[64];
  for (const Case& c : cases) {
    NativeFileName(c.name, out, sizeof out);
    EXPECT_STREQ(out, c.native);
  }
  std::string longName(100, '\\');
  NativeFileName(longName.c_str(), out, 10);
  EXPECT_STREQ(out, "/////////") << "cut to the buffer, always terminated";
}

TEST(Platform, ClockRunsForward) {
  const i64 first = ElapsedMilliseconds();
  EXPECT_GE(first, 0);
  EXPECT_GE(ElapsedMilliseconds(), first);
  EXPECT_GE(ElapsedCentiseconds(), i32(first / 10));
}

}  // namespace
