// Validity of associative array parameters.
#include "doc/array_params.h"

#include <gtest/gtest.h>

namespace quodra::doc {
namespace {

// A source name made of white space names no block, whatever the white space is.
TEST(ArrayParamsValid, SourceMustNameSomethingOnceTrimmed) {
  const struct {
    const char* source;
    bool valid;
  } cases[] = {{"S", true},           {" S\u3000", true},      {"", false},       {" \t\r\n", false},
               {"\u3000", false},      {"\u00A0 \u2029", false}, {"\u0085", false}, {"\uFEFF", true}};
  for (const auto& c : cases) {
    const ArrayParams p{.source = c.source, .kind = RectArray{2, 2}, .levels = 1};
    EXPECT_EQ(array_params_valid(p), c.valid) << c.source;
  }
}

}  // namespace
}  // namespace quodra::doc
