#include "ui/dialogs/plotstyles/plot_style_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/plot_style_lookup.h"
#include "engine/session/operations.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/testing/pointer_frames.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(PlotStyleManager, PicksFollowClicksRunsAndToggles) {
  struct Click {
    std::size_t index;
    bool run, toggle;
  };
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    std::vector<std::size_t> picked;
  };
  const std::vector<Case> cases = {
      {"a plain click picks one", {{3, false, false}, {5, false, false}}, {5}},
      {"a run goes either way from the anchor", {{5, false, false}, {2, true, false}}, {2, 3, 4, 5}},
      {"runs keep their anchor", {{4, false, false}, {6, true, false}, {3, true, false}}, {3, 4}},
      {"a toggle adds in order and drops", {{4, false, false}, {1, false, true}, {7, false, true}, {4, false, true}}, {1, 7}},
      {"a run without an anchor picks one", {{2, true, false}}, {2}},
      {"a click past the end changes nothing", {{1, false, false}, {9, false, false}, {9, true, false}}, {1}},
  };
  for (const Case& c : cases) {
    StylePicks picks;
    for (const Click& k : c.clicks) pick_style(picks, k.index, 8, k.run, k.toggle);
    EXPECT_EQ(picks.picked, c.picked) << c.what;
  }
}

TEST(PlotStyleManager, TypedValuesBecomeTheCommandsValues) {
  EXPECT_EQ(plot_style_color_text(doc::Rgb{255, 0, 10}), "#ff000a");
  EXPECT_EQ(plot_style_color_text(std::nullopt), "");
  const std::vector<std::pair<std::string, Json>> colors = {{"", nullptr}, {" Object ", nullptr}, {"#00ff00", "#00ff00"}};
  for (const auto& [typed, sent] : colors) EXPECT_EQ(plot_style_color_value(typed), sent) << typed;
  const std::vector<std::pair<std::string, Json>> weights = {
      {"", nullptr}, {"object", nullptr}, {"0.35", 0.35}, {" 2 ", 2.0}, {"0.35mm", "0.35mm"}};
  for (const auto& [typed, sent] : weights) EXPECT_EQ(plot_style_lineweight_value(typed), sent) << typed;
}

// The calls the editor makes are the ones the command takes: one style or several.
TEST(PlotStyleManager, EditsReachTheTableAndRefusalsChangeNothing) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager",
                                  base::JsonValue(Json{{"action", "new"}, {"name", "pens.ctb"}})));
  const auto table = [&] { return *doc::resolve_plot_style_table(*app->session.current_document()->drawing, "pens.ctb"); };
  const std::vector<std::string> one{"Color_1"}, three{"Color_2", "Color_3", "Color_4"};
  for (const auto& [names, field, value] :
       std::vector<std::tuple<std::vector<std::string>, std::string, Json>>{{one, "color", "#ff0000"},
                                                                             {three, "pen", 7},
                                                                             {three, "lineweight", 0.5},
                                                                             {one, "screening", 40}})
    ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(plot_style_set_args("pens.ctb", names, field, value))))
        << field;
  const doc::PlotStyleTable t = table();
  EXPECT_EQ(t.styles[0].color, (doc::Rgb{255, 0, 0}));
  EXPECT_EQ(t.styles[0].screening, 40);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(t.styles[i].pen, 7);
    EXPECT_EQ(t.styles[i].lineweight, 50);
  }
  EXPECT_EQ(t.styles[4].pen, 0);

  for (const auto& [field, value] : std::vector<std::pair<std::string, Json>>{
           {"color", "#12"}, {"pen", "seven"}, {"screening", 140}, {"lineweight", "0.35mm"}}) {
    auto refused = run_command_from_ui(*app, "stylesmanager", base::JsonValue(plot_style_set_args("pens.ctb", three, field, value)));
    EXPECT_FALSE(refused) << field;
    EXPECT_TRUE(table() == t) << field;
  }
}

TEST(PlotStyleManager, ListsTablesAndPicksAStyle) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", "a.ctb"}})));
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_plot_style_manager(*app, ui, keep_open); };
  f.build();
  f.build();
  const ObservedElement* table = f.find("a.ctb", "listitem");
  ASSERT_NE(table, nullptr);
  f.click(testing::element_centre(*table));
  f.build();
  const ObservedElement* first = f.find("Color_1", "listitem");
  ASSERT_NE(first, nullptr);
  f.click(testing::element_centre(*first));
  f.build();
  ASSERT_NE(f.find("Color", "textbox"), nullptr);
  EXPECT_EQ(f.find("Color_1", "listitem")->selected, std::optional<bool>(true));
  EXPECT_EQ(f.find("Color_2", "listitem")->selected, std::optional<bool>(false));
  const ObservedElement* close = f.find("Close", "button");
  ASSERT_NE(close, nullptr);
  f.click(testing::element_centre(*close));
  EXPECT_FALSE(keep_open);
}

}  // namespace
}  // namespace quodra::ui
