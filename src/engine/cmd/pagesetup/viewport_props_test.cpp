// Viewport properties by call: scale and view, the display lock, and the per-viewport
// layer freeze, colour and plot style overrides.
#include <gtest/gtest.h>

#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using testing::error_of;

// Each test adds its own viewports to a paper layout and drives `viewport.set` or `viewport.lock`
// by name, then reads the stored viewport back to see what was kept.
struct ViewportProps : testing::SessionFixture {
  // Sheet height and view height are both 200, so a new viewport starts at scale 200 / 200 = 1.0.
  // The tests work their expected scales out from that.
  doc::Handle viewport(bool locked = false, std::uint32_t id = 2) {
    doc::Viewport v;
    v.center = {100, 100, 0};
    v.width = 300;
    v.height = 200;
    v.view_center = {0, 0};
    v.view_height = 200;
    v.id = id;
    v.locked = locked;
    return *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), v);
  }
  // Looks the entity up again on each call, so an assertion after a `set` sees the new state. The
  // handle must name a viewport, since the pointer is dereferenced unchecked.
  const doc::Viewport& vp(doc::Handle h) { return *entity(h)->kind.get_if<doc::Viewport>(); }
  HandlerResult set(doc::Handle h, Json args) {
    args["handle"] = hex(h);
    return call("viewport.set", args);
  }
};

