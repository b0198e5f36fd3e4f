// REVERSE, FLATTEN and CHSPACE, by structured call and at the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/cmd/edit/object_list.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec3;

// Runs the three operations against a real session and checks the resulting geometry, counts,
// echoes and undo labels. Every test starts from a new drawing without layouts, fills it through
// the helpers and then goes in by call(), as a structured call, or by typed lines and inputs, as a
// user would. The helpers fetch the document and its entities on each use, so a check made after a
// command sees the drawing that the command left behind.
struct ObjectListFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override {
    new_drawing_document(s, false);
    d().layouts.clear();  // each test adds the layouts it needs
  }
  DocumentSlot& doc() { return *s.current_document(); }
  doc::Drawing& d() { return doc::drawing_make_mut(doc().drawing); }
  Handle add(doc::EntityKind k, std::string layer = "0", const doc::Space& space = doc::Space::model()) {
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d(), space, c, std::move(k));
  }
  Handle line(double ax, double ay, double bx, double by) { return add(doc::Line{{ax, ay, 0}, {bx, by, 0}}); }
  const doc::Entity& entity(Handle h) { return **doc::entity_by_handle(*doc().drawing, h); }
  template <class T>
  const T& kind(Handle h) {
    const T* k = entity(h).kind.template get_if<T>();
    // The ASSERT form returns without a value, so it cannot be used in a function that returns a
    // reference.
    EXPECT_TRUE(k);
    return *k;
  }
  void add_layout(std::string name, int tab) {
    doc::DrawingLayout l;
    l.name = std::move(name);
    l.tab_order = tab;
    d().layouts.push_back(std::move(l));
  }
  // Goes by command id through the session's handler and not straight to the API functions, which
  // is why the tests can look at undo labels too.
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  Json handles(std::initializer_list<Handle> hs) {
    Json a = Json::array();
    // Handles travel in the JSON as hex strings, the form the commands take.
    for (Handle h : hs) a.push_back(doc::handle_hex(h));
    return a;
  }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
};

TEST_F(ObjectListFixture, ReverseTurnsCurvesAndSkipsOtherKinds) {
  Handle l = line(0, 0, 10, 0);
  Handle circle = add(doc::Circle{{0, 0, 0}, 1});
  doc::LwPolyline open;
  // Each vertex holds its point, bulge, start width and end width. The last one's 0.3, 5 and 6
  // describe a closing segment, so they matter only in the closed copy.
  open.vertices = {{{0, 0}, 0.5, 1, 2}, {{10, 0}, 0, 3, 4}, {{20, 0}, 0.3, 5, 6}};
  doc::LwPolyline closed = open;
  closed.closed = true;
  Handle po = add(open), pc = add(closed);
  auto r = call("reverse", {{"handles", handles({l, circle, po, pc})}});
  ASSERT_TRUE(r) << r.error().text();
  // Four handles go in and three count, since a circle has no direction to turn.
  EXPECT_EQ(*r, (Json{{"reversed", 3}}));
  EXPECT_EQ(kind<doc::Line>(l).a, (Vec3{10, 0, 0}));
  EXPECT_EQ(kind<doc::Line>(l).b, (Vec3{0, 0, 0}));
  using V = doc::PolyVertex;
  // The first vertex takes the middle segment with its widths 3 and 4 swapped, the second takes
  // the first segment with 0.5 negated, and the last starts nothing, so the 0.3, 5 and 6 are gone.
  EXPECT_EQ(kind<doc::LwPolyline>(po).vertices,
            (std::vector<V>{{{20, 0}, 0, 4, 3}, {{10, 0}, -0.5, 2, 1}, {{0, 0}, 0, 0, 0}}));
  // Same points, but the closing segment survives: 0.3 with widths 5 and 6 comes back as -0.3 with
  // 6 and 5.
  EXPECT_EQ(kind<doc::LwPolyline>(pc).vertices,
            (std::vector<V>{{{20, 0}, 0, 4, 3}, {{10, 0}, -0.5, 2, 1}, {{0, 0}, -0.3, 6, 5}}));
  EXPECT_EQ(doc().undo.steps.back().label, "Reverse");
}

