// TRIM and EXTEND on a drawing: the structured calls, the typed command and one undo
// step each.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "doc/entity/table_layout.h"
#include "engine/session/operations.h"
#include "engine/cmd/trim/trim_calls.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;

struct TrimFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& slot() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *slot().drawing; }
  Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(slot().drawing);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    c.color = doc::Color::index(3);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  Handle line(double ax, double ay, double bx, double by, std::string layer = "0") {
    return add(doc::Line{{ax, ay, 0}, {bx, by, 0}}, std::move(layer));
  }
  const doc::Entity* entity(Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), h);
    return e ? e->get() : nullptr;
  }
  doc::Line line_of(Handle h) { return *entity(h)->kind.get_if<doc::Line>(); }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  static std::string hex(Handle h) { return doc::handle_hex(h); }
  std::vector<Handle> draw_order() {
    std::vector<Handle> out;
    drawing().model.for_each([&](const doc::Entity& e) { out.push_back(e.handle); });
    return out;
  }
  void type(std::string_view line) { submit_typed_line(s, line); }
  void pick(double x, double y) { submit_input(s, CommandInput::point(x, y)); }
};

TEST_F(TrimFixture, MiddleOutOfALineMakesANewPieceRightBehindIt) {
  const Handle target = line(0, 0, 10, 0);
  line(3, -5, 3, 5);
  line(6, -5, 6, 5);
  const Handle after = line(20, 20, 30, 30);
  doc::Drawing& d = doc::drawing_make_mut(slot().drawing);
  d.groups.push_back({"G", "", {target}, true});
  d.groups.push_back({"H", "", {after}, true});
  const std::size_t undo_before = slot().undo.steps.size();

  auto r = call("trim", {{"handle", hex(target)}, {"pick", {5, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_EQ((*r)["handles"][0], hex(target));
  const Handle piece = *doc::parse_hex_handle((*r)["handles"][1].get<std::string>());
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 3);
  EXPECT_DOUBLE_EQ(line_of(piece).a.x, 6);
  EXPECT_EQ(entity(piece)->common.color, doc::Color::index(3));
  const auto order = draw_order();
  const auto at = std::ranges::find(order, target) - order.begin();
  EXPECT_EQ(order[at + 1], piece);
  EXPECT_EQ(drawing().groups[0].members, (std::vector<Handle>{target, piece}));
  EXPECT_EQ(drawing().groups[1].members, (std::vector<Handle>{after}));
  EXPECT_EQ(slot().undo.steps.size(), undo_before + 1);
}

TEST_F(TrimFixture, RefusalsLeaveTheDrawingAsItWas) {
  const Handle locked = line(0, 0, 10, 0, "Walls");
  const Handle lonely = line(0, 20, 10, 20);
  line(5, -5, 5, 5);
  doc::Drawing& d = doc::drawing_make_mut(slot().drawing);
  for (doc::Layer& l : d.layers)
    if (l.name == "Walls") l.locked = true;
  const DrawingPtr before = slot().drawing;
  struct Case {
    std::string id;
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {"trim", {{"handle", hex(locked)}, {"pick", {2, 0}}}, "The object is on a locked layer."},
      {"extend", {{"handle", hex(locked)}, {"pick", {2, 0}}}, "The object is on a locked layer."},
      {"trim", {{"handle", hex(lonely)}, {"pick", {2, 20}}}, "Object does not intersect a cutting edge."},
      {"extend", {{"handle", hex(lonely)}, {"pick", {9, 20}}}, "Object does not intersect an edge."},
      {"trim", {{"handle", "FFFF"}, {"pick", {2, 0}}}, "no such object"},
      {"trim", {{"handle", hex(lonely)}}, "`pick` ([x, y]) is required"},
      {"trim", {{"handle", hex(lonely)}, {"pick", {2, 20}}, {"mode", "quick_mode"}}, "`mode` must be \"quick\" or \"standard\""},
      {"extend", {{"handle", hex(lonely)}, {"pick", {9, 20}}, {"mode", true}}, "`mode` must be \"quick\" or \"standard\""},
      {"trim", {{"handle", hex(lonely)}, {"pick", {2, 20}}, {"edgeMode", 1}}, "`edgeMode` must be \"extend\" or \"none\""},
      {"trim", {{"fence", {{0, 0}}}}, "`fence` needs two or more points [[x,y], ...]"},
      {"trim", {{"crossing", {{0, 0}}}}, "`crossing` needs two corners [[x,y], [x,y]]"},
      {"trim", {{"fence", {{100, 100}, {200, 100}}}}, "No objects found."},
  };
  for (const Case& c : cases) {
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_NE(r.error().text().find(c.message), std::string::npos) << r.error().text();
    EXPECT_EQ(slot().drawing, before) << c.args.dump();
  }
}

TEST_F(TrimFixture, ModesAndEdgeLists) {
  const Handle lonely = line(0, 20, 10, 20);
  auto quick = call("trim", {{"handle", hex(lonely)}, {"pick", {2, 20}}, {"mode", " Quick "}});
  ASSERT_TRUE(quick) << quick.error().text();
  EXPECT_EQ((*quick)["handles"], Json::array());
  EXPECT_EQ(entity(lonely), nullptr);

  // Only the listed edges cut; implied extension lets a short edge cut too.
  const Handle target = line(0, 0, 10, 0);
  const Handle near = line(3, -1, 3, 1);
  const Handle shorty = line(7, 1, 7, 2);
  auto listed = call("trim", {{"handle", hex(target)}, {"pick", {9, 0}}, {"edges", {hex(near), "zz", 5}}});
  ASSERT_TRUE(listed) << listed.error().text();
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 3);
  const Handle other = line(0, -10, 10, -10);
  auto implied = call("trim", {{"handle", hex(other)}, {"pick", {9, -10}}, {"edges", {hex(shorty)}}, {"edgeMode", "Extend"}});
  ASSERT_TRUE(implied) << implied.error().text();
  EXPECT_DOUBLE_EQ(line_of(other).b.x, 7);
}

TEST_F(TrimFixture, BlockReferencesCutThroughEveryCellOfTheirArray) {
  // A block holding one short vertical line at x = 1, inserted at x = 2 twice as large,
  // in two columns 4 apart: the edges stand at x = 4 and x = 8.
  doc::BlockDefinition block;
  block.name = "POST";
  doc::store_upsert_entity(block.entities, doc::Entity{doc::Handle{0x9000}, doc::default_common(),
                                                        doc::Line{{1, -1, 0}, {1, 1, 0}}});
  doc::drawing_make_mut(slot().drawing).blocks["POST"] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  doc::Insert ins;
  ins.block = "POST";
  ins.insert = {2, 0, 0};
  ins.scale = {2, 2, 1};
  ins.cols = 2;
  ins.col_spacing = 4;
  add(ins);
  const Handle target = line(0, 0, 10, 0);
  auto r = call("trim", {{"handle", hex(target)}, {"pick", {6, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 4);
  EXPECT_DOUBLE_EQ(line_of(*doc::parse_hex_handle((*r)["handles"][1].get<std::string>())).a.x, 8);

  // A 100 x 1000 array, turned a quarter: the cells that meet a line far into it are
  // found, not only the first ones the budget reaches. Cell (row i, column j) moves the
  // post by (-2i, 2j); turned, the post runs along x, from x = -1 to 1 at y = 1.
  ins.insert = {0, 0, 0};
  ins.scale = {1, 1, 1};
  ins.rotation = std::numbers::pi / 2;
  ins.cols = 1000;
  ins.rows = 100;
  ins.col_spacing = ins.row_spacing = 2;
  add(ins);
  const Handle far = line(-180.5, 1704.5, -180.5, 1706.5);  // meets the post of cell (90, 852) at y = 1705
  auto cut = call("trim", {{"handle", hex(far)}, {"pick", {-180.5, 1704.7}}});
  ASSERT_TRUE(cut) << cut.error().text();
  EXPECT_DOUBLE_EQ(line_of(far).a.y, 1705);
}

TEST_F(TrimFixture, TextsAttributesSolidsAndTablesCutAlongTheirOutlines) {
  // Texts of height 2 with two letters: boxes 3.6 wide and 2 high, standing on y = -1.
  auto text = [](double x, std::string value, double z = 0) {
    doc::Text t;
    t.insert = {x, -1, z};
    t.height = 2;
    t.value = std::move(value);
    return t;
  };
  struct Case {
    const char* what;
    doc::EntityKind edge;
    int projmode;
    double pick;
    std::vector<std::pair<double, double>> kept;  // the x extents of the pieces left; none: refused
  };
  doc::Insert tagged;
  tagged.block = "TAG";
  tagged.attribs.push_back(doc::Attrib{.tag = "T", .text = text(12, "CD")});
  // A table of two columns 3 wide from x = 6, its rows running down from y = 1.
  doc::Table grid = doc::default_table_entity();
  grid.insert = {6, 1, 0};
  grid.col_widths = {3, 3};
  grid.row_heights = {2};
  grid.cells = {{{}, {}}};
  doc::Table huge = grid;
  huge.col_widths.assign(201, 3);
  huge.row_heights.assign(100, 2);
  huge.cells.assign(100, std::vector<doc::TableCell>(201));
  doc::Solid solid;
  solid.corners = {{{5, -1, 0}, {8, -1, 0}, {5, 1, 0}, {8, 1, 0}}};
  doc::MText note;
  note.insert = {5, 1, 0};
  note.height = 2;
  note.contents = "AB";
  doc::MLeader pointer;
  pointer.leaders = {{{30, 30, 0}, {31, 31, 0}}};
  pointer.text = note;
  const Case cases[] = {
      {"text, picked before it", text(5, "AB"), 1, 1, {{5, 20}}},
      {"text, picked inside it", text(5, "AB"), 1, 7, {{0, 5}, {8.6, 20}}},
      {"multiline text", note, 1, 1, {{5, 20}}},
      {"blank text", text(5, "  "), 1, 1, {}},
      {"filled solid, its closing side", solid, 1, 1, {{5, 20}}},
      {"attribute of a block reference", tagged, 1, 13, {{0, 12}, {15.6, 20}}},
      {"multileader's text", pointer, 1, 1, {{5, 20}}},
      {"table grid", grid, 1, 7, {{0, 6}, {9, 20}}},
      {"table of more cells than an edge may cost", huge, 1, 7, {}},
      {"text at another height, true 3D", text(5, "AB", 4), 0, 1, {}},
      {"text at another height, in plan", text(5, "AB", 4), 1, 1, {{5, 20}}},
  };
  for (const Case& c : cases) {
    SetUp();
    doc::drawing_make_mut(slot().drawing).blocks["TAG"] = std::make_shared<const doc::BlockDefinition>();
    s.settings.projmode = static_cast<std::uint8_t>(c.projmode);
    add(c.edge);
    const Handle target = line(0, 0, 20, 0);
    auto r = call("trim", {{"handle", hex(target)}, {"pick", {c.pick, 0}}});
    if (c.kept.empty()) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error().text(), "Object does not intersect a cutting edge.") << c.what;
      continue;
    }
    ASSERT_TRUE(r) << c.what << ": " << r.error().text();
    ASSERT_EQ((*r)["handles"].size(), c.kept.size()) << c.what;
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      const doc::Line l = line_of(*doc::parse_hex_handle((*r)["handles"][i].get<std::string>()));
      EXPECT_NEAR(l.a.x, c.kept[i].first, 1e-9) << c.what;
      EXPECT_NEAR(l.b.x, c.kept[i].second, 1e-9) << c.what;
    }
  }
}

TEST_F(TrimFixture, TrueThreeDimensionalTrimMeetsOnlyEdgesAtTheSameHeight) {
  s.settings.projmode = 0;
  const Handle flat = add(doc::Line{{0, 0, 5}, {10, 0, 5}});
  add(doc::Line{{3, -1, 0}, {3, 1, 0}});     // below it
  add(doc::Line{{6, -1, 5}, {6, 1, 5}});     // at its height
  add(doc::Line{{8, -1, 0}, {8, 1, 10}});    // a slope through its height at y = 0
  auto r = call("trim", {{"handle", hex(flat)}, {"pick", {4, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_DOUBLE_EQ(line_of(flat).b.x, 10);
  ASSERT_EQ((*r)["handles"].size(), 1u);
  EXPECT_DOUBLE_EQ(line_of(flat).a.x, 6);
  auto sloped = call("trim", {{"handle", hex(flat)}, {"pick", {9, 0}}});
  ASSERT_TRUE(sloped) << sloped.error().text();
  EXPECT_DOUBLE_EQ(line_of(flat).b.x, 8);
  s.settings.projmode = 1;  // in plan the edge below cuts as well
  const Handle plan = add(doc::Line{{0, 0, 5}, {10, 0, 5}});
  ASSERT_TRUE(call("trim", {{"handle", hex(plan)}, {"pick", {2, 0}}}));
  EXPECT_DOUBLE_EQ(line_of(plan).a.x, 3);
  SetUp();
  s.settings.projmode = 0;
  // A 3D polyline's sides each have their own height: the flat side below is passed
  // over, the one rising through the line's height cuts it.
  const Handle over = add(doc::Line{{0, 0, 5}, {10, 0, 5}});
  doc::Polyline3d rails;
  rails.points = {{2, -1, 0}, {2, 1, 0}, {7, -1, 0}, {7, 1, 10}};
  add(rails);
  auto railed = call("trim", {{"handle", hex(over)}, {"pick", {1, 0}}});
  ASSERT_TRUE(railed) << railed.error().text();
  EXPECT_DOUBLE_EQ(line_of(over).a.x, 7);
}

TEST_F(TrimFixture, ExtendKeepsTheObjectAndReturnsNull) {
  const Handle target = line(0, 0, 5, 0);
  line(10, -5, 10, 5);
  auto r = call("extend", {{"handle", hex(target)}, {"pick", {4, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_TRUE(r->is_null());
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 10);
  EXPECT_EQ(entity(target)->common.color, doc::Color::index(3));
}

// The record says what the dimension measures after the edit, as it does when one is made.
TEST_F(TrimFixture, TrimmedAndExtendedDimensionsMeasureTheirNewSpan) {
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {5, 3, 0};
  dim.measurement = 10;
  dim.text_mid = {5, 3.5, 0};
  const Handle target = add(dim);
  line(7, -5, 7, 10);
  auto measured = [&] { return *entity(target)->kind.get_if<doc::Dimension>(); };
  ASSERT_TRUE(call("trim", {{"handle", hex(target)}, {"pick", {9, 0}}}));
  EXPECT_DOUBLE_EQ(measured().measurement, 7);
  EXPECT_NEAR(measured().text_mid.x, 3.5, 1e-9);
  line(12, -5, 12, 10);
  ASSERT_TRUE(call("extend", {{"handle", hex(target)}, {"pick", {6, 0}}}));
  EXPECT_DOUBLE_EQ(measured().p14.x, 12);
  EXPECT_DOUBLE_EQ(measured().measurement, 12);
  EXPECT_NEAR(measured().text_mid.x, 6, 1e-9);
}

TEST_F(TrimFixture, EndsGrowToBoundariesFarOutsideTheirBox) {
  const Handle poly3d = add(doc::Polyline3d{{{0, 0, 0}, {1, 0, 1}}, false});
  const Handle spline = add(geom::Spline{1, {0, 0, 1, 1}, {{0, 5}, {1, 5}}, {}, {}, false, {}});
  line(50, -10, 50, 10);
  ASSERT_TRUE(call("extend", {{"handle", hex(poly3d)}, {"pick", {0.9, 0}}}));
  EXPECT_DOUBLE_EQ(entity(poly3d)->kind.get_if<doc::Polyline3d>()->points.back().z, 50);
  auto r = call("extend", {{"handle", hex(spline)}, {"pick", {0.9, 5}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_NEAR(entity(spline)->kind.get_if<geom::Spline>()->control.back().x, 50, 1e-9);
}

TEST_F(TrimFixture, StraightEndsGrowAlongAnUnboundedRay) {
  // A boundary that stops within its end tolerance of the path (parameter 1 + 1e-10) is
  // met, one that stops 1e-7 short is not, and one far beyond any probe length is met.
  const struct {
    doc::Line boundary;
    std::optional<double> reached;
  } cases[] = {
      {{{10, 1, 0}, {10, 1e-10, 0}}, 10},
      {{{10, 1, 0}, {10, 1e-7, 0}}, std::nullopt},
      {{{1e9, -1, 0}, {1e9, 1, 0}}, 1e9},
  };
  for (const auto& c : cases) {
    s = new_session();
    SetUp();
    const Handle target = line(0, 0, 5, 0);
    const Handle boundary = add(c.boundary);
    auto r = call("extend", {{"handle", hex(target)}, {"pick", {4, 0}}});
    ASSERT_EQ(r.has_value(), c.reached.has_value()) << c.boundary.a.x << "," << c.boundary.b.y;
    if (c.reached) {
      EXPECT_NEAR(line_of(target).b.x, *c.reached, 1e-12 * *c.reached);
    }
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{5, 0}}};
    const Handle poly = add(pl);
    auto p = call("extend", {{"handle", hex(poly)}, {"pick", {4, 0}}, {"edges", {hex(boundary)}}});
    ASSERT_EQ(p.has_value(), c.reached.has_value());
    if (c.reached) {
      EXPECT_NEAR(entity(poly)->kind.get_if<doc::LwPolyline>()->vertices[1].p.x, *c.reached,
                  1e-12 * *c.reached);
    }
  }
}

TEST_F(TrimFixture, FenceAndCrossingBatches) {
  const Handle a = line(0, 0, 10, 0);
  const Handle b = line(0, 2, 10, 2);
  line(5, -5, 5, 5);
  auto fence = call("trim", {{"fence", {{8, -1}, {8, 3}}}});
  ASSERT_TRUE(fence) << fence.error().text();
  EXPECT_EQ((*fence)["trimmed"], 2);
  EXPECT_DOUBLE_EQ(line_of(a).b.x, 5);
  EXPECT_DOUBLE_EQ(line_of(b).b.x, 5);

  const Handle c = line(0, -20, 4, -20);
  line(9, -25, 9, -15);
  auto crossing = call("extend", {{"crossing", {{3, -21}, {4.5, -19}}}});
  ASSERT_TRUE(crossing) << crossing.error().text();
  EXPECT_GE((*crossing)["extended"].get<int>(), 1);
  EXPECT_DOUBLE_EQ(line_of(c).b.x, 9);

  // A window turned with the view is a quadrilateral: this one, a diamond from (27, 10)
  // to (29, 10), holds part of the line but not the edge at x = 25.
  const Handle d = line(20, 10, 30, 10);
  line(25, 5, 25, 15);
  auto turned = trim_extend_by_crossing(s, {27, 10}, {29, 10}, std::numbers::pi / 4, false, TrimEdges{}, false);
  ASSERT_TRUE(turned) << turned.error().text();
  EXPECT_EQ(turned->first, 1u);
  EXPECT_DOUBLE_EQ(line_of(d).b.x, 25);
}

TEST(LinesBetweenPoints, JoinsNeighboursFlat) {
  const auto lines = lines_between_points({{0, 0}, {3, 4}, {-1, 2}});
  ASSERT_EQ(lines.size(), 2u);
  const auto* second = lines[1].get_if<doc::Line>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->a, (geom::Vec3{3, 4, 0}));
  EXPECT_EQ(second->b, (geom::Vec3{-1, 2, 0}));
  EXPECT_TRUE(lines_between_points({{1, 1}}).empty());
}

// A fence through a path's vertex meets both edges there; only known points are left out.
TEST(FenceCrossings, VertexCountsForBothEdgesAndKnownPointsDrop) {
  const std::vector<std::vector<geom::Vec2>> corner{{{0, 0}, {10, 0}, {10, 10}}};
  const geom::Vec2 near_vertex{10, 0.0001};
  struct Case { geom::Vec2 s, e; std::vector<geom::Vec2> known; double tol; std::size_t count; };
  const Case cases[] = {
      {{5, -5}, {15, 5}, {}, 0.001, 2},
      {{5, -5}, {15, 5}, {near_vertex}, 0.001, 0},
      {{5, -5}, {15, 5}, {near_vertex}, 0.00001, 2},
      {{5, -5}, {15, 5}, {near_vertex}, -1, 2},
      {{5, -5}, {15, 5}, {near_vertex}, std::numeric_limits<double>::quiet_NaN(), 2},
      {{5, -5}, {15, 5}, {near_vertex}, std::numeric_limits<double>::infinity(), 2},
      {{2, 0}, {8, 0}, {}, 0.001, 0},  // along an edge: parallel, no point
      {{5, 5}, {15, 5}, {}, 0.001, 1},
  };
  for (const Case& c : cases) {
    const std::vector<geom::Vec2> got = fence_crossings(corner, c.s, c.e, c.known, c.tol);
    ASSERT_EQ(got.size(), c.count) << c.s.x << "," << c.s.y << " tol " << c.tol;
    for (geom::Vec2 p : got) EXPECT_NEAR(geom::length(p - (c.count == 2 ? geom::Vec2{10, 0} : geom::Vec2{10, 5})), 0, 1e-12);
  }
}

TEST_F(TrimFixture, TypedStandardTrimWithEdgesAndItsUndo) {
  s.settings.trimextendmode = false;
  const Handle target = line(0, 0, 10, 0);
  const Handle edge = line(5, -5, 5, 5);
  line(8, -5, 8, 5);  // not chosen as an edge
  type("trim");
  EXPECT_NE(prompt_line(s).find("Select objects or"), std::string::npos);
  submit_input(s, CommandInput::handles({edge}));
  submit_input(s, CommandInput::enter());
  EXPECT_NE(prompt_line(s).find("Select object to trim"), std::string::npos);
  pick(9, 0);
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 5);
  type("u");
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 10);
  type("u");
  EXPECT_EQ(s.history.back(), "Nothing to undo.");
  pick(9, 0);
  submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 5);
}

// A cutting edge that is itself trimmed keeps cutting through both its pieces, and a
// line that was never chosen does not start cutting.
TEST_F(TrimFixture, ATrimmedCuttingEdgeCutsThroughItsPieces) {
  s.settings.trimextendmode = false;
  const Handle left = line(20, -50, 20, 50), across = line(0, 0, 100, 0), right = line(60, -50, 60, 50);
  const Handle unchosen = line(0, 30, 100, 30);
  const Handle target = line(80, -50, 80, 50);
  type("trim");
  submit_input(s, CommandInput::handles({left, across, right}));
  submit_input(s, CommandInput::enter());
  pick(40, 0);
  ASSERT_DOUBLE_EQ(line_of(across).b.x, 20);
  const std::vector<Handle> edges = s.running->command->highlighted(s);
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[0], left);
  EXPECT_EQ(edges[1], right);
  EXPECT_EQ(edges[2], across);
  const Handle piece = edges[3];
  EXPECT_TRUE(piece != unchosen && piece != target);
  ASSERT_NE(entity(piece), nullptr);
  EXPECT_DOUBLE_EQ(line_of(piece).a.x, 60);
  EXPECT_DOUBLE_EQ(line_of(piece).b.x, 100);
  // The piece from 60 to 100 cuts the line at 80; the unchosen line at y 30 does not.
  pick(80, 40);
  EXPECT_DOUBLE_EQ(line_of(target).a.y, -50);
  EXPECT_DOUBLE_EQ(line_of(target).b.y, 0);
}

TEST_F(TrimFixture, TypedQuickExtendAndOptions) {
  s.settings.trimextendmode = true;
  const Handle target = line(0, 0, 5, 0);
  line(10, -5, 10, 5);
  type("extend");
  EXPECT_NE(prompt_line(s).find("Select object to extend"), std::string::npos);
  // A word that is no option is refused at the object prompt too, and the prompt stays.
  type("zz");
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  EXPECT_NE(prompt_line(s).find("Select object to extend"), std::string::npos);
  type("p");
  type("x");
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  submit_input(s, CommandInput::text(" VIEW "));
  EXPECT_EQ(s.settings.projmode, 2);
  pick(4.5, 0);
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 10);
  submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
}

TEST_F(TrimFixture, ShiftAtAPickRunsTheOtherOperation) {
  s.settings.trimextendmode = true;
  // A line from 0 to 5 between edges at 3 and 10: a plain TRIM pick at 4 cuts it back
  // to 3, a plain EXTEND pick grows it to 10; Shift swaps the two for that pick only.
  struct Case {
    const char* command;
    bool shift;
    double end;
  } cases[] = {{"trim", false, 3}, {"trim", true, 10}, {"extend", false, 10}, {"extend", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.shift ? " with Shift" : ""));
    const Handle target = line(0, 0, 5, 0);
    const Handle e1 = line(3, -5, 3, 5), e2 = line(10, -5, 10, 5);
    type(c.command);
    s.shift_held = c.shift;
    s.cursor_point = {4, 0};
    // The preview shows what the pick will do: an extension as the preview, a trim as
    // the hover preview.
    const bool extends = c.end == 10;
    EXPECT_EQ(s.running->command->preview(s, {4, 0}).empty(), !extends);
    EXPECT_EQ(s.running->command->hover_preview(s).empty(), extends);
    pick(4, 0);
    s.shift_held = false;
    submit_input(s, CommandInput::enter());
    ASSERT_NE(entity(target), nullptr);
    EXPECT_DOUBLE_EQ(line_of(target).b.x, c.end);
    for (Handle h : {target, e1, e2}) doc::remove_entity_by_handle(doc::drawing_make_mut(slot().drawing), h);
  }
}

TEST_F(TrimFixture, UncoveredOutlineIsWhatAnEditAddsOrRemoves) {
  const doc::Line before{{0, 0, 0}, {10, 0, 0}}, after{{0, 0, 0}, {12, 0, 0}};
  const auto added = uncovered_outline(drawing(), after, {before}, 0.01);
  ASSERT_EQ(added.size(), 1u);
  const auto& v = added[0].get_if<doc::LwPolyline>()->vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_DOUBLE_EQ(v[0].p.x, 10);
  EXPECT_DOUBLE_EQ(v[1].p.x, 12);
  EXPECT_TRUE(uncovered_outline(drawing(), after, {before}, 0).empty());
}

TEST_F(TrimFixture, HoverShowsWhatATrimWouldRemove) {
  s.settings.trimextendmode = true;
  const Handle target = line(0, 0, 10, 0);
  line(3, -5, 3, 5);
  line(6, -5, 6, 5);
  line(0, 20, 10, 20, "Fixed");
  doc::Drawing& d = doc::drawing_make_mut(slot().drawing);
  for (doc::Layer& l : d.layers)
    if (l.name == "Fixed") l.locked = true;
  store_layout_view(slot(), {5, 5}, 40);
  type("trim");
  ASSERT_TRUE(s.running);
  s.cursor_point = {4.5, 0};
  const auto removed = s.running->command->hover_preview(s);
  ASSERT_EQ(removed.size(), 1u);
  const auto& v = removed[0].get_if<doc::LwPolyline>()->vertices;
  EXPECT_NEAR(v.front().p.x, 3, 1e-9);
  EXPECT_NEAR(v.back().p.x, 6, 1e-9);
  EXPECT_DOUBLE_EQ(line_of(target).b.x, 10);  // nothing changed
  s.cursor_point = {4.5, 20};
  EXPECT_TRUE(s.running->command->hover_preview(s).empty());
}

// With no edge at all there is nothing to measure the pick against: no preview.
TEST_F(TrimFixture, HoverWithoutEdgesShowsNothing) {
  s.settings.trimextendmode = true;
  line(0, 0, 10, 0);
  store_layout_view(slot(), {5, 5}, 40);
  for (const char* word : {"trim", "extend"}) {
    type(word);
    ASSERT_TRUE(s.running) << word;
    s.cursor_point = {4.5, 0};
    EXPECT_TRUE(s.running->command->hover_preview(s).empty()) << word;
    EXPECT_TRUE(s.running->command->preview(s, {4.5, 0}).empty()) << word;
    cancel_command(s);
  }
}

// Hovering costs the edge pieces times the points of the hovered object, an ellipse or
// a spline counting at least 720: beyond four million nothing is previewed.
TEST_F(TrimFixture, HoverOverTooManyEdgesShowsNothing) {
  s.settings.trimextendmode = true;
  const Handle ellipse = add(doc::Ellipse{{0, 0, 0}, {100, 0, 0}, 0.5}, "0");
  for (int i = 0; i < 6000; ++i) line(-90 + i * 0.03, -60, -90 + i * 0.03, 60);
  store_layout_view(slot(), {0, 0}, 300);
  type("trim");
  ASSERT_TRUE(s.running);
  s.cursor_point = {100, 0};
  EXPECT_TRUE(s.running->command->hover_preview(s).empty());
  s.cursor_point = {0, 55};  // a line through the ellipse: cheap
  EXPECT_FALSE(s.running->command->hover_preview(s).empty());
  EXPECT_NE(entity(ellipse), nullptr);
}

}  // namespace
}  // namespace quodra::engine
