/*
 * Checks the platform helpers: copying a file name with backslashes into a caller's buffer as
 * slashes, refused when it does not fit, and the process clocks running forward.
 */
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
    EXPECT_TRUE(NativeFileName(c.name, out, sizeof out));
    EXPECT_STREQ(out, c.native);
  }
  // Nine characters plus the terminator fill 10 bytes exactly. Ten would need 11, so that name is
  // refused and out is left empty.
  EXPECT_TRUE(NativeFileName(std::string(9, '\\').c_str(), out, 10));
  EXPECT_STREQ(out, "/////////") << "a name that just fits";
  EXPECT_FALSE(NativeFileName(std::string(10, '\\').c_str(), out, 10));
  EXPECT_STREQ(out, "") << "a name that does not fit is refused, never cut";
}

TEST(Platform, ClockRunsForward) {
  const i64 first = ElapsedMilliseconds();
  EXPECT_GE(first, 0);
  EXPECT_GE(ElapsedMilliseconds(), first);
  // Centiseconds read later can never be below the earlier millisecond reading divided by 10.
  EXPECT_GE(ElapsedCentiseconds(), i32(first / 10));
}

}  // namespace
