// A new plotter configuration: every standard paper, with the margins its unit asks for.
#include "engine/plotting/plot_devices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quodra::engine {
namespace {

// Checks a new configuration against literal values, so a changed paper table, margin or default
// shows up here.
TEST(PlotDevices, NewConfigurationsStartWithTheStandardPapers) {
  const doc::PlotterConfig c = standard_plotter_config("Mine", doc::PlotOutput::Pdf, "my plotter");
  ASSERT_EQ(c.papers.size(), 25u);
  EXPECT_EQ(c.papers, default_device_papers());
  EXPECT_EQ(c.default_paper, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(c.description, "my plotter");
  // Dereferences the search result directly, so a name passed in has to match a paper's name
  // exactly.
  auto paper = [&](std::string_view name) {
    return *std::ranges::find_if(c.papers, [&](const doc::DevicePaper& p) { return p.name == name; });
  };
  EXPECT_EQ(paper("ANSI A (8.50 x 11.00 Inches)").margins, (std::array<double, 4>{6.35, 6.35, 6.35, 6.35}));
  // Sizes are kept in millimetres even for inch papers: 8.5 x 25.4 is 215.9.
  EXPECT_DOUBLE_EQ(paper("ANSI A (8.50 x 11.00 Inches)").width, 8.5 * 25.4);
  EXPECT_EQ(paper("ISO A4 (210.00 x 297.00 MM)").margins, (std::array<double, 4>{5, 5, 5, 5}));
}

}  // namespace
}  // namespace quodra::engine
