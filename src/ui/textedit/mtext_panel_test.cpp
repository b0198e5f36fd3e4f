#include "ui/textedit/mtext_panel.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quodra::ui {
namespace {

// The field shows at most four decimals: significant digits would cut 12.3457 to 12.35.
TEST(MTextHeightField, ShowsAtMostFourDecimals) {
  struct Case {
    double height;
    const char* shown;
  };
  for (const Case& c : {Case{12.345678, "12.3457"}, Case{5, "5"}, Case{2.5, "2.5"}, Case{1234.56789, "1234.5679"},
                        Case{0.00004, "0"}}) {
    char text[64];
    std::snprintf(text, sizeof text, mtext_height_field_format(c.height).c_str(), c.height);
    EXPECT_STREQ(text, c.shown) << c.height;
  }
}

}  // namespace
}  // namespace quodra::ui
