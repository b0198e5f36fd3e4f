#include "ui/dialogs/hatch/pattern_picker_window.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/pickers/pattern_gallery.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// The window is there exactly while HATCH asks for a pattern name; a swatch clicked
// answers that prompt, and the command takes the pattern as its own.
TEST(HatchPatternWindow, ShownForThePatternPromptAndAnswersIt) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { hatch_pattern_filter_window(*app); };
  ASSERT_TRUE(engine::start_command(app->session, "hatch"));
  f.build();
  EXPECT_FALSE(f.find("Hatch Pattern", "dialog")) << "the boundary prompt";
  ASSERT_TRUE(engine::submit_typed_line(app->session, "p"));
  f.build();
  f.build();
  ASSERT_TRUE(f.find("Hatch Pattern", "dialog"));
  ASSERT_TRUE(f.find("SOLID", "tile"));
  EXPECT_EQ(engine::active_prompt(app->session)->default_keyword, std::optional<std::string>("ANSI31"));
  EXPECT_EQ(f.find("ANSI31", "tile")->selected, std::optional(true)) << "the pattern in force is marked";
  EXPECT_EQ(f.find("SOLID", "tile")->selected, std::optional(false));

  app->hatch_pattern_filter = "  ansi3 ";
  f.build();
  f.build();  // the shorter list drops the scroll bar, and the swatches wrap anew
  ASSERT_TRUE(f.find("ANSI37", "tile"));
  EXPECT_FALSE(f.find("SOLID", "tile")) << "filtered out";
  f.click(testing::element_centre(*f.find("ANSI37", "tile")));
  EXPECT_EQ(engine::active_prompt(app->session)->text, "Specify a scale for the hatch pattern");
  f.build();
  EXPECT_FALSE(f.find("Hatch Pattern", "dialog"));
  EXPECT_EQ(app->hatch_pattern_filter, "  ansi3 ") << "kept for the next time";
  auto hpname = run_command_from_ui(*app, "getvar", nlohmann::json{{"name", "HPNAME"}});
  ASSERT_TRUE(hpname);
  EXPECT_EQ(hpname->get().at("value"), "ANSI37");

  // A name the command does not know is refused where the prompt is answered.
  ASSERT_TRUE(engine::submit_typed_line(app->session, ""));
  ASSERT_TRUE(engine::submit_typed_line(app->session, ""));
  ASSERT_TRUE(engine::submit_typed_line(app->session, "p"));
  app->hatch_pattern_filter.clear();
  f.build();
  f.build();
  EXPECT_EQ(f.find("ANSI37", "tile")->selected, std::optional(true)) << "the mark follows the pattern picked";
  EXPECT_EQ(f.find("ANSI31", "tile")->selected, std::optional(false));
  EXPECT_EQ(answer_pattern_prompt(*app, "NOPE"), std::nullopt);
  EXPECT_TRUE(app->session.history.back().starts_with("Unknown pattern NOPE."));
  EXPECT_EQ(engine::active_prompt(app->session)->choice, engine::PromptChoice::HatchPattern);

  // GRADIENT's pattern prompt names gradients, not hatch patterns.
  engine::cancel_command(app->session);
  ASSERT_TRUE(engine::start_command(app->session, "gradient"));
  ASSERT_TRUE(engine::submit_typed_line(app->session, "p"));
  EXPECT_EQ(engine::active_prompt(app->session)->choice, engine::PromptChoice::None);
}

// The properties palette's column: the patterns wrapped within its width, the current one
// marked, and the tile clicked is the name handed back.
TEST(PatternSwatchColumn, WrapsWithinItsWidthAndReportsTheTileClicked) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames f(*app, {800, 600});
  std::optional<std::string> picked;
  f.body = [&] {
    if (auto p = pattern_swatch_column(*app, "SOLID")) picked = p;
  };
  f.build();
  f.build();
  const std::vector<ObservedElement> tiles = f.listed("tile");
  ASSERT_GT(tiles.size(), 20u);
  float left = tiles[0].left, right = 0;
  for (const ObservedElement& t : tiles) {
    left = std::min(left, t.left);
    right = std::max(right, t.left + t.width);
  }
  EXPECT_LE(right - left, 372.0f);
  EXPECT_EQ(f.find("SOLID", "tile")->selected, std::optional(true));
  f.click(testing::element_centre(*f.find("ANSI31", "tile")));
  EXPECT_EQ(picked, std::optional<std::string>("ANSI31"));
}

}  // namespace
}  // namespace quodra::ui
