/*
 * Tests ui.inspect through the dispatcher, putting small lambdas in place of the app state's links
 * to control what the report can see. The first test compares a report without document and canvas
 * to one with both; the others vary the animation setting and the applied palette. That palette
 * outlives the fixture, so the theme test puts it back at its end.
 */
#include "ui/control/interface_report.h"

#include "ui/control/control_test_support.h"
#include "ui/settings/system_followers.h"
#include "ui/look/theme.h"

namespace quodra::ui {
namespace {

using testing::ControlFixture;
using testing::Json;

TEST_F(ControlFixture, InspectionReportIsCompleteWithAndWithoutACanvas) {
  // Without a document there is no view to report, which exercises the null fallback.
  app->session.documents.clear();
  Json bare = call("ui.inspect")["result"];
  std::vector<std::string> keys;
  // A JSON object iterates in sorted key order, so the expected list is alphabetical and not in
  // the order of assignment.
  for (auto it = bare.begin(); it != bare.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"animations", "canvasRect", "closePrompt", "cursor", "focus", "perf",
                                            "session", "snap", "theme", "tracking", "ui", "view", "window"}));
  EXPECT_EQ(bare["view"], nullptr);
  EXPECT_EQ(bare["canvasRect"], nullptr);
  EXPECT_EQ(bare["theme"], "forest");
  EXPECT_EQ(bare["perf"]["renderer"], "cpu");
  EXPECT_EQ(bare["focus"].dump(), R"({"id":null,"keyboardInput":false,"label":null,"role":null})");
  EXPECT_EQ(bare["session"]["documents"], Json::array());

  engine::new_drawing_document(app->session, true);
  // The NaN height must become null while its three neighbours stay numbers.
  app->control.canvas_rect = [] { return std::optional(std::array<float, 4>{0, 40, 1200, NAN}); };
  app->control.canvas_report = [] { return base::JsonValue(Json{{"renderer", "gpu"}, {"cursor", {1, 2}}}); };
  // No control with this id was observed, so the id is reported and the label stays null.
  app->control.focused_id = 255;
  app->window.inner_size = [] { return std::pair<float, float>{1600, 1000}; };
  Json r = call("ui.inspect")["result"];
  EXPECT_EQ(r["canvasRect"], Json::parse("[0.0, 40.0, 1200.0, null]"));
  EXPECT_EQ(r["perf"]["renderer"], "gpu");
  EXPECT_EQ(r["cursor"], Json::array({1, 2}));
  EXPECT_EQ(r["window"], Json::array({1600.0, 1000.0}));
  EXPECT_EQ(r["view"]["height"].get<double>(), engine::current_view(app->session.documents[0]).height);
  EXPECT_EQ(r["focus"]["id"], "00000000000000ff");
  EXPECT_EQ(r["focus"]["label"], nullptr);
}

TEST_F(ControlFixture, InspectionReportShowsWhetherAnimationsRun) {
  // The "system" row takes its expectation from the desktop, so the test holds on machines with
  // either preference.
  const std::pair<const char*, bool> cases[] = {
      {"on", true}, {"off", false}, {"system", desktop_allows_animations()}};
  for (const auto& [setting, shown] : cases) {
    app->services.ui_state_json = [setting](const AppState&) { return base::JsonValue(Json{{"animations", setting}}); };
    EXPECT_EQ(call("ui.inspect")["result"]["animations"], shown) << setting;
  }
}

TEST_F(ControlFixture, InspectionReportShowsTheThemeTheFrameApplied) {
  app->services.ui_state_json = [](const AppState&) { return base::JsonValue(Json{{"theme", "system"}}); };
  const PaletteKind before = current_palette_kind();
  // A theme that follows a light desktop is shown light, not forest.
  apply_theme_to_toolkit(PaletteKind::Light, true, true);
  EXPECT_EQ(call("ui.inspect")["result"]["theme"], "light");
  // The setting is still "system"; only the applied palette differs, and the report follows it.
  apply_theme_to_toolkit(PaletteKind::Forest, true, false);
  EXPECT_EQ(call("ui.inspect")["result"]["theme"], "forest");
  // Restores the palette for tests that run later in the same process.
  apply_theme_to_toolkit(before, false, std::nullopt);
}

}  // namespace
}  // namespace quodra::ui
