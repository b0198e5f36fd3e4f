// The typed PAN: its two points, its options, and the view history it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/cmd/view/pan_command.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

constexpr std::string_view kRefused = "Drag the drawing to pan it, or press Esc or Enter to exit.";

struct PanFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override {
    new_drawing_document(s, false);
    s.canvas_width = 1000;
    s.canvas_height = 1000;
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {100, 0, 0}});
    store_layout_view(doc(), {50, 50}, 20);
    doc().view_history.views = {ViewState{{1, 1}, 1}};
  }
  DocumentSlot& doc() { return *s.current_document(); }
  ViewState view() {
    const SpaceView v = current_view(doc());
    return {v.center, v.height};
  }
  std::vector<ViewState>& history() { return doc().view_history.views; }
  void typed(std::string_view line) { ASSERT_TRUE(submit_typed_line(s, line).has_value()) << line; }
  void send(CommandInput in) { ASSERT_TRUE(submit_input(s, std::move(in)).has_value()); }
  bool panning() { return s.running.has_value() && s.running->name == "pan"; }
};

TEST_F(PanFixture, TwoPointsMoveTheViewAndEndIt) {
  typed("pan");
  ASSERT_TRUE(panning());
  EXPECT_EQ(active_prompt(s)->text, kRealtimePanPrompt);
  send(CommandInput::point(0, 0));
  const Prompt second = *active_prompt(s);
  EXPECT_EQ(second.text, "Specify second point");
  EXPECT_EQ(second.base_point, (geom::Vec2{0, 0}));
  send(CommandInput::point(10, 5));
  EXPECT_FALSE(panning());
  EXPECT_EQ(view(), (ViewState{{40, 45}, 20}));
  // The view from before the pan stays for zoom previous.
  ASSERT_EQ(history().size(), 2u);
  EXPECT_EQ(history().back(), (ViewState{{50, 50}, 20}));
}

// A PAN that leaves the view where it was leaves the history as it was, however it ends.
TEST_F(PanFixture, NoMoveLeavesNoHistory) {
  const std::vector<ViewState> before = history();
  for (std::string_view end : {"enter", "p", "PAN", "_exit", "keyword"}) {
    typed("pan");
    ASSERT_TRUE(panning()) << end;
    EXPECT_EQ(history().size(), before.size() + 1) << end;
    if (end == "enter") send(CommandInput::enter());
    else if (end == "keyword") send(CommandInput::keyword("Exit"));
    else typed(end);
    EXPECT_FALSE(panning()) << end;
    EXPECT_EQ(history(), before) << end;
  }
  // Other words are refused and PAN goes on.
  typed("pan");
  typed("zoom");
  EXPECT_TRUE(panning());
  EXPECT_EQ(s.history.back(), kRefused);
}

TEST_F(PanFixture, ExtentsAndBackToTheStart) {
  typed("pan");
  const std::size_t started = history().size();
  send(CommandInput::keyword("Extents"));
  EXPECT_TRUE(panning());
  EXPECT_NEAR(view().center.x, 50, 1e-9);
  EXPECT_NEAR(view().center.y, 0, 1e-9);
  EXPECT_EQ(history().size(), started);  // the zoom adds nothing
  EXPECT_EQ(history().back(), (ViewState{{50, 50}, 20}));
  send(CommandInput::keyword("Start"));
  EXPECT_EQ(view(), (ViewState{{50, 50}, 20}));
  send(CommandInput::keyword("Exit"));
  EXPECT_EQ(history().size(), started - 1);  // back where it began: no trace

  // Typed "start" goes back too.
  typed("pan");
  typed("extents");
  EXPECT_NE(view(), (ViewState{{50, 50}, 20}));
  typed("start");
  EXPECT_EQ(view(), (ViewState{{50, 50}, 20}));
  send(CommandInput::enter());
  EXPECT_EQ(history().size(), started - 1);
}

// Typed inside another command, PAN runs on its own and hands the prompt back.
TEST_F(PanFixture, TransparentPanReturnsToTheCommand) {
  typed("zoom");
  typed("'pan");
  ASSERT_TRUE(panning());
  ASSERT_TRUE(s.suspended.has_value());
  send(CommandInput::point(0, 0));
  send(CommandInput::point(-10, 0));
  ASSERT_TRUE(s.running.has_value());
  EXPECT_EQ(s.running->name, "zoom");
  EXPECT_EQ(view().center, (geom::Vec2{60, 50}));
}

TEST_F(PanFixture, HistoryKeepsFiftyViews) {
  history().clear();
  for (int i = 0; i < 50; ++i) history().push_back(ViewState{{double(i), 0}, 1});
  typed("pan");
  ASSERT_EQ(history().size(), 50u);
  EXPECT_EQ(history().front(), (ViewState{{1, 0}, 1}));
  EXPECT_EQ(history().back(), (ViewState{{50, 50}, 20}));
}

TEST_F(PanFixture, StepsOnTheirOwn) {
  // A start view that cannot be shown is not gone back to.
  for (double h : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
    ASSERT_TRUE(pan_start_view(ViewState{{0, 0}, h}, s).has_value());
    EXPECT_EQ(view(), (ViewState{{50, 50}, 20}));
  }
  // Finishing with the view moved keeps the history entry; within the tolerance it goes.
  history().push_back(ViewState{{50, 50}, 20});
  ASSERT_EQ(pan_exit(ViewState{{50, 50.1}, 20}, s), true);
  EXPECT_EQ(history().size(), 2u);
  history().back() = ViewState{{50, 50 + 1e-9}, 20};
  ASSERT_EQ(pan_exit(history().back(), s), true);
  EXPECT_EQ(history().size(), 1u);

  Session empty = new_session();
  EXPECT_FALSE(pan_extents(empty).has_value());
  EXPECT_FALSE(pan_exit(ViewState{}, empty).has_value());
}

}  // namespace
}  // namespace quodra::engine
