// The Parameters Manager: new names, the filter, and edits in the window that re-solve
// the drawing or, when the solver refuses them, show its message and change nothing.
#include "ui/dialogs/constraints/parameters_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using engine_records::Row;

Row par_row(std::string name, std::string kind = "user") {
  Row r;
  r.name = std::move(name);
  r.kind = std::move(kind);
  return r;
}

TEST(ParametersManager, NewNamesTakeTheFirstFreeNumberAndTheFilterMatchesNamesOnly) {
  EXPECT_EQ(next_user_parameter_name({}), "user1");
  EXPECT_EQ(next_user_parameter_name({par_row("user2"), par_row("user1"), par_row("user4")}), "user3");
  EXPECT_EQ(next_user_parameter_name({par_row("User1")}), "user1");

  std::vector<Row> rows{par_row("Width", "dimensional"), par_row("d2", "dimensional"), par_row("wide")};
  rows[1].expr = "width * 2";
  EXPECT_EQ(parameter_section_rows(rows, "dimensional", "WID").size(), 1u);
  EXPECT_EQ(parameter_section_rows(rows, "dimensional", "").size(), 2u);
  EXPECT_EQ(parameter_section_rows(rows, "user", "wi").size(), 1u);
}

// A rename sends the name without the blanks around it; the old name itself, blanks or
// not, is no rename.
TEST(ParametersManager, ARenameSendsTheNameWithoutSurroundingBlanks) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  const std::vector<Row> rows{par_row("p"), par_row("q")};
  ParametersManagerMemory memory;
  std::vector<nlohmann::json> actions;
  testing::PointerFrames f(*app);
  f.body = [&] {
    std::optional<nlohmann::json> pending;
    parameters_manager_body(*app, rows, memory, pending);
    if (pending) actions.push_back(*pending);
  };
  for (const char* typed : {" p2 ", " p ", "p"}) {
    for (int i = 0; i < 30; ++i) f.build();  // apart from the last click, so no double-click spans them
    f.double_click(testing::element_centre(*f.find("p", "label")));
    const ObservedElement* field = f.find("Name", "text");
    ASSERT_NE(field, nullptr) << typed;
    f.replace_text(*field, typed);
    EXPECT_FALSE(memory.renaming) << typed;
  }
  EXPECT_EQ(actions, (std::vector<nlohmann::json>{{{"name", "p"}, {"rename", "p2"}}}));
}

// A line from (0, 0) to (6, 8) with its start fixed, its length d1 and its run d2.
struct ParametersWindow : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  doc::Handle line;
  std::string typing;
  bool keep_open = true;

  void SetUp() override {
    engine::new_drawing_document(app->session, true);
    line = *doc::add_entity(doc::drawing_make_mut(app->session.current_document()->drawing), doc::Space::model(),
                            doc::default_common(), doc::Line{{0, 0, 0}, {6, 8, 0}});
    const std::string h = doc::handle_hex(line);
    for (auto [id, args] : {std::pair{"gcfix", nlohmann::json{{"h1", h}, {"p1", "start"}}},
                            std::pair{"dimconstraint", nlohmann::json{{"h1", h}}},
                            std::pair{"dimconstraint", nlohmann::json{{"type", "horizontal"}, {"h1", h}, {"p1", "start"},
                                                                      {"h2", h}, {"p2", "end"}}}})
      ASSERT_TRUE(engine::run_command_handler(app->session, id, args)) << id;
  }
  const doc::Line& shape() const {
    return *doc::entity_by_handle(*app->session.current_document()->drawing, line)->get()->kind.get_if<doc::Line>();
  }
  // Draws the window in `f`, each frame first taking the characters of `typing`.
  void show_with_typing(testing::PointerFrames& f) {
    f.body = [this] {
      ImGui::GetIO().AddInputCharactersUTF8(typing.c_str());
      typing.clear();
      show_parameters_manager(*app, ui, keep_open);
    };
    f.build();
    f.build();
  }
  // Clicks the row's expression field, types after its text and clicks away.
  void edit(testing::PointerFrames& f, const std::string& name, const char* text) {
    const ObservedElement* e = f.find(name + " Expression", "text");
    ASSERT_NE(e, nullptr) << name;
    f.click({e->left + e->width - 4, e->top + e->height / 2});
    typing = text;
    f.build();
    f.build();
    f.click({100, 340});  // an empty part of the window
  }
};

TEST_F(ParametersWindow, AnEditedExpressionReSolvesAndARefusedOneIsToldOnTheCommandLine) {
  testing::PointerFrames f(*app);
  show_with_typing(f);
  ASSERT_NE(f.find("d1 = 10", "label"), nullptr);
  edit(f, "d1", "+5");  // 10+5: the run stays 6, the rise grows to the root of 225 - 36
  EXPECT_NEAR(shape().b.x, 6, 1e-6);
  EXPECT_NEAR(shape().b.y, std::sqrt(189.0), 1e-6);
  EXPECT_NE(f.find("d1 = 15", "label"), nullptr);

  // A run longer than the line cannot be met: refused, nothing changes.
  const auto before = app->session.current_document()->drawing;
  const std::size_t steps = app->session.current_document()->undo.steps.size();
  edit(f, "d2", "0");  // 60
  EXPECT_EQ(app->session.current_document()->drawing, before);
  EXPECT_EQ(app->session.current_document()->undo.steps.size(), steps);
  // Told where every refused call from a window is told, not again inside the window.
  ASSERT_FALSE(app->session.history.empty());
  EXPECT_NE(app->session.history.back().find("constraints conflict: #2, #3"), std::string::npos);
  for (const ObservedElement& e : app->control.observed)
    EXPECT_EQ(e.label.find("conflict"), std::string::npos) << e.label;
  EXPECT_NE(f.find("d2 = 6", "label"), nullptr);
}

TEST_F(ParametersWindow, NewUserParameterIsAddedAndDeleted) {
  testing::PointerFrames f(*app);
  // Widened past its first size, the window shows the grid's rows whole, Delete included.
  f.body = [&] {
    ImGui::SetWindowSize("###Parameters Manager", {800, 300});
    show_parameters_manager(*app, ui, keep_open);
  };
  f.build();
  f.build();
  f.click(testing::element_centre(*f.find("ƒx  New User Parameter", "button")));
  ASSERT_NE(f.find("user1 = 1", "label"), nullptr);
  f.build();  // the columns fit what the frame before held: the new row's frame settles them
  f.click(testing::element_centre(*f.find("user1 Delete", "button")));
  EXPECT_EQ(f.find("user1 = 1", "label"), nullptr);
  EXPECT_TRUE(app->session.current_document()->drawing->parametric.parameters.empty());
}

TEST_F(ParametersWindow, TheSearchFieldFiltersTheRowsAndNamesItself) {
  testing::PointerFrames f(*app);
  show_with_typing(f);
  const ObservedElement* search = f.find("Search for parameter", "text");
  ASSERT_NE(search, nullptr);
  EXPECT_FLOAT_EQ(search->width, 170);
  f.click(testing::element_centre(*search));
  typing = "d2";
  f.build();
  f.build();
  EXPECT_EQ(f.find("d1 = 10", "label"), nullptr);
  EXPECT_NE(f.find("d2 = 6", "label"), nullptr);

  // Closed and opened again, the window keeps its filter.
  keep_open = false;
  f.build();
  keep_open = true;
  f.build();
  f.build();
  EXPECT_EQ(f.find("d1 = 10", "label"), nullptr);
  EXPECT_NE(f.find("d2 = 6", "label"), nullptr);
}

}  // namespace
}  // namespace quodra::ui
