// Which held keys override which drafting aid.
#include "engine/session/temp_override_keys.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

TEST(TempOverrideKeys, Classification) {
  struct Case {
    std::u32string_view keys;
    std::uint32_t kind;
    // Cases that leave this out expect a snap_mode of 0, so each override other than OneSnap is
    // also checked for carrying no snap.
    std::uint32_t snap = 0;
  };
  const Case cases[] = {
      {U"", TempOverride::Ortho},        {U"a", TempOverride::SnapOff},
      {U"'", TempOverride::SnapOff},     {U"]", TempOverride::Tracking},
      {U"X", TempOverride::Polar},       {U"E", TempOverride::OneSnap, 1},
      {U"eE", TempOverride::OneSnap, 1}, {U"v", TempOverride::OneSnap, 2},
      {U"c", TempOverride::OneSnap, 4},  {U"l", TempOverride::AllOff},
      {U"em", TempOverride::None},       {U"1", TempOverride::None},
      {U"z", TempOverride::None},        {U",", TempOverride::None},
  };
  for (const Case& c : cases) {
    const TempOverride o = classify_temp_override(true, c.keys);
    // The failure message gives just the number of keys held, so the two kinds printed with it are
    // needed to tell cases of equal length apart.
    EXPECT_EQ(o.kind, c.kind) << c.keys.size();
    EXPECT_EQ(o.snap_mode, c.snap);
  }
  // No keys would mean Ortho if the feature were on, so this fails if the empty check ever moves
  // ahead of the enabled check.
  EXPECT_EQ(classify_temp_override(false, U"").kind, TempOverride::None);
  EXPECT_EQ(classify_temp_override(false, U"a").kind, TempOverride::None);
}

}  // namespace
}  // namespace quodra::engine
