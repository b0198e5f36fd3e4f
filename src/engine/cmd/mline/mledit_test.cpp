// Multiline edits: vertices, splits, crosses, tees, corners, cuts and welds, and the
// MLEDIT command that runs them.
#include <nlohmann/json.hpp>

#include "doc/entity/mline_geometry.h"
#include "engine/cmd/mline/mline_edits.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using doc::MLineCut;
using geom::Vec2;

// Checks multiline edits on small figures whose results can be worked out by hand. The
// `MLineEditPieces` tests call the geometry helpers directly; the `MLEdits` ones go through the
// `mledit` call, the catalog or, at the end, the typed command. A cut is written {element, start,
// end}, with distances measured along the segment from the vertex that holds it and elements
// numbered as in the offsets list. Results of the call are read back from the drawing by handle,
// since the local multiline is only what was stored at first.
doc::MLineStyle style_of(std::vector<double> offsets) {
  doc::MLineStyle s = doc::standard_mline_style();
  s.elements.clear();
  for (double o : offsets) s.elements.push_back({o, doc::Color::by_layer(), "ByLayer"});
  return s;
}

doc::MLine two(std::vector<Vec2> pts, bool closed = false, std::vector<double> offsets = {0.5, -0.5}) {
  return doc::new_mline(style_of(std::move(offsets)), pts, closed, doc::MLineJustification::Zero, 1);
}

std::vector<double> xs(const doc::MLine& ml) {
  std::vector<double> out;
  for (const auto& v : ml.vertices) out.push_back(v.p.x);
  return out;
}

