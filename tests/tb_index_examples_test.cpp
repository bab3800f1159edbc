// Worked examples of the index scheme: positions with their known indices in
// the 3-, 4- and 5-man tables, through the registry's function pointers.
#include <gtest/gtest.h>

#include "tests/tb_index_examples.h"

namespace {

using namespace tb_index_test;

class TbIndexExamples : public ::testing::TestWithParam<Example> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_P(TbIndexExamples, GivesTheKnownIndex) {
  const Example& x = GetParam();
  const i32 id = TableId(x.table);
  ASSERT_NE(id, 0) << x.table;
  const IndexFn fn = tb_registry[id].IndexFn[x.side];
  ASSERT_NE(fn, nullptr) << x.table;
  const TbSquareList a = ListOf(x.first), b = ListOf(x.second);
  const u32 ep = x.ep ? Sq(x.ep) : NO_EP_SQUARE;
  EXPECT_EQ(fn(&a, &b, ep, x.flip), x.index) << x.table << " side " << x.side << ": " << x.first << " / " << x.second;
  EXPECT_LT(x.index, tb_registry[id].Size[x.side]);
}

INSTANTIATE_TEST_SUITE_P(Worked, TbIndexExamples, ::testing::ValuesIn(kExamples));

}  // namespace
