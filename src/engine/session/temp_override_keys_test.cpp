// Which held keys override which drafting aid.
#include "engine/session/temp_override_keys.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

TEST(TempOverrideKeys, Classification) {
  struct Case {
    std::u32string_view keys;
    std::uint32_t kind;
    std::uint32_t snap = 0;
  };
  const Case cases[] = {
      {U"", TemporaryOverride::Ortho},        {U"a", TemporaryOverride::SnapOff},
      {U"'", TemporaryOverride::SnapOff},     {U"]", TemporaryOverride::Tracking},
      {U"X", TemporaryOverride::Polar},       {U"E", TemporaryOverride::OneSnap, 1},
      {U"eE", TemporaryOverride::OneSnap, 1}, {U"v", TemporaryOverride::OneSnap, 2},
      {U"c", TemporaryOverride::OneSnap, 4},  {U"l", TemporaryOverride::AllOff},
      {U"em", TemporaryOverride::None},       {U"1", TemporaryOverride::None},
      {U"z", TemporaryOverride::None},        {U",", TemporaryOverride::None},
  };
  for (const Case& c : cases) {
    const TemporaryOverride o = classify_temp_override(true, c.keys);
    EXPECT_EQ(o.kind, c.kind) << c.keys.size();
    EXPECT_EQ(o.snap_mode, c.snap);
  }
  EXPECT_EQ(classify_temp_override(false, U"").kind, TemporaryOverride::None);
  EXPECT_EQ(classify_temp_override(false, U"a").kind, TemporaryOverride::None);
}

}  // namespace
}  // namespace quodra::engine