struct MLEdits : testing::SessionFixture {
  // Dereferences without a check, so the handle must name a stored multiline; whether one was
  // removed is asked through entity().
  const doc::MLine& ml(doc::Handle h) { return *entity(h)->kind.get_if<doc::MLine>(); }
  HandlerResult edit(const Json& args) { return call("mledit", args); }
  void expect_refused(const Json& args, std::string_view text) {
    const doc::SharedDrawing before = doc().drawing;
    auto r = edit(args);
    // ASSERT, because reading error() of a call that succeeded would be undefined.
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
  Json pair(std::string_view tool, doc::Handle a, Vec2 p1, doc::Handle b, Vec2 p2) {
    return {{"tool", tool}, {"first", hex(a)}, {"p1", {p1.x, p1.y}}, {"second", hex(b)}, {"p2", {p2.x, p2.y}}};
  }
  Json one(std::string_view tool, doc::Handle h, Vec2 p1, Vec2 p2) {
    return {{"tool", tool}, {"handle", hex(h)}, {"p1", {p1.x, p1.y}}, {"p2", {p2.x, p2.y}}};
  }
};

TEST(MLineEditPieces, OuterElementsAndCutLimits) {
  // Of equal offsets the inner indices are taken: 1 is the last of the highest, 2 the first of the
  // lowest.
  EXPECT_EQ(outer_mline_elements({0.5, 0.5, -0.5, -0.5}), (std::pair<std::size_t, std::size_t>{1, 2}));
  EXPECT_EQ(outer_mline_elements({}), std::nullopt);
  EXPECT_EQ(outer_element_list({0.0}), std::vector<std::size_t>{0});
  std::vector<doc::MLineVertex> v(1);
  // Only this cut is kept, with its ends put in order. The next three have no length, a NaN start
  // and a vertex that does not exist.
  add_mline_cut(v, 0, 0, 3, 1);
  add_mline_cut(v, 0, 0, 2, 2);
  add_mline_cut(v, 0, 0, NAN, 2);
  add_mline_cut(v, 5, 0, 1, 2);
  EXPECT_EQ(v[0].cuts, (std::vector<MLineCut>{{0, 1, 3}}));
  v[0].cuts.resize(kMaxMLineCuts);
  add_mline_cut(v, 0, 0, 1, 2);
  EXPECT_EQ(v[0].cuts.size(), kMaxMLineCuts);
  EXPECT_EQ(mline_edit_tool(" oc "), MLineEditTool::OC);
  EXPECT_EQ(mline_edit_tool("xx"), std::nullopt);
}

TEST(MLineEditPieces, SplitOpenAndClosed) {
  doc::MLine sq = two({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  sq.vertices[1].cuts = {{0, 1, 2}};
  sq.vertices[2].cuts = {{0, 3, 4}};
  std::optional<doc::MLine> open = split_mline_at(sq, 1, 4, true);
  ASSERT_TRUE(open);
  // Opened at (10,4), the square starts and ends there and runs through its four corners in
  // between, which makes six vertices. Both ends are fresh breaks, so neither gets a cap.
  EXPECT_EQ(xs(*open), (std::vector<double>{10, 10, 0, 0, 10, 10}));
  EXPECT_EQ(open->vertices.front().p.y, 4);
  EXPECT_FALSE(open->closed);
  EXPECT_TRUE(open->no_start_caps && open->no_end_caps);
  EXPECT_EQ(open->vertices[1].cuts, sq.vertices[2].cuts);
  EXPECT_TRUE(open->vertices[4].cuts.empty());  // vertex 1: its segment now ends at the split

  doc::MLine path = two({{0, 0}, {10, 0}, {20, 0}});
  path.vertices[1].cuts = {{0, 1, 2}, {1, 6, 8}};
  // Segment 1 starts at x = 10, so distance 5 is x = 15, the point both parts share. Only the end
  // at the split loses its cap.
  std::optional<doc::MLine> before = split_mline_at(path, 1, 5, true), after = split_mline_at(path, 1, 5, false);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(xs(*before), (std::vector<double>{0, 10, 15}));
  // A break before the cut stays; the one past it goes with the other part.
  EXPECT_EQ(before->vertices[1].cuts, (std::vector<MLineCut>{{0, 1, 2}}));
  EXPECT_TRUE(before->no_end_caps && !before->no_start_caps);
  EXPECT_EQ(xs(*after), (std::vector<double>{15, 20}));
  EXPECT_TRUE(after->no_start_caps && !after->no_end_caps);
  EXPECT_FALSE(split_mline_at(path, 2, 1, false));  // nothing after the last vertex
  EXPECT_FALSE(split_mline_at(path, 7, 1, true));
}

TEST_F(MLEdits, AddAndDeleteVertices) {
  // Cuts beyond the new vertex move onto it; those starting before it stay.
  struct Case {
    double at;
    std::vector<MLineCut> first, added;
  };
  // The cut runs from 2 to 3. A vertex at 5, or at 2.5 inside the cut, leaves it whole on the old
  // vertex; one at 1 takes it over, measured from the new start as 1 to 2.
  for (const Case& c : {Case{5, {{0, 2, 3}}, {}}, Case{2.5, {{0, 2, 3}}, {}}, Case{1, {}, {{0, 1, 2}}}}) {
    doc::MLine m = two({{0, 0}, {10, 0}});
    m.vertices[0].cuts = {{0, 2, 3}};
    const doc::Handle h = add(m);
    ASSERT_TRUE(edit({{"tool", "av"}, {"handle", hex(h)}, {"point", {c.at, 0.3}}})) << c.at;
    ASSERT_EQ(ml(h).vertices.size(), 3u);
    EXPECT_EQ(ml(h).vertices[1].p.x, c.at);
    EXPECT_EQ(ml(h).vertices[0].cuts, c.first) << c.at;
    EXPECT_EQ(ml(h).vertices[1].cuts, c.added) << c.at;
  }
  const doc::Handle tri = add(two({{0, 0}, {10, 0}, {10, 10}}, true));
  ASSERT_TRUE(edit({{"tool", "AV"}, {"handle", hex(tri)}, {"point", {4, 6}}}));  // nearest the closing segment
  // The foot of (4,6) on the segment from (10,10) back to (0,0). A vertex on the closing segment
  // goes to the end of the list.
  EXPECT_EQ(ml(tri).vertices.back().p.xy(), (Vec2{5, 5}));
  expect_refused({{"tool", "av"}, {"handle", hex(tri)}, {"point", {10, 0}}}, "A vertex is already there.");

  doc::MLine m = two({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  for (auto& v : m.vertices) v.cuts = {{0, 1, 2}};
  const doc::Handle h = add(m);
  ASSERT_TRUE(edit({{"tool", "dv"}, {"handle", hex(h)}, {"point", {-1, 0}}}));
  EXPECT_EQ(xs(ml(h)), (std::vector<double>{10, 20, 30}));
  EXPECT_TRUE(ml(h).vertices[0].cuts.empty());
  EXPECT_FALSE(ml(h).vertices[1].cuts.empty());
  // Leaves the vertices at 10 and 30. An open multiline keeps at least two, so the next deletion
  // is refused.
  ASSERT_TRUE(edit({{"tool", "dv"}, {"handle", hex(h)}, {"point", {20, 1}}}));
  expect_refused({{"tool", "dv"}, {"handle", hex(h)}, {"point", {20, 1}}},
                 "The multiline has too few vertices to delete one.");
}

TEST_F(MLEdits, Crosses) {
  struct Case {
    std::string_view tool;
    std::vector<double> offsets;
    std::size_t first_cuts, second_cuts;
  };
  // The first case cuts both lines of the first multiline and none of the second. With three
  // elements, the second case cuts three and two, and the third two of each, so a line of both
  // runs through.
  for (const Case& c : {Case{"CC", {0.5, -0.5}, 2, 0}, Case{"oc", {1, 0, -1}, 3, 2}, Case{"MC", {1, 0, -1}, 2, 2}}) {
    const doc::Handle a = add(two({{0, 0}, {10, 0}}, false, c.offsets));
    const doc::Handle b = add(two({{5, -5}, {5, 5}}, false, c.offsets));
    ASSERT_TRUE(edit(pair(c.tool, a, {2, 0}, b, {5, 3})));
    EXPECT_EQ(ml(a).vertices[0].cuts.size(), c.first_cuts) << c.tool;
    EXPECT_EQ(ml(b).vertices[0].cuts.size(), c.second_cuts) << c.tool;
    if (c.tool == "CC")
      for (const MLineCut& cut : ml(a).vertices[0].cuts) {
        EXPECT_DOUBLE_EQ(cut.start, 4.5);
        EXPECT_DOUBLE_EQ(cut.end, 5.5);
      }
  }
}

TEST_F(MLEdits, Tees) {
  // A stem from below up through a bar along y = 5 (its outer lines at 4.5 and 5.5).
  const doc::Handle bar = add(two({{-10, 5}, {10, 5}}));
  const doc::Handle stem = add(two({{0, 0}, {0, 10}}));
  // The pick at (0,1) keeps the stem's part below the bar, shortened to the bar's near line at
  // 4.5. The bar itself stays whole with this tool.
  ASSERT_TRUE(edit(pair("CT", stem, {0, 1}, bar, {3, 5})));
  EXPECT_EQ(ml(stem).vertices.back().p.xy(), (Vec2{0, 4.5}));
  EXPECT_TRUE(ml(stem).no_end_caps);
  EXPECT_TRUE(ml(bar).vertices[0].cuts.empty());

  const doc::Handle stem2 = add(two({{0, 0}, {0, 10}}));
  const doc::Handle bar2 = add(two({{-10, 5}, {10, 5}}));
  ASSERT_TRUE(edit(pair("ot", stem2, {0, 9}, bar2, {3, 5})));  // picked beyond the bar
  // The upper part is kept this time, so it starts at the bar's upper line.
  EXPECT_EQ(ml(stem2).vertices.front().p.xy(), (Vec2{0, 5.5}));
  EXPECT_EQ(ml(stem2).vertices.back().p.xy(), (Vec2{0, 10}));
  // The bar's upper line opens between the stem's two lines: x = -0.5..0.5 from x = -10.
  EXPECT_EQ(ml(bar2).vertices[0].cuts, (std::vector<MLineCut>{{0, 9.5, 10.5}}));

  const doc::Handle flat = add(two({{0, 20}, {10, 20}}));
  expect_refused(pair("CT", flat, {1, 20}, bar, {3, 5}), "The multilines are parallel.");
  expect_refused(pair("CT", bar, {1, 5}, bar, {3, 5}), "Select two different multilines.");
}

// A merged tee of three-element multilines: the stem's middle element runs on to the
// bar's middle element, its outer ones stop at the bar's near outer element, which is
// opened between them.
TEST_F(MLEdits, MergedTee) {
  const doc::Handle bar = add(two({{-10, 5}, {10, 5}}, false, {1, 0, -1}));
  const doc::Handle stem = add(two({{0, 0}, {0, 10}}, false, {1, 0, -1}));
  ASSERT_TRUE(edit(pair("MT", stem, {0, 1}, bar, {3, 5})));
  const doc::MLine& s = ml(stem);
  EXPECT_EQ(xs(s), (std::vector<double>{0, 0}));
  // All the stem's elements share its end vertex, so it reaches the bar's middle at y = 5 and the
  // outer lines are held back by cuts.
  EXPECT_EQ(s.vertices.back().p.y, 5);
  // Outer lines 5 long; each loses its last stretch from 4 to 5.
  EXPECT_EQ(s.vertices[0].cuts, (std::vector<MLineCut>{{0, 4, 5}, {2, 4, 5}}));
  // The bar's lower line (y = 4) opens between x = -1 and 1, measured from x = -10.
  EXPECT_EQ(ml(bar).vertices[0].cuts, (std::vector<MLineCut>{{2, 9, 11}}));
}

TEST_F(MLEdits, CornerJoints) {
  // Picked on the parts to keep: one multiline, the corner once, the second removed.
  const doc::Handle a = add(two({{0, 0}, {12, 0}}));
  const doc::Handle b = add(two({{10, -2}, {10, 10}}));
  // The crossing is (10,0). The stretches beyond it, x over 10 and y under 0, are dropped, leaving
  // (0,0), (10,0) and (10,10).
  ASSERT_TRUE(edit(pair("CJ", a, {3, 0}, b, {10, 6})));
  EXPECT_EQ(entity(b), nullptr);
  ASSERT_EQ(ml(a).vertices.size(), 3u);
  EXPECT_EQ(ml(a).vertices[1].p.xy(), (Vec2{10, 0}));
  EXPECT_EQ(ml(a).vertices[2].p.xy(), (Vec2{10, 10}));
  EXPECT_FALSE(ml(a).no_start_caps || ml(a).no_end_caps);

  // Another scale: both shortened to the corner, kept apart.
  const doc::Handle c = add(two({{0, 20}, {12, 20}}));
  doc::MLine other = two({{10, 18}, {10, 30}});
  // A multiline has one scale for its whole length, so these two cannot become one.
  other.scale = 2;
  const doc::Handle d = add(other);
  ASSERT_TRUE(edit(pair("cj", c, {3, 20}, d, {10, 26})));
  EXPECT_EQ(xs(ml(c)), (std::vector<double>{0, 10}));
  EXPECT_EQ(ml(d).vertices.front().p.xy(), (Vec2{10, 20}));

  // Style copies that differ only in their descriptions still join.
  doc::MLine described = two({{0, 60}, {12, 60}});
  described.def.description = "copied from another drawing";
  const doc::Handle f = add(described);
  const doc::Handle g = add(two({{10, 58}, {10, 70}}));
  ASSERT_TRUE(edit(pair("CJ", f, {3, 60}, g, {10, 66})));
  EXPECT_EQ(entity(g), nullptr);
  EXPECT_EQ(ml(f).vertices.size(), 3u);

  const doc::Handle closed = add(two({{0, 40}, {10, 40}, {10, 50}}, true));
  const doc::Handle e = add(two({{5, 30}, {5, 45}}));
  expect_refused(pair("CJ", closed, {2, 40}, e, {5, 35}), "Corner joints need open multilines.");
}

TEST_F(MLEdits, CutsAndWelds) {
  const doc::Handle h = add(two({{0, 0}, {10, 0}}));
  // The side of the first point chooses the element: 0.4 is nearest the line at 0.5, and -0.4
  // below the one at -0.5.
  ASSERT_TRUE(edit(one("CS", h, {3, 0.4}, {6, 0.4})));
  EXPECT_EQ(ml(h).vertices[0].cuts, (std::vector<MLineCut>{{0, 3, 6}}));
  ASSERT_TRUE(edit(one("CS", h, {3, -0.4}, {15, -0.4})));  // past the end: up to the line's end
  EXPECT_EQ(ml(h).vertices[0].cuts.back(), (MLineCut{1, 3, 10}));
  const std::size_t n = ml(h).vertices[0].cuts.size();
  // (4,0) and (4,3) both fall at distance 4 on the segment, so the cut has no length; the call
  // still succeeds.
  ASSERT_TRUE(edit(one("CA", h, {4, 0}, {4, 3})));  // one position: nothing cut
  EXPECT_EQ(ml(h).vertices[0].cuts.size(), n);

  struct Weld {
    double from, to;
    std::vector<MLineCut> left;
  };
  // A weld takes its range out of the cut from 2 to 8: 4 to 5 leaves two pieces, 1 to 9 leaves
  // none, and 8.5 to 9 does not touch it.
  for (const Weld& w : {Weld{4, 5, {{0, 2, 4}, {0, 5, 8}}}, Weld{1, 9, {}}, Weld{8.5, 9, {{0, 2, 8}}}}) {
    doc::MLine m = two({{0, 0}, {10, 0}});
    m.vertices[0].cuts = {{0, 2, 8}, {7, 1, 2}};  // element 7 does not exist: dropped
    const doc::Handle k = add(m);
    ASSERT_TRUE(edit(one("WA", k, {w.from, 0}, {w.to, 0})));
    EXPECT_EQ(ml(k).vertices[0].cuts, w.left) << w.from << ".." << w.to;
  }
  doc::MLine broken = two({{0, 0}, {10, 0}});
  broken.vertices[1].p.x = NAN;
  broken.vertices[0].cuts = {{0, 2, 8}};
  // The multiline is stored while the arguments are evaluated, before the helper records the
  // drawing it compares with.
  expect_refused(one("WA", add(broken), {4, 0}, {5, 0}), "*Invalid selection*");
}

TEST_F(MLEdits, CallArgumentsAndLocks) {
  const std::string bad = "invalid parameters for `mledit`: ";
  expect_refused({{"tool", "zz"}}, bad + "`tool` must be one of CC OC MC CT OT MT CJ AV DV CS CA WA");
  // The missing point is reported before either object is looked up, so the handles 1 and 2 need
  // only be well formed.
  expect_refused({{"tool", "cj"}, {"first", 1}, {"p1", {0, 0}}, {"second", 2}}, bad + "`p2` ([x, y]) is required");
  expect_refused({{"tool", "av"}, {"point", {0, 0}}}, bad + "`handle` (multiline handle) is required");
  expect_refused({{"tool", "ca"}, {"handle", 1}, {"p1", {0, 0}}}, bad + "`p2` ([x, y]) is required");
  // this-> is needed because the new variable's name already hides the member function.
  const doc::Handle line = this->line(0, 0, 1, 1);
  expect_refused({{"tool", "av"}, {"handle", hex(line)}, {"point", {0, 0}}}, "Select a multiline.");
  const doc::Handle locked = add(two({{0, 0}, {10, 0}}), "L");
  lock_layer("L");
  expect_refused({{"tool", "av"}, {"handle", hex(locked)}, {"point", {5, 0}}}, "The object is on a locked layer.");
  auto r = edit({{"tool", "av"}, {"handle", hex(add(two({{0, 0}, {10, 0}})))}, {"point", {5, 0}}});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
}

TEST_F(MLEdits, CatalogEntries) {
  const Catalog& c = command_catalog();
  EXPECT_EQ(resolve_command_alias(c, "ml"), "mline");
  EXPECT_EQ(resolve_command_alias(c, "-MLEDIT"), "mledit");
  const CommandSpec* style = find_command(c, "mlstyle");
  ASSERT_TRUE(style);
  // Without a factory there is no interactive form to start, only the structured call.
  EXPECT_EQ(style->factory, nullptr);
  EXPECT_NE(style->handler, nullptr);
  type("ml");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->command->name(), "MLINE");
}

TEST_F(MLEdits, TypedCommand) {
  const doc::Handle a = add(two({{0, 0}, {10, 0}}));
  const doc::Handle b = add(two({{5, -5}, {5, 5}}));
  type("MLEDIT");
  // Gives an empty prompt once the command has ended, so a failed check does not go through a null
  // command.
  auto prompt = [&] { return s.running ? s.running->command->prompt(s) : Prompt{}; };
  EXPECT_EQ(prompt_line_text(prompt()).rfind("Enter mline editing option or [CC/OC/MC/CT/OT/MT/CJ/AV/DV/CS/CA/WA]", 0), 0u);
  type("xx");
  EXPECT_EQ(last_echo(), "Enter one of CC OC MC CT OT MT CJ AV DV CS CA WA.");
  input(CommandInput::text(" cc "));
  EXPECT_EQ(prompt().text, "Select first mline");
  click(50, 50);
  EXPECT_EQ(last_echo(), "Select a multiline.");
  click(2, 0.5);
  EXPECT_EQ(prompt().text, "Select second mline");
  // This is the other line of the same multiline. The refused edit keeps the first pick, so Undo
  // is needed to drop it.
  click(2, -0.5);
  EXPECT_EQ(last_echo(), "Select two different multilines.");
  input(CommandInput::keyword("Undo"));
  EXPECT_EQ(prompt().text, "Select first mline");
  const std::size_t steps = undo_steps();
  click(2, 0.5);
  click(5.5, 3);
  EXPECT_EQ(ml(a).vertices[0].cuts.size(), 2u);
  EXPECT_EQ(prompt().text, "Select first mline");
  enter();
  EXPECT_FALSE(s.running);
  // The two clicks and the Enter together add a single undo step.
  EXPECT_EQ(undo_steps(), steps + 1);

  type("MLEDIT");
  type("CS");
  click(1, 0.5);
  EXPECT_EQ(prompt().text, "Select second point");
  EXPECT_EQ(prompt().base_point, (Vec2{1, 0.5}));
  click(1.8, 0.5);
  EXPECT_EQ(ml(a).vertices[0].cuts.back(), (MLineCut{0, 1, 1.8}));
  input(CommandInput::cancel());
  type("MLEDIT");
  type("AV");
  click(5.5, 2);  // each pick adds a vertex at once
  click(4.5, -2);
  // Two vertices to start with and one from each click, at (5,2) and (5,-2).
  EXPECT_EQ(ml(b).vertices.size(), 4u);
  EXPECT_EQ(prompt().text, "Select mline");
  input(CommandInput::cancel());
  type("MLEDIT");
  enter();  // Enter before a tool cancels
  EXPECT_FALSE(s.running);
}

}  // namespace
}  // namespace quodra::engine