TEST_F(ViewportProps, ScaleViewAndReport) {
  doc::Handle h = viewport();
  // A request without any property is a pure query: it must leave the drawing as it was and still
  // return a row for the viewport.
  const auto before = doc().drawing;
  auto only = set(h, Json::object());
  ASSERT_TRUE(only) << error_of(only);
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ((*only)[0]["handle"], hex(h));
  EXPECT_EQ((*only)[0]["scale"], 1.0);
  EXPECT_EQ((*only)[0]["clip"], nullptr);

  // "1:50" means one sheet unit for 50 model units, so the view height becomes 200 * 50 = 10000
  // and the reported scale 200 / 10000 = 0.02.
  auto r = set(h, {{"scale", "1:50"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_DOUBLE_EQ(vp(h).view_height, 10000);
  EXPECT_DOUBLE_EQ((*r)[0]["scale"].get<double>(), 0.02);
  // Scale 2 alone would give a view height of 200 / 2 = 100. The expected 7 shows that
  // `viewHeight` wins when both are given.
  ASSERT_TRUE(set(h, {{"scale", 2}, {"viewHeight", 7}, {"center", "3,4"}}));
  EXPECT_DOUBLE_EQ(vp(h).view_height, 7);
  EXPECT_EQ(vp(h).view_center, (geom::Vec2{3, 4}));

  const std::string scale = "invalid parameters for `viewport.set`: `scale` must be a positive number or \"a:b\"";
  // For scale, view height and centre a null is an error, not a request to leave the value alone.
  // A fractional colour index such as 2.5 is refused rather than rounded.
  struct Bad {
    Json args;
    std::string error;
  } bad[] = {
      {{{"scale", "0:1"}}, scale},
      {{{"scale", "1:0"}}, scale},
      {{{"scale", -1}}, scale},
      {{{"scale", nullptr}}, scale},
      {{{"viewHeight", nullptr}}, "invalid parameters for `viewport.set`: `viewHeight` must be positive"},
      {{{"center", nullptr}}, "invalid parameters for `viewport.set`: `center` must be [x, y]"},
      {{{"colors", {{"A", 0}}}}, "invalid parameters for `viewport.set`: colour index 1..255"},
      {{{"colors", {{"A", 2.5}}}}, "invalid parameters for `viewport.set`: colour index 1..255"},
      {{{"colors", {{"A", "bylayer"}}}}, "invalid parameters for `viewport.set`: a viewport layer colour must be an index or true colour"},
      {{{"colors", {{"A", "purplish"}}}}, "invalid parameters for `viewport.set`: bad colour for `A`"},
      {{{"colors", {{"A", true}}}}, "invalid parameters for `viewport.set`: `colors` values are colours or null"},
  };
  // The drawing is compared after each refusal, so a bad value must be found before anything is
  // stored.
  const auto kept = doc().drawing;
  for (const Bad& b : bad) {
    EXPECT_EQ(error_of(set(h, b.args)), b.error) << b.args.dump();
    EXPECT_EQ(doc().drawing, kept);
  }
  // Present nulls of the lists and the lock are passed over.
  EXPECT_TRUE(set(h, {{"locked", nullptr}, {"freeze", nullptr}, {"thaw", nullptr}, {"colors", nullptr}}));
}

TEST_F(ViewportProps, LayerOverrides) {
  doc::Handle h = viewport();
  // A comma list is trimmed and its empty pieces are dropped, so four pieces give three layers.
  ASSERT_TRUE(set(h, {{"freeze", "A, B,,C"}}));
  EXPECT_EQ(vp(h).frozen_layers, (std::vector<std::string>{"A", "B", "C"}));
  // Names match without regard to case, so "a" adds no second A, and the number 4 is passed over.
  // X is in both lists and ends up thawed, so thaw has the last word. B goes too, which leaves A
  // and C.
  ASSERT_TRUE(set(h, {{"freeze", Json::array({"a", "X", 4})}, {"thaw", Json::array({"x", "b"})}}));
  EXPECT_EQ(vp(h).frozen_layers, (std::vector<std::string>{"A", "C"}));

  ASSERT_TRUE(set(h, {{"colors", {{"walls", "red"}, {"Doors", 3}}}}));
  ASSERT_EQ(vp(h).layer_colors.size(), 2u);
  // Null removes an override, and "Walls" finds the entry stored as "walls".
  auto r = set(h, {{"colors", {{"Walls", nullptr}}}});
  ASSERT_TRUE(r);
  ASSERT_EQ(vp(h).layer_colors.size(), 1u);
  EXPECT_EQ(vp(h).layer_colors[0].first, "Doors");
  EXPECT_EQ((*r)[0]["layerColors"][0]["layer"], "Doors");

  // With this mode at 1 plot style overrides are refused; at 0 the same request goes through.
  set_var("PSTYLEMODE", std::int64_t{1});
  EXPECT_NE(error_of(set(h, {{"plotStyles", {{"A", "Thick"}}}})).find("viewport plot style overrides need named plot styles"),
            std::string::npos);
  set_var("PSTYLEMODE", std::int64_t{0});
  ASSERT_TRUE(set(h, {{"plotStyles", {{"A", "Thick"}}}}));
  EXPECT_EQ(vp(h).layer_plot_styles, (std::vector<std::pair<std::string, std::string>>{{"A", "Thick"}}));
  EXPECT_EQ(error_of(set(h, {{"plotStyles", {{"A", "ByLayer"}}}})),
            "invalid parameters for `viewport.set`: the plot style for `A` must be a style name");
  // Unlike `freeze`, which takes a plain string, `plotStyles` must be an object, because each
  // layer needs its own value.
  EXPECT_EQ(error_of(set(h, {{"plotStyles", "Thick"}})),
            "invalid parameters for `viewport.set`: `plotStyles` must be {layer: plot style name | null}");
}

TEST_F(ViewportProps, TheDisplayLockKeepsTheView) {
  doc::Handle free = viewport(), locked = viewport(true);
  EXPECT_EQ(error_of(set(locked, {{"center", Json::array({1, 1})}})),
            "invalid parameters for `viewport.set`: viewport " + hex(locked) + " is locked");
  EXPECT_TRUE(set(locked, {{"freeze", "A"}})) << "layer changes are no view change";
  // The lock is judged together with the request: unlocking in the same call lets the new centre
  // through.
  ASSERT_TRUE(set(locked, {{"center", Json::array({1, 1})}, {"locked", false}}));
  EXPECT_FALSE(vp(locked).locked);

  // A refusal of the second viewport leaves the first as it was too.
  ASSERT_TRUE(set(locked, {{"locked", true}}));
  const auto before = doc().drawing;
  // The unlocked viewport comes first in the list, so this would catch a call that stored its
  // change before reaching the locked one.
  auto both = call("viewport.set", Json{{"handles", Json::array({hex(free), hex(locked)})}, {"viewHeight", 5}});
  EXPECT_FALSE(both);
  EXPECT_EQ(doc().drawing, before);

  // viewport.lock locks both when one is unlocked, then unlocks both.
  Json two{{"handles", Json::array({hex(free), hex(locked)})}};
  // At this point one viewport is locked and the other is not, which is the mixed case that must
  // lock both.
  const std::size_t steps = undo_steps();
  ASSERT_TRUE(call("viewport.lock", two));
  EXPECT_TRUE(vp(free).locked && vp(locked).locked);
  ASSERT_TRUE(call("viewport.lock", two));
  EXPECT_FALSE(vp(free).locked || vp(locked).locked);
  EXPECT_EQ(undo_steps(), steps + 2) << "one undo step each";
}

TEST_F(ViewportProps, TargetsComeFromHandlesSelectionOrTheActiveViewport) {
  doc::Handle h = viewport();
  // A viewport with id 1 is not accepted as a target, even when its handle is passed outright.
  doc::Handle paper_view = viewport(false, 1);
  doc::Handle l = line(0, 0, 1, 1);
  const std::string none =
      "invalid parameters for `viewport.set`: no viewport given (pass `handle` or select a viewport)";
  EXPECT_EQ(error_of(call("viewport.set", Json::object())), none);
  EXPECT_EQ(error_of(set(paper_view, Json::object())), none);

  // The document and its drawing each hold a current layout, so both are set before a viewport is
  // made active.
  doc().current_layout = "Layout1";
  edit().current_layout = "Layout1";
  doc().active_viewport_handle = h;
  auto active = call("viewport.set", Json::object());
  ASSERT_TRUE(active) << error_of(active);
  EXPECT_EQ((*active)[0]["handle"], hex(h));
  EXPECT_EQ(error_of(set(l, Json::object())), none) << "a handle that is no viewport does not fall back";

  // The line in the selection is skipped instead of failing the call, so one row comes back for
  // two selected entities.
  doc().selection = {l, h};
  auto picked = call("viewport.set", Json::object());
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->size(), 1u);
}

}  // namespace
}  // namespace quodra::engine
