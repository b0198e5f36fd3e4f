// Pattern and gradient changes of a hatch value.
#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/hatch/hatch_fill_edit.h"
#include "engine/cmd/hatch/hatch_patterns.h"

namespace quodra::engine {
namespace {

// Derives the solid flag from the exact name, so every start value already meets the flag check
// made after each call.
doc::Hatch with_pattern(std::string name, std::vector<doc::PatternLine> lines = {}) {
  doc::Hatch h;
  h.pattern = std::move(name);
  h.solid = h.pattern == "SOLID";
  h.pattern_lines = std::move(lines);
  return h;
}

const doc::PatternLine kLine{45, {0, 0}, {0, 1}, {}};

// Loaded patterns outlive a single call, so the test clears them before loading its own and again
// at the end; otherwise STRIPES could still resolve in later tests.
TEST(HatchFillEdit, SetPattern) {
  clear_hatch_patterns();
  ASSERT_TRUE(load_hatch_patterns("*STRIPES,test\n0, 0,0, 0,2\n"));
  struct Case {
    const char* what;
    doc::Hatch start;
    std::string name;
    bool set;
    std::string pattern;
    std::size_t lines;
  };
  // Starts with both a gradient and a pattern line, to show that choosing solid drops the first
  // and keeps the second.
  doc::Hatch gradient = with_pattern("SOLID", {kLine});
  gradient.gradient = doc::Gradient{};
  // The name "mypat" succeeds only on a hatch already carrying that pattern; from NET it is found
  // nowhere and nothing changes.
  const Case cases[] = {
      {"built in, padded and lower case", with_pattern("MYPAT", {kLine}), "  ansi31 ", true, "ANSI31", 0},
      {"solid keeps the lines it had", gradient, "solid", true, "SOLID", 1},
      {"a loaded pattern brings its lines", with_pattern("ANSI31"), "stripes", true, "STRIPES", 1},
      {"the hatch's own pattern, in another case", with_pattern("MyPat", {kLine, kLine}), "mypat", true, "MYPAT", 2},
      {"blank", with_pattern("NET"), "  ", false, "NET", 0},
      {"defined nowhere", with_pattern("NET"), "mypat", false, "NET", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Hatch h = c.start;
    EXPECT_EQ(set_hatch_pattern(h, c.name), c.set);
    EXPECT_EQ(h.pattern, c.pattern);
    EXPECT_EQ(h.pattern_lines.size(), c.lines);
    EXPECT_EQ(h.solid, c.pattern == "SOLID");
    if (c.set) {
      EXPECT_FALSE(h.gradient);
    }
  }
  clear_hatch_patterns();
}

TEST(HatchFillEdit, PatternArgsAndGradient) {
  doc::Hatch h = with_pattern("NET");
  h.scale = 2;
  // Only the angle is usable here: -1 is out of range and 5 is not a string, so scale and pattern
  // must stay.
  apply_hatch_pattern_args(h, {{"angle", 90}, {"scale", -1}, {"pattern", 5}});
  EXPECT_DOUBLE_EQ(h.angle, 1.5707963267948966);
  EXPECT_EQ(h.scale, 2.0);
  EXPECT_EQ(h.pattern, "NET");

  // The hatch has no gradient yet, so colour 5 comes from the defaults while 3 replaces 7.
  GradientEdit only_color2;
  only_color2.color2 = doc::Color::index(3);
  apply_hatch_gradient(only_color2, h);
  EXPECT_EQ(h.gradient, (doc::Gradient{"LINEAR", doc::Color::index(5), doc::Color::index(3), 0.0, true}));
  EXPECT_EQ(h.pattern, "SOLID");
  EXPECT_TRUE(h.solid);
  EXPECT_DOUBLE_EQ(h.angle, 1.5707963267948966);  // the pattern angle stays

  // Colours, angle and centring all differ from the defaults, so a rename that rebuilt the
  // gradient from them would fail.
  h.gradient = doc::Gradient{"LINEAR", doc::Color::index(1), doc::Color::index(2), std::numbers::pi / 6, false};
  GradientEdit rename;
  rename.name = "INVSPHERICAL";
  apply_hatch_gradient(rename, h);
  EXPECT_EQ(h.gradient,
            (doc::Gradient{"INVSPHERICAL", doc::Color::index(1), doc::Color::index(2), std::numbers::pi / 6, false}));
}

}  // namespace
}  // namespace quodra::engine