TEST_F(ObjectListFixture, FlattenPutsObjectsOntoZeroAndCountsEveryObjectFound) {
  Handle p3 = add(doc::Polyline3d{{{0, 0, 5}, {10, 0, 7}}, false});
  Handle c = add(doc::Circle{{1, 2, 3}, 1});
  (*doc::entity_for_edit(d(), c))->common.set_thickness(4);
  doc::Ray up, slanted;
  up.dir = {0, 0, 1};
  slanted.dir = {3, 4, 5};
  Handle ru = add(up), rs = add(slanted);
  doc::Dimension dim;
  dim.block = "*D1";
  dim.defpt = {1, 1, 9};
  Handle dm = add(dim);
  Handle spline = add(doc::Spline{});
  // The last handle names nothing, so six of the seven count; the empty spline is one of them.
  auto r = call("flatten", {{"handles", handles({p3, c, ru, rs, dm, spline, Handle{0xFFFFF}})}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"flattened", 6}}));
  const auto& lw = kind<doc::LwPolyline>(p3);
  EXPECT_EQ(lw.vertices, (std::vector<doc::PolyVertex>{{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}}));
  EXPECT_EQ(lw.elevation, 0);
  EXPECT_EQ(kind<doc::Circle>(c).center, (Vec3{1, 2, 0}));
  EXPECT_EQ(entity(c).common.thickness(), 0);
  // Straight up leaves nothing in plan, so the direction is zero and not NaN.
  EXPECT_EQ(kind<doc::Ray>(ru).dir, (Vec3{0, 0, 0}));
  // 3 / 5 and 4 / 5, the plan part of (3, 4, 5) brought to length 1.
  EXPECT_NEAR(kind<doc::Ray>(rs).dir.x, 0.6, 1e-15);
  EXPECT_NEAR(kind<doc::Ray>(rs).dir.y, 0.8, 1e-15);
  EXPECT_FALSE(kind<doc::Dimension>(dm).block);
  EXPECT_EQ(kind<doc::Dimension>(dm).defpt.z, 0);
}

TEST_F(ObjectListFixture, ChangeSpaceMapsThroughTheViewportAndBack) {
  // Added against their tab order, so that landing on Layout1 shows the choice goes by tab order
  // and not by place in the list.
  add_layout("Layout2", 2);
  add_layout("Layout1", 1);
  doc::Viewport sheet;  // the sheet's own viewport never maps
  // Comes first in the layout and has a valid size, so only its id keeps it from being chosen with
  // a scale of 1.
  sheet.id = 1, sheet.height = 1, sheet.view_height = 1;
  add(sheet, "0", doc::Space::paper("Layout1"));
  doc::Viewport vp;
  vp.id = 2, vp.center = {100, 100, 0}, vp.height = 50, vp.view_center = {0, 0}, vp.view_height = 500;
  add(vp, "0", doc::Space::paper("Layout1"));
  Handle l = line(0, 0, 100, 0);
  doc().selection = {l};
  // No handles are given, so the selection set above is used; "MODEL" names no layout and leaves
  // the choice to tab order.
  auto r = call("chspace", {{"to", "MODEL"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"moved", 1}, {"to", "Layout1"}}));
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(doc::space_of_entity(*doc().drawing, l), doc::Space::paper("Layout1"));
  EXPECT_EQ(kind<doc::Line>(l).a, (Vec3{100, 100, 0}));
  // The scale is 50 / 500 = 0.1, so x = 100 becomes 100 + 0.1 * 100 = 110.
  EXPECT_EQ(kind<doc::Line>(l).b, (Vec3{110, 100, 0}));

  // Being on the sheet with no viewport active is what turns the direction round.
  doc().current_layout = "Layout1";
  r = call("chspace", {{"handles", handles({l})}, {"to", "Layout2"}});  // `to` is not looked at
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"moved", 1}, {"to", "model"}}));
  EXPECT_EQ(doc::space_of_entity(*doc().drawing, l), doc::Space::model());
  // Back through the inverse: 110 / 0.1 - 100 / 0.1 = 100, compared with a tolerance because 0.1
  // is not exact in binary.
  EXPECT_NEAR(kind<doc::Line>(l).b.x, 100, 1e-12);
  EXPECT_NEAR(kind<doc::Line>(l).b.y, 0, 1e-12);

  doc().current_layout.reset();
  r = call("chspace", {{"handles", handles({l})}, {"to", "layout2"}});  // no viewport: not scaled
  ASSERT_TRUE(r) << r.error().text();
  // The reply has the stored spelling, although the call wrote it in small letters.
  EXPECT_EQ(*r, (Json{{"moved", 1}, {"to", "Layout2"}}));
  EXPECT_NEAR(kind<doc::Line>(l).b.x, 100, 1e-12);
}

