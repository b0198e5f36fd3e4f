/*
 * Exercises floating viewports end to end: tiling a rectangle, creating, locking, restoring and
 * clipping viewports on a sheet, and entering and leaving model space through one. Most tests send
 * JSON through the session's command entry points, then compare either the reply and the stored
 * entities or the exact error text. A few tests without the fixture call the tiling and
 * clip-polygon functions directly, as those need no drawing. Fixture tests start on Layout1, and
 * several switch to the Model tab at their end, so new steps that need a sheet belong before that
 * switch.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/layout/mview_options.h"
#include "engine/cmd/layout/viewport_clip.h"
#include "engine/cmd/layout/viewport_creation.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/layouts/floating_viewports.h"

namespace quodra::engine {
namespace {

// Makes Layout1 current before each test, because a call without `layout` works on the current tab
// and is refused on the Model tab.
struct Viewports : testing::SessionFixture {
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  }
  // A call that unexpectedly succeeds comes back as "ok: " plus its reply, so a failed comparison
  // shows what was done instead of an error.
  std::string error(std::string_view id, const Json& args) {
    auto r = call(id, args);
    return r ? std::string("ok: ") + r->dump() : r.error().text();
  }
  // Dereferences without a check, so the handle must name an existing viewport.
  const doc::Viewport& vp(const Json& hex) { return *entity(handle_of(hex))->kind.get_if<doc::Viewport>(); }
  // Adds the entity straight to Layout1 without a command, which lets a test set up boundary
  // objects of its own choosing.
  doc::Handle on_sheet(doc::EntityKind k) {
    return *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), std::move(k));
  }
  // A method that returns a value can't use ASSERT_TRUE, so a failed call is recorded and a null
  // Json is returned; indexing into that result then fails in the calling test.
  Json make(const Json& args) {
    auto r = call("mview", args);
    EXPECT_TRUE(r) << r.error().text();
    return r ? *r : Json();
  }
};

TEST(ViewportTiles, ArrangementsOfTwoAndThree) {
  // A 12 by 6 sheet splits into halves and thirds without rounding, so the corners can be compared
  // exactly.
  const PaperRect r{0, 0, 12, 6};
  auto first = [&](unsigned n, std::optional<std::string_view> a) { return tile_viewport_rects(r, n, a).front(); };
  auto same = [](PaperRect a, PaperRect b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; };
  EXPECT_TRUE(same(first(2, "hello"), {0, 3, 12, 6}));  // only the first letter counts for two
  // A word that doesn't start with h splits two viewports side by side, and the left half comes
  // first.
  EXPECT_TRUE(same(first(2, "above"), {0, 0, 6, 6}));
  EXPECT_TRUE(same(first(3, std::nullopt), {0, 3, 6, 6}));  // the large one on the right
  EXPECT_TRUE(same(tile_viewport_rects(r, 3, std::nullopt)[2], {6, 0, 12, 6}));
  // With `left` or `above` the large tile comes first, whereas the default order puts it last.
  // Letter case doesn't matter.
  EXPECT_TRUE(same(first(3, "Left"), {0, 0, 6, 6}));
  EXPECT_TRUE(same(first(3, "abov"), {0, 3, 6, 6}));  // a cut word is the default
  EXPECT_TRUE(same(first(3, "a"), {0, 3, 12, 6}));
  // Three columns over a width of 12 are 4 wide each, so the second runs from 4 to 8.
  EXPECT_TRUE(same(tile_viewport_rects(r, 3, "v")[1], {4, 0, 8, 6}));
  EXPECT_EQ(tile_viewport_rects(r, 4, std::nullopt).size(), 4u);
}

TEST_F(Viewports, CornersCountAndChecks) {
  // The corners are given top right first; the rectangle has to come out the same as with them
  // swapped.
  Json r = make(Json{{"count", 4}, {"p1", {10, 10}}, {"p2", {0, 0}}});
  ASSERT_EQ(r["viewports"].size(), 4u);
  const std::uint32_t first = vp(r["viewports"][0]).id;
  for (std::uint32_t i = 1; i < 4; ++i) EXPECT_EQ(vp(r["viewports"][i]).id, first + i);
  // The tiles are 5 by 5, so the second one, from (5, 5) to (10, 10), has its centre at 7.5 both
  // ways.
  EXPECT_DOUBLE_EQ(vp(r["viewports"][1]).center.x, 7.5);  // top right
  EXPECT_DOUBLE_EQ(vp(r["viewports"][1]).center.y, 7.5);
  // The count must be a JSON integer: 2.0 is refused although its value is whole. A width of
  // 0.0000005 already counts as no area.
  struct Case {
    Json args;
    std::string message;
  } cases[] = {
      {{{"p1", {0, 0}}, {"p2", {0.0000005, 5}}}, "invalid parameters for `mview`: the viewport has no area"},
      {{{"p1", {0, 0}}, {"p2", {20000000, 5}}}, "invalid parameters for `mview`: the viewport is too large"},
      {{{"count", 2.0}}, "invalid parameters for `mview`: count must be 1, 2, 3 or 4"},
      {{{"count", 5}}, "invalid parameters for `mview`: count must be 1, 2, 3 or 4"},
      {{{"option", "polygon"}},
       "invalid parameters for `mview`: option must be fit, polygonal, object, on, off, lock or restore"},
      {{{"layout", "Nope"}}, "invalid parameters for `mview`: no layout `Nope`"},
  };
  // Taken before the refused calls, to prove that none of them leaves a viewport behind.
  const std::size_t before = drawing().layouts[0].entities.count();
  for (const Case& c : cases) EXPECT_EQ(error("mview", c.args), c.message) << c.args.dump();
  EXPECT_EQ(drawing().layouts[0].entities.count(), before);
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  EXPECT_EQ(error("mview", Json::object()),
            "invalid parameters for `mview`: ** Command not allowed in Model Tab ** (switch to a layout or pass "
            "`layout`)");
  // Naming a layout makes the call work from the Model tab, and the lower-case spelling still
  // finds the layout.
  EXPECT_TRUE(call("mview", Json{{"layout", "layout2"}}));
}

TEST_F(Viewports, NewViewportShowsTheLimitsOfAnEmptyModel) {
  set_var("LIMMIN", geom::Vec3{0, 0, 0});
  set_var("LIMMAX", geom::Vec3{420, 297, 0});
  Json r = make(Json{{"p1", {0, 0}}, {"p2", {100, 100}}});
  const doc::Viewport& v = vp(r["viewports"][0]);
  EXPECT_DOUBLE_EQ(v.view_center.x, 210);
  EXPECT_DOUBLE_EQ(v.view_center.y, 148.5);
  // The viewport is square, so its view must be as high as it is wide. The width of 420 exceeds
  // the height of 297 and decides, with a margin of 2 percent: 428.4.
  EXPECT_DOUBLE_EQ(v.view_height, 420 * 1.02);
}

TEST_F(Viewports, VportsEntriesFixTheirCount) {
  // The number in the entry's name wins over the `count` argument, so three viewports are made,
  // not four.
  auto r = call("vports.3", Json{{"count", 4}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["viewports"].size(), 3u);
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  EXPECT_TRUE(call("vports.2", Json::object()));  // tiles the model view instead
  // The sheet still holds the three viewports from before, so the call on the Model tab added none
  // to it.
  EXPECT_EQ(drawing().layouts[0].entities.count(), 3u);
}

TEST_F(Viewports, LockOnOffByViewportOrBoundary) {
  Json r = make(Json{{"p1", {0, 0}}, {"p2", {4, 4}}});
  const Json h = r["viewports"][0];
  EXPECT_EQ(error("mview", Json{{"option", "lock"}}), "invalid parameters for `mview`: `locked` (true/false) is required");
  // The number 1 doesn't stand for true, though the text "ON" does in the next call.
  EXPECT_EQ(error("mview", Json{{"option", "lock"}, {"locked", 1}, {"handles", {h}}}),
            "invalid parameters for `mview`: `locked` (true/false) is required");
  // The option is read without its blanks and in any letter case, and a handle given twice is
  // handled and reported once.
  auto locked = call("mview", Json{{"option", " Lock "}, {"locked", "ON"}, {"handles", {h, h}}});
  ASSERT_TRUE(locked);
  EXPECT_EQ(*locked, (Json{{"locked", true}, {"viewports", {h}}}));
  EXPECT_TRUE(vp(h).locked);
  // Work must go through the viewport first; otherwise the check that switching it off returns to
  // the sheet would prove nothing.
  ASSERT_TRUE(call("mspace", Json{{"handle", h}}));
  ASSERT_TRUE(call("mview", Json{{"option", "off"}, {"handle", h}}));
  EXPECT_FALSE(vp(h).on);
  EXPECT_EQ(doc().active_viewport_handle, std::nullopt);  // back on the sheet
  // An empty list is refused like a missing one when nothing is selected.
  EXPECT_EQ(error("mview", Json{{"option", "on"}, {"handles", Json::array()}}),
            "invalid parameters for `mview`: no viewport given (pass `handles` or select viewports)");
}

TEST_F(Viewports, RestorePlacesSavedTilesIntoTheArea) {
  doc::Drawing& d = edit();
  // One tile over the whole unit square, looking at (5, 5) with a view height of 10 and a width
  // three times that.
  d.vports.push_back({"Three", {{{0, 0}, {1, 1}, {5, 5}, 10, 3}}});
  auto r = call("mview", Json{{"option", "r"}, {"name", " Three "}, {"p1", {10, 10}}, {"p2", {110, 60}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["configuration"], "Three");
  const doc::Viewport& v = vp((*r)["viewports"][0]);
  // The unit square is stretched over the area from (10, 10) to (110, 60), giving a width of 100,
  // a height of 50 and a centre at x = 60.
  EXPECT_DOUBLE_EQ(v.center.x, 60);
  EXPECT_DOUBLE_EQ(v.width, 100);
  EXPECT_DOUBLE_EQ(v.height, 50);
  EXPECT_EQ(error("mview", Json{{"option", "restore"}, {"name", "Nope"}}), "Could not find viewport configuration \"Nope\".");
  // a view 30 wide and 10 high fitted into a box twice as high as wide
  auto tall = tile_view_for_rect({{0, 0}, {1, 1}, {0, 0}, 10, 3}, geom::Extents{{0, 0}, {1, 2}});
  // The box is 1 wide and 2 high, so keeping the full width of 30 visible takes a height of 30 * 2
  // = 60.
  ASSERT_TRUE(tall);
  EXPECT_DOUBLE_EQ(tall->height, 60);
  // Scaled to an area 10 wide, this tile would be about 0.000001 wide, which is too narrow to give
  // a rectangle.
  EXPECT_FALSE(tile_rect_in_area({{0.2, 0}, {0.2000001, 1}, {0, 0}, 1, 1}, {0, 0, 10, 10}));
}

TEST_F(Viewports, ObjectAndPolygonViewports) {
  const doc::Handle circle = on_sheet(doc::Circle{{20, 20, 0}, 2});
  EXPECT_EQ(error("mview.object", Json{{"object", "-" + hex(circle)}}),
            "invalid parameters for `mview`: `object` (a closed object's handle) is required");
  // A handle text may carry one plus sign inside its blanks.
  auto r = call("mview.object", Json{{"object", " +" + hex(circle) + " "}, {"option", "fit"}});
  // The `fit` option in the call has no effect, since the entry itself settles that an object is
  // clipped to.
  ASSERT_TRUE(r) << r.error().text();
  const doc::Viewport& v = vp((*r)["viewport"]);
  EXPECT_EQ(v.clip, std::optional<doc::Handle>(circle));
  // The viewport takes the bounds of its boundary, here the circle's diameter of 4.
  EXPECT_NEAR(v.width, 4, 1e-6);
  // A boundary may serve one viewport, so the circle can't be used again.
  EXPECT_EQ(error("mview.object", Json{{"object", hex(circle)}}),
            "invalid parameters for `mview`: the object already clips a viewport");
  const doc::Handle line = on_sheet(doc::Line{{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(error("mview.object", Json{{"object", hex(line)}}),
            "invalid parameters for `mview`: the object must be a closed polyline, circle, ellipse or spline");
  EXPECT_EQ(error("mview.object", Json{{"object", (*r)["viewport"]}}),
            "invalid parameters for `mview`: a viewport can't be a clip boundary");
  auto p = call("mview.polygonal", Json{{"points", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}}});
  ASSERT_TRUE(p) << p.error().text();
  const doc::Entity* boundary = entity(handle_of((*p)["boundary"]));
  // The fifth point repeats the first and is dropped, which leaves four vertices.
  EXPECT_EQ(boundary->kind.get_if<doc::LwPolyline>()->vertices.size(), 4u);
  // Three distinct points on one line pass a count check but enclose nothing.
  EXPECT_EQ(error("mview.polygonal", Json{{"points", {{0, 0}, {5, 0}, {10, 0}}}}),
            "invalid parameters for `mview`: the polygon has no area");
}

TEST_F(Viewports, ClipKeepsTheScaleAndReplacesOrDeletesTheBoundary) {
  Json r = make(Json{{"p1", {0, 0}}, {"p2", {20, 10}}});
  const Json h = r["viewports"][0];
  {
    // Sets a known view: 100 model units over a height of 10 is a scale of 10 units per paper
    // unit.
    doc::Entity* e = edit().layouts[0].entities.edit(handle_of(h));
    e->kind.get_if<doc::Viewport>()->view_height = 100;
    e->kind.get_if<doc::Viewport>()->view_center = {50, 50};
  }
  const doc::Handle circle = on_sheet(doc::Circle{{10, 5, 0}, 2});
  auto c = call("vpclip", Json{{"handle", h}, {"object", hex(circle)}});
  ASSERT_TRUE(c) << c.error().text();
  const doc::Viewport& v = vp(h);
  EXPECT_NEAR(v.width, 4, 1e-6);
  // The circle is 4 high, and 4 * 10 = 40 keeps the scale. Its centre is also the viewport's
  // centre, so the view centre stays at 50.
  EXPECT_NEAR(v.view_height, 40, 1e-6);
  EXPECT_NEAR(v.view_center.x, 50, 1e-9);
  auto poly = call("vpclip", Json{{"handle", h}, {"points", {{8, 3}, {12, 3}, {12, 7}}}});
  ASSERT_TRUE(poly) << poly.error().text();
  EXPECT_EQ(entity(circle), nullptr);  // the old boundary went with the old clip
  const doc::Handle boundary = handle_of((*poly)["clip"]);
  // `delete` takes precedence: the single point, too few for a polygon, is not looked at. The
  // boundary entity is removed along with the clip.
  auto del = call("vpclip", Json{{"handle", h}, {"delete", true}, {"points", {{0, 0}}}});
  ASSERT_TRUE(del) << del.error().text();
  EXPECT_EQ(*del, (Json{{"clip", nullptr}, {"viewport", h}}));
  EXPECT_EQ(entity(boundary), nullptr);
  EXPECT_EQ(error("vpclip", Json{{"handle", h}, {"delete", true}}),
            "invalid parameters for `vpclip`: the viewport is not clipped");
  EXPECT_EQ(error("vpclip", Json{{"handle", h}}), "invalid parameters for `vpclip`: pass `object`, `points` or `delete`");
  // A refused polygon must not leave its boundary entity on the sheet.
  const std::size_t before = drawing().layouts[0].entities.count();
  EXPECT_EQ(error("vpclip", Json{{"handle", h}, {"points", {{0, 0}, {5, 0}, {10, 0}}}}),
            "invalid parameters for `vpclip`: the polygon has no area");
  EXPECT_EQ(drawing().layouts[0].entities.count(), before);
  // A closed 3D polyline clips by its plan outline, as the viewport is drawn.
  doc::Polyline3d outline;
  // The three heights differ, so the outline is not flat at zero; the clip goes by x and y alone.
  outline.points = {{8, 3, 0}, {12, 3, 1}, {12, 7, 2}};
  outline.closed = true;
  auto three_d = call("vpclip", Json{{"handle", h}, {"object", hex(on_sheet(outline))}});
  ASSERT_TRUE(three_d) << three_d.error().text();
}

TEST(ClipPolygonArgs, CleanUpAndLimits) {
  // Flattens a result to one string, either the message or each vertex with its bulge, so that
  // both outcomes fit one comparison.
  auto read = [](const Json& args) -> std::string {
    auto r = parse_clip_polygon("vpclip", args);
    if (!r) return std::get<CommandError::InvalidParams>(r.error().v).message;
    std::string out;
    for (const geom::PolyVertex& v : *r) out += fmt::format("({},{},{})", v.p.x, v.p.y, v.bulge);
    return out;
  };
  // The repeated start point is dropped while the bulge stays at the origin, and vertices without
  // a given bulge get 0.
  EXPECT_EQ(read(Json{{"points", {{0, 0}, {0, 0}, {10, 0}, {10, 5}}}, {"bulges", {0.5}}}), "(0,0,0.5)(10,0,0)(10,5,0)");
  EXPECT_EQ(read(Json{{"points", {{0, 0}, {10, 0}, {0, 0}}}}), "a polygonal viewport needs at least three distinct points");
  // The value is finite yet refused, so the check also limits its size.
  EXPECT_EQ(read(Json{{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"bulges", {1000000.5}}}), "`bulges` must be finite numbers");
  EXPECT_EQ(read(Json{{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"bulges", "0.5"}}), "`bulges` must be an array of numbers");
  // The points are passed as JSON text here, and text is not parsed into an array.
  EXPECT_EQ(read(Json{{"points", Json::array({Json::array({0, 0})}).dump()}}), "`points` must be [[x, y], …]");
  EXPECT_EQ(read(Json::object()), "`points` ([[x, y], …], at least three) is required");
  Json many = Json::array();
  for (int i = 0; i < 10001; ++i) many.push_back("bad");
  // The entries are not points either, so this message shows that the limit is checked before they
  // are read.
  EXPECT_EQ(read(Json{{"points", many}}), "at most 10000 points");
}

TEST_F(Viewports, ModelSpaceThroughAViewport) {
  Json a = make(Json{{"p1", {0, 0}}, {"p2", {10, 10}}})["viewports"][0];
  Json b = make(Json{{"p1", {5, 5}}, {"p2", {15, 15}}})["viewports"][0];
  doc().selection = {doc::Handle{1}};
  // An object chosen by cycling through a pick on the sheet is not what a pick at that
  // point answers once work goes through the viewport, nor once it is back on the sheet.
  s.pick_context = {doc::Handle{1}, geom::Vec2{7, 7}};
  auto r = call("mspace", Json{{"at", {7, 7}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["viewport"], b);  // the later of two overlapping viewports
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_FALSE(s.pick_context);
  // A single coordinate is not a point, so the call acts as if no point was given.
  EXPECT_EQ((*call("mspace", Json{{"at", {7}}}))["viewport"], b);  // the active one stays
  // An unreadable handle falls back to the point, and (1, 1) lies in the first viewport alone.
  EXPECT_EQ((*call("mspace", Json{{"handle", "zz"}, {"at", {1, 1}}}))["viewport"], a);
  EXPECT_EQ(error("mspace", Json{{"at", {50, 50}}}), "invalid parameters for `mspace`: no viewport at that point");
  // A readable handle that names no viewport is an error, with no fallback.
  EXPECT_EQ(error("mspace", Json{{"handle", "1"}}),
            "invalid parameters for `mspace`: `handle` is not a viewport in this layout");
  s.pick_context = {doc::Handle{1}, geom::Vec2{7, 7}};
  EXPECT_EQ(*call("pspace", Json()), (Json{{"space", "paper"}}));
  EXPECT_FALSE(s.pick_context);
  EXPECT_EQ((*call("mspace", Json::object()))["viewport"], a);  // first listed after pspace
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  EXPECT_EQ(error("pspace", Json()), "invalid parameters for `pspace`: ** Command not allowed in Model Tab **");
  EXPECT_EQ(error("mspace", Json()), "invalid parameters for `mspace`: ** Command not allowed in Model Tab **");
}

TEST(ClipPolygon, InsideTest) {
  // The vertex at (5, 5) cuts a V into the top edge, so at x = 5 the inside ends at y = 5.
  const ClipPolygon c = make_clip_polygon({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
  EXPECT_TRUE(clip_polygon_contains(c, {2, 2}));
  EXPECT_FALSE(clip_polygon_contains(c, {5, 8}));  // in the notch
  EXPECT_FALSE(clip_polygon_contains(c, {11, 5}));
  // A coordinate that is not a number must count as outside.
  EXPECT_FALSE(clip_polygon_contains(c, {std::nan(""), 5}));
}

}  // namespace
}  // namespace quodra::engine