TEST_F(ObjectListFixture, RefusalsLeaveTheDrawingAsItWas) {
  Handle l = line(0, 0, 1, 0);
  // No layout exists yet, as SetUp cleared them, so there is no default to fall back on.
  EXPECT_EQ(call("chspace", {{"handles", handles({l})}}).error().text(), "No layout to move objects to.");
  add_layout("Layout1", 1);
  EXPECT_EQ(call("chspace", {{"handles", handles({l})}, {"to", "Nope"}}).error().text(), "Layout \"Nope\" not found.");
  EXPECT_FALSE(call("reverse", {{"handles", "2F"}}));  // not a list

  d().layers.push_back(doc::Layer{});
  d().layers.back().name = "L";
  d().layers.back().locked = true;
  Handle locked = add(doc::Line{{0, 0, 3}, {1, 0, 3}}, "L");
  // Taken after the setup edits, so that a difference could come only from the calls below.
  const std::uint64_t before = doc().change_counter;
  // A locked object is no error: the call succeeds and reports zero.
  EXPECT_EQ(*call("flatten", {{"handles", handles({locked})}}), (Json{{"flattened", 0}}));
  EXPECT_EQ(*call("reverse", {{"handles", handles({locked})}}), (Json{{"reversed", 0}}));
  EXPECT_EQ(doc().change_counter, before);
  EXPECT_EQ(kind<doc::Line>(locked).a.z, 3);
}

TEST_F(ObjectListFixture, CommandLineFrontEnds) {
  Handle a = line(0, 0, 10, 0), b = line(0, 1, 10, 1);
  // Pre-selected with pick-first: acts at once and ends without a prompt.
  s.settings.pickfirst = true;
  doc().selection = {a, b};
  ASSERT_TRUE(submit_typed_line(s, "reverse"));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "2 object(s) direction has been reversed.");
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(kind<doc::Line>(a).a, (Vec3{10, 0, 0}));

  // Enter with nothing selected cancels and changes nothing.
  const std::uint64_t counter = doc().change_counter;
  ASSERT_TRUE(submit_typed_line(s, "flatten"));
  // The reverse above cleared the selection, so this command has nothing to start on and must ask.
  EXPECT_NE(prompt_line(s).find("Select objects"), std::string::npos);
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "*Cancel*");
  EXPECT_EQ(doc().change_counter, counter);

  // Picked, then Enter: one undo step.
  add_layout("Layout1", 1);
  ASSERT_TRUE(submit_typed_line(s, "chspace"));
  ASSERT_TRUE(submit_input(s, CommandInput::handles({a})));
  // Picking alone does not run the command; Enter closes the selection and starts the move.
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.running);
  // The message names the kind of space, not the layout.
  EXPECT_EQ(last_echo(), "1 object(s) changed from MODEL space to PAPER space.");
  EXPECT_EQ(doc().undo.steps.back().label, "Change Space");
}

}  // namespace
}  // namespace quodra::engine
