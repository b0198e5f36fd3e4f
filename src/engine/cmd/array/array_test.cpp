// Arrays by structured call and at the command line, and the edit of associative arrays.
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "doc/header_vars.h"
#include "engine/cmd/array/array_answers.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/cmd/array/array_test_support.h"
#include "engine/session/script_watch.h"
#include "render/explode.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// The tests run commands in two ways, as structured calls with JSON arguments and as typed lines
// or picks fed into a running command, and then read the drawing back. Results are read from the
// block references an associative array leaves in its anonymous block, or from the loose points
// plain copies leave in model space. Session, drawing and settings belong to the fixture, so steps
// within a test build on each other. A handle or drawing pointer taken earlier serves to show what
// a later step changed or left alone.
struct Arrays : testing::ArrayFixture {
  // The block references of an array's block, in item order.
  std::vector<doc::Insert> items(Handle array) {
    // EXPECT_TRUE does not stop the test, so a failed lookup is reported here and the list comes
    // back empty. Callers assert the size before they index into it. Entities of the block are
    // dereferenced as references unchecked, so this is only for blocks that hold nothing else.
    auto a = array_by_handle(drawing(), array);
    EXPECT_TRUE(a) << a.error().text();
    std::vector<doc::Insert> out;
    if (a) a->block->entities.for_each([&](const doc::Entity& e) { out.push_back(*e.kind.get_if<doc::Insert>()); });
    return out;
  }
  // An associative array accounts for two of these names, one for its source block and one for the
  // block holding its items. A count that stays at 2 after an edit therefore shows that no former
  // block was left behind.
  std::size_t anonymous_blocks() {
    std::size_t n = 0;
    for (const auto& [name, _] : drawing().blocks) n += name.starts_with("*U");
    return n;
  }
  // Points come out in the order the model store walks them, which tests rely on when they compare
  // by index: the original first, then its copies in item order. Paper space and objects inside
  // blocks are not looked at.
  std::vector<geom::Vec2> points() {
    std::vector<geom::Vec2> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* p = e.kind.get_if<doc::Point>()) out.push_back({p->p.x, p->p.y});
    });
    return out;
  }
  // The result is dropped on purpose. A refused answer shows in the last echo, in the prompt, or
  // in whether the command is still running, and the tests check those instead.
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
};

void expect_near(geom::Vec2 got, geom::Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

// The centre is that of the box around the given objects, whichever space they are in, and (0, 0)
// when there are none. Model and paper lines together span x 0 to 12 and y 0 to 8, which gives (6,
// 4).
TEST(HandlesExtentsCenter, UnitesModelAndPaperObjectsWithoutOverflow) {
  doc::Drawing d = doc::new_drawing();
  doc::DrawingLayout sheet;
  sheet.name = "Sheet";
  d.layouts.push_back(std::move(sheet));
  const Handle model = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {4, 2, 0}});
  const Handle paper = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::default_common(), doc::Line{{10, 8, 0}, {12, 8, 0}});
  // The width, 3.2e308, is beyond the largest double, about 1.8e308, so max - min would be
  // infinite. Halving each end first gives -0.75e308 + 0.85e308 = 0.1e308.
  const Handle wide = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{-1.5e308, 0, 0}, {1.7e308, 0, 0}});
  // Here it is the sum of the ends, 2.5e308, that would overflow, while the difference is fine:
  // 1e308 + 0.5e308 / 2 = 1.25e308. Neither formula is enough for both this line and the one
  // before.
  const Handle far = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{1e308, 0, 0}, {1.5e308, 0, 0}});
  struct Case {
    const char* what;
    std::vector<Handle> handles;
    geom::Vec2 centre;
  };
  const Case cases[] = {
      {"none", {}, {0, 0}},
      {"unknown handle skipped", {Handle{0x999}, model}, {2, 1}},
      {"model and paper space together", {model, paper}, {6, 4}},
      {"opposite signs halve each end", {wide}, {0.1e308, 0}},
      {"one sign adds half the size", {far}, {1.25e308, 0}},
  };
  for (const Case& c : cases) {
    const geom::Vec2 got = handles_extents_center(d, c.handles);
    // The tolerance grows with the expected value, because neighbouring doubles near 1e308 are
    // about 1e292 apart and a fixed 1e-12 would demand an exact match. The floor of 1 keeps it
    // absolute for small centres.
    EXPECT_NEAR(got.x, c.centre.x, 1e-12 * std::fmax(1, std::fabs(c.centre.x))) << c.what;
    EXPECT_NEAR(got.y, c.centre.y, 1e-12) << c.what;
  }
}

TEST_F(Arrays, AssociativeRectangularArrayReplacesItsObjects) {
  doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
  doc::ensure_layer(d, "Current");
  // The array reference is expected on the current layer, not on a layer taken from its objects,
  // so CLAYER is set to a name that neither point uses explicitly.
  doc::set_header_var(d.header, "CLAYER", doc::HeaderValue{std::string("Current")});
  Handle p = point(1, 1);
  Handle kept = point(5, 5, "Locked");
  lock_layer("Locked");
  // Read after both points exist and right before the call, so that it marks the first handle the
  // array can take. One source copy, 2 x 3 x 2 = 12 item references and the array reference use
  // fourteen handles, which puts the array itself at seed + 13.
  const std::uint64_t seed = drawing().handle_seed;
  auto r = call("arrayrect", {{"handles", {hex(p), hex(kept)}},
                              {"rows", 2},
                              {"cols", 3},
                              {"levels", 2},
                              {"colSpacing", 2},
                              {"rowSpacing", 5},
                              {"base", {1, 1}}});
  // The 22 created objects are 12 items less the original, 11, times the two handles given. The
  // locked object counts here although it is neither copied into the source nor removed.
  ASSERT_TRUE(r) << r.error().text();
  // Copies per object times the objects given, the locked one included.
  EXPECT_EQ(*r, (Json{{"handle", hex(Handle{seed + 13})}, {"created", 22}, {"associative", true}}));
  const Handle array = handle_of((*r)["handle"]);
  EXPECT_EQ(entity(p), nullptr);
  ASSERT_NE(entity(kept), nullptr);
  EXPECT_EQ(entity(array)->common.layer, "Current");
  const auto& ref = *entity(array)->kind.get_if<doc::Insert>();
  EXPECT_EQ(ref.insert, (doc::Vec3{1, 1, 0}));
  // Items run through columns first, then rows, then levels. Index 4 is column 1 of row 1, at (1 x
  // 2, 1 x 5). Index 11 is column 2 of row 1 on level 1. Offsets are relative to the array's
  // insertion point, so item 0 is at zero although the array stands at (1, 1).
  std::vector<doc::Insert> it = items(array);
  ASSERT_EQ(it.size(), 12u);
  EXPECT_EQ(it[0].block, "*U1");
  EXPECT_EQ(ref.block, "*U2");
  EXPECT_EQ(it[0].insert, (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(it[4].insert, (doc::Vec3{2, 5, 0}));
  EXPECT_EQ(it[11].insert, (doc::Vec3{4, 5, 5}));  // level spacing defaults to the row spacing
  // The source copy stands at the block's origin.
  doc::SharedBlock source = doc::block_by_name(drawing(), "*U1");
  source->entities.for_each([](const doc::Entity& e) {
    EXPECT_EQ(e.kind.get_if<doc::Point>()->p, (doc::Vec3{0, 0, 0}));
  });
  // A second array takes the next two names.
  Handle q = point(0, 0);
  ASSERT_TRUE(call("arrayrect", {{"handles", {hex(q)}}}));
  EXPECT_TRUE(drawing().blocks.contains("*U3") && drawing().blocks.contains("*U4"));

  // A sheet's objects arrayed while model space is current: the array stays on the sheet.
  const doc::Space paper = doc::Space::paper(drawing().layouts.front().name);
  Handle on_sheet = *doc::add_entity(doc::drawing_make_mut(doc().drawing), paper, doc::default_common(),
                                     doc::Point{{3, 3, 0}});
  auto sheet = call("arrayrect", {{"handles", {hex(on_sheet)}}});
  ASSERT_TRUE(sheet) << sheet.error().text();
  EXPECT_EQ(doc::space_of_entity(drawing(), handle_of((*sheet)["handle"])), paper);
}

// Without associativity the original stays as item 0 and only copies are added: 2 x 2 items give 3
// created and 4 objects in the model. The two levels are not an error; they are dropped with a
// message in the history.
TEST_F(Arrays, PlainCopiesOnOneLevel) {
  Handle p = point(0, 0);
  auto r = call("arrayrect",
                {{"handles", {hex(p)}}, {"rows", 2}, {"cols", 2}, {"levels", 2}, {"associative", false}, {"base", {0, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"created", 3}}));
  EXPECT_NE(std::find(s.history.begin(), s.history.end(),
                      "Levels need an associative array; the copies are made on one level."),
            s.history.end());
  EXPECT_EQ(model_count(), 4u);
}

TEST_F(Arrays, ArrayAssociativityComesFromTheDrawing) {
  struct Case {
    std::optional<doc::HeaderValue> value;
    bool associative;
  };
  // Only a value that reads as zero, as a number or as text, turns associativity off. A missing
  // variable, another number or text that is no number leaves it on, so "no" still gives an
  // associative array.
  const Case cases[] = {{std::nullopt, true},
                        {doc::HeaderValue{std::int64_t(0)}, false},
                        {doc::HeaderValue{std::string("0")}, false},
                        {doc::HeaderValue{std::string("no")}, true},
                        {doc::HeaderValue{std::int64_t(2)}, true}};
  for (const Case& c : cases) {
    // Fetched again in each pass, because the call made in the pass before can put another drawing
    // in the document and a reference kept from then would no longer be the current one.
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    if (c.value) doc::set_header_var(d.header, "ARRAYASSOCIATIVITY", *c.value);
    else doc::remove_header_var(d.header, "ARRAYASSOCIATIVITY");
    Handle p = point(0, 0);
    auto r = call("arrayrect", {{"handles", {hex(p)}}, {"rows", 1}, {"cols", 2}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contains("associative"), c.associative);
  }
}

TEST_F(Arrays, PolarItemsTurnAboutTheCentre) {
  struct Case {
    double angle;
    int count;
    std::vector<geom::Vec2> at;  // where copies of the point at (10, 0) stand
  };
  // A full circle is divided by the item count, since an item at 360 degrees would fall on the
  // first: 360 / 4 = 90. A partial fill has items at both ends and is divided by one less: 180 /
  // (3 - 1) = 90, and -90 / (2 - 1) = -90, which is clockwise.
  const Case cases[] = {
      {180, 3, {{10, 0}, {0, 10}, {-10, 0}}},
      {360, 4, {{10, 0}, {0, 10}, {-10, 0}, {0, -10}}},
      {-90, 2, {{10, 0}, {0, -10}}},
  };
  for (const Case& c : cases) {
    // A new document per case keeps the points of the case before out of points(), which collects
    // whatever the model holds.
    new_drawing_document(s, false);
    Handle p = point(10, 0);
    auto r = call("arraypolar",
                  {{"handles", {hex(p)}}, {"center", {0, 0}}, {"count", c.count}, {"angle", c.angle}, {"associative", false}});
    ASSERT_TRUE(r) << r.error().text();
    std::vector<geom::Vec2> got = points();
    ASSERT_EQ(got.size(), c.at.size());
    for (std::size_t i = 0; i < got.size(); ++i) expect_near(got[i], c.at[i]);
  }
  // With the centre as base point every item of row 0 sits on the centre; row 1 lies
  // on a circle of the row spacing, its item 0 on +x.
  doc::ArrayParams p{.source = "S", .kind = doc::PolarArray{{0, 0}, 4, 360, true, 2, 3, 0}, .levels = 1};
  // Items run before rows, so with 4 items per row index 4 is item 0 of row 1 and index 5 is item
  // 1 of that row, turned by 90 degrees from (3, 0) to (0, 3).
  std::vector<ArrayItem> it = array_item_offsets(p);
  ASSERT_EQ(it.size(), 8u);
  expect_near(it[2].offset, {0, 0});
  expect_near(it[4].offset, {3, 0});
  expect_near(it[5].offset, {0, 3});
  EXPECT_NEAR(it[5].rotation, M_PI / 2, 1e-12);

  // A clockwise fill turns the items by negative steps, and their rotations are those
  // negative item angles, not folded into [0°, 360°).
  const struct {
    double fill;
    std::vector<double> degrees;
  } clockwise[] = {{-90, {0, -30, -60, -90}}, {-360, {0, -90, -180, -270}}};
  for (const auto& c : clockwise) {
    doc::ArrayParams cw{.source = "S", .kind = doc::PolarArray{{-1, 0}, 4, c.fill, true, 1, 1, 0}, .levels = 1};
    // The step follows the same division as a positive fill: -90 over 3 gaps is -30, and -360 over
    // 4 items is -90.
    std::vector<ArrayItem> turned = array_item_offsets(cw);
    ASSERT_EQ(turned.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(turned[i].rotation, c.degrees[i] * M_PI / 180, 1e-12) << c.fill << " " << i;
    // Zero times a negative step is -0.0 in floating point, and EXPECT_NEAR can't tell it from
    // +0.0. The sign is checked separately so that item 0 has a plain zero rotation.
    EXPECT_FALSE(std::signbit(turned[0].rotation));
    // Seen from the centre (-1, 0), the base point at the origin lies at (1, 0). Turned by -90
    // degrees it lies at (0, -1), which is (-1, -1) in the array's own coordinates.
    if (c.fill == -90) expect_near(turned[3].offset, {-1, -1});
  }
}

// The size check counts no objects as one and names the total and the limit.
TEST_F(Arrays, SizeCheckCountsNoObjectsAsOne) {
  s.settings.maxarray = 100;
  EXPECT_EQ(check_array_size(5, 0, s), 5u);
  // A total equal to the limit passes: 50 items of 2 objects make exactly 100.
  EXPECT_EQ(check_array_size(50, 2, s), 100u);
  const auto over = check_array_size(101, 1, s);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text(),
            "The array would create 101 objects; the limit is 100 (MAXARRAY). Use fewer items or select fewer objects.");
  // 2^40 times 2^40 is 2^80, which wraps to 0 in 64 bits. A plain multiplication would let this
  // array pass as empty.
  EXPECT_FALSE(check_array_size(std::uint64_t(1) << 40, std::uint64_t(1) << 40, s));  // the product overflows
}

TEST_F(Arrays, ArgumentsAreChecked) {
  Handle p = point(0, 0);
  s.settings.maxarray = 100000;
  struct Case {
    std::string id;
    Json args;
    std::string error;
  };
  const std::string rows = "invalid parameters for `arrayrect`: `rows` must be a whole number of at least 1";
  // A whole number is judged by its JSON type, so 3.0, "3" and true are refused just as 0 and 2.5
  // are. In the size case the same handle is listed five times and counts five times: 1000 x 1000
  // x 5 = 5000000.
  const Case cases[] = {
      {"arrayrect", {{"rows", 0}}, rows},
      {"arrayrect", {{"rows", -1}}, rows},
      {"arrayrect", {{"rows", 2.5}}, rows},
      {"arrayrect", {{"rows", 3.0}}, rows},
      {"arrayrect", {{"rows", "3"}}, rows},
      {"arrayrect", {{"rows", true}}, rows},
      {"arraypolar", {{"count", 3}}, "invalid parameters for `arraypolar`: `center` ([x, y]) is required"},
      {"arraypolar", {{"center", {0, 0}}, {"count", 0}},
       "invalid parameters for `arraypolar`: `count` must be a whole number of at least 1"},
      {"array", {{"type", "p"}}, "invalid parameters for `array`: `type` must be \"rectangular\", \"polar\" or \"path\""},
      {"arrayrect", {{"rows", 1000}, {"cols", 1000}, {"handles", {hex(p), hex(p), hex(p), hex(p), hex(p)}}},
       "The array would create 5000000 objects; the limit is 100000 (MAXARRAY). Use fewer items or select fewer "
       "objects."},
      {"arraypath", {{"path", true}}, "invalid parameters for `arraypath`: `path` (handle) is required"},
  };
  // Compared as a pointer, so a refused call must leave the very same drawing in place, not an
  // equal rebuilt one.
  const DrawingPtr before = doc().drawing;
  for (const Case& c : cases) {
    Json args = c.args;
    // A valid object is supplied unless the case brings its own, so that the error comes from the
    // argument under test and not from an empty selection.
    if (!args.contains("handles")) args["handles"] = {hex(p)};
    auto r = call(c.id, args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.error) << c.args.dump();
    EXPECT_EQ(doc().drawing, before);
  }
  // A JSON null counts as an argument not given, so `rows` takes its default here instead of
  // failing the whole number check.
  EXPECT_TRUE(call("arrayrect", {{"handles", {hex(p)}}, {"rows", nullptr}, {"cols", 1}}));
}

TEST_F(Arrays, HugeArraysAreRefusedBeforeAnythingIsBuilt) {
  Handle p = point(0, 0);
  // MAXARRAY is raised as far as it goes so that it can't be what refuses the call. The layout's
  // own item limit has to hold whatever the user sets.
  s.settings.maxarray = std::numeric_limits<std::uint64_t>::max();
  const DrawingPtr before = doc().drawing;
  // 10^9 items: past the layout limit of ten million items.
  auto r = call("arrayrect", {{"handles", {hex(p)}}, {"rows", 100000}, {"cols", 10000}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "The array parameters are not valid.");
  EXPECT_EQ(doc().drawing, before);
  s.settings.maxarray = 100000;
  // The product is 10^21, more than 64 bits can hold, so the message names the largest 64-bit
  // number as the total. With MAXARRAY back in force, its check answers before the layout limit
  // does.
  r = call("arrayrect", {{"handles", {hex(p)}}, {"rows", 10000000}, {"cols", 10000000}, {"levels", 10000000}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "The array would create 18446744073709551615 objects; the limit is 100000 (MAXARRAY). Use fewer items or "
            "select fewer objects.");
}

TEST_F(Arrays, ArrayCallPicksItsHandlerByType) {
  struct Case {
    Json type;
    bool polar;
  };
  const Case cases[] = {{"POLAR", true}, {"po", true}, {"Polar", true}, {nullptr, false}, {5, false}, {"rect", false}};
  for (const Case& c : cases) {
    Handle p = point(1, 0);
    // Arguments for both kinds are given at once, and those that don't belong to the chosen kind
    // do no harm. Two polar items or one row of two columns both leave a single copy beside the
    // original.
    Json args{{"handles", {hex(p)}}, {"center", {0, 0}}, {"count", 2}, {"rows", 1}, {"cols", 2}, {"associative", false}};
    // The null case leaves `type` out altogether. A missing type, a number and "rect" are accepted
    // as well as the polar spellings, which may be shortened and written in either case.
    if (!c.type.is_null()) args["type"] = c.type;
    auto r = call("array", args);
    ASSERT_TRUE(r) << c.type.dump();
    EXPECT_EQ((*r)["created"], 1);
  }
}

TEST_F(Arrays, NestingDepthIsBounded) {
  // Block k holds a reference to block k + 1; the last holds a point.
  auto chain = [&](int depth, bool cycle) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    // Depth and cycle are part of the name, so the chains built in one drawing do not replace each
    // other's blocks.
    const std::string prefix = "N" + std::to_string(depth) + (cycle ? "c" : "");
    for (int k = 1; k <= depth; ++k) {
      doc::BlockDefinition b = doc::new_block_definition(prefix + "_" + std::to_string(k));
      // The last block closes the ring only when a cycle is wanted. With depth 2 and a cycle,
      // block 1 refers to block 2 and block 2 back to block 1.
      doc::EntityKind inner = k < depth || cycle
                                  ? doc::EntityKind(doc::Insert{.block = prefix + "_" + std::to_string(k < depth ? k + 1 : 1)})
                                  : doc::EntityKind(doc::Point{});
      b.entities.upsert(doc::Entity{*doc::take_handle(d), doc::default_common(), inner});
      // Copied before the move below. In an assignment the right side is evaluated first, so a key
      // read from b.name would be read after b had been moved from.
      const std::string name = b.name;
      d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
    }
    return add(doc::Insert{.block = prefix + "_1"});
  };
  struct Case {
    int depth;
    bool cycle;
    bool accepted;
  };
  // The array adds two levels of its own, its reference to the item block and the items'
  // references to the source. A chain of 14 makes 16 and passes; 15 makes 17 and is refused. A
  // ring has no end and must be refused with the same message instead of being followed forever.
  for (const Case& c : {Case{14, false, true}, Case{15, false, false}, Case{2, true, false}}) {
    auto r = call("arrayrect", {{"handles", {hex(chain(c.depth, c.cycle))}}, {"rows", 1}, {"cols", 2}});
    EXPECT_EQ(bool(r), c.accepted) << c.depth;
    if (!r) {
      EXPECT_EQ(r.error().text(), "The objects nest block references too deeply to array (more than 16 levels).");
    }
  }
  // The depth counts the references on the way down, 14 for this chain, without the array's own
  // two. The name is given in lower case to show that blocks are found regardless of case.
  std::map<std::string, std::uint32_t> memo;
  EXPECT_EQ(array_nesting_depth(drawing(), {doc::Entity{{}, {}, doc::Insert{.block = "n14_1"}}}, memo, 0), 14u);
}

TEST_F(Arrays, BadObjectsAndBasePointsChangeNothing) {
  Handle p = point(0, 0, "L");
  lock_layer("L");
  // create_array is called directly, so these checks must hold without the argument checks of the
  // structured call in front of them.
  doc::ArrayParams params{.source = "*", .kind = doc::RectArray{2, 1, 1, 1, 0, 0}, .levels = 1};
  auto r = create_array(s, {p}, {0, 0}, params, true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "No objects to array (objects on locked layers are left out).");
  Handle q = point(0, 0);
  // Taken after the second point is added, since adding it changes the drawing too. The refused
  // base point must leave the drawing exactly at this state.
  const DrawingPtr with_q = doc().drawing;
  r = create_array(s, {q}, {std::nan(""), 0}, params, true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "The array base point is not a valid point.");
  EXPECT_EQ(doc().drawing, with_q);
}

TEST_F(Arrays, PathArrayPlacesCopiesAlongTheCurve) {
  struct Case {
    doc::EntityKind path;
    Json extra;
    std::vector<geom::Vec2> at;  // the copies of the point at the path's start
  };
  const doc::EntityKind straight = doc::Line{{0, 0, 0}, {10, 0, 0}};
  // The radius is chosen to give a circumference of 12, so that six items stand 2 units, or 60
  // degrees, apart.
  const doc::EntityKind circle = doc::Circle{{0, 0, 0}, 12 / (2 * M_PI)};
  const double r = 12 / (2 * M_PI);
  // Six items are the default. On the open line they include both ends, 10 / 5 = 2 apart; on the
  // closed circle the end is the start, so 12 / 6 = 2. A count of -3 or a spacing of 0 is treated
  // as not given, count 1 leaves just the original, and a spacing of 11 does not fit a path of
  // length 10.
  const Case cases[] = {
      {straight, Json::object(), {{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}},
      {straight, {{"count", 2}}, {{10, 0}}},
      {straight, {{"count", 1}}, {}},
      {straight, {{"count", -3}}, {{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}},
      {straight, {{"spacing", 0}, {"count", 3}}, {{5, 0}, {10, 0}}},
      {straight, {{"spacing", 11}}, {}},
      {circle, Json::object(), {{r * std::cos(M_PI / 3), r * std::sin(M_PI / 3)}, {r * std::cos(2 * M_PI / 3), r * std::sin(2 * M_PI / 3)}, {-r, 0}, {r * std::cos(4 * M_PI / 3), r * std::sin(4 * M_PI / 3)}, {r * std::cos(5 * M_PI / 3), r * std::sin(5 * M_PI / 3)}}},
  };
  for (const Case& c : cases) {
    new_drawing_document(s, false);
    Handle path = add(c.path);
    const doc::Entity* pe = entity(path);
    geom::Vec2 start = pe->kind.get_if<doc::Line>() ? geom::Vec2{0, 0} : geom::Vec2{r, 0};
    Handle p = point(start.x, start.y);
    Json args = c.extra;
    // The path is listed among the objects on purpose. It must be left out of the copying,
    // otherwise the result would hold a copied path beside each point.
    args["handles"] = {hex(p), hex(path)};
    args["path"] = hex(path);
    auto res = call("arraypath", args);
    ASSERT_TRUE(res) << res.error().text();
    ASSERT_EQ((*res)["handles"].size(), c.at.size()) << c.extra.dump();
    for (std::size_t i = 0; i < c.at.size(); ++i) {
      const auto* q = entity(handle_of((*res)["handles"][i]))->kind.get_if<doc::Point>();
      expect_near({q->p.x, q->p.y}, c.at[i]);
    }
  }
  // Along a quarter arc the copy at its end is turned a quarter turn, or only moved.
  for (bool align : {true, false}) {
    new_drawing_document(s, false);
    Handle arc = add(doc::Arc{{0, 0, 0}, 5, 0, M_PI / 2});
    Handle l = line(5, 0, 6, 0);
    // The arc runs from (5, 0) to (0, 5). Turned with it, the far end of the line goes from (6, 0)
    // to (0, 6); only moved by (-5, 5), it comes to (1, 5).
    auto res = call("arraypath", {{"handles", {hex(l)}}, {"path", hex(arc)}, {"count", 2}, {"align", align}});
    ASSERT_TRUE(res);
    const auto* copy = entity(handle_of((*res)["handles"][0]))->kind.get_if<doc::Line>();
    expect_near({copy->b.x, copy->b.y}, align ? geom::Vec2{0, 6} : geom::Vec2{1, 5});
  }
  // Along a spline the items stand at even arc lengths and turn with its tangent: the
  // first copy of two lies at the parabola's end, of three at its apex.
  geom::Spline arch;
  // A quadratic with one span starts in the direction of its first control leg, (5, 10), and ends
  // along its last, (5, -10). Halfway, by symmetry in arc length too, it passes (5, 5) with a
  // level tangent.
  arch.degree = 2, arch.control = {{0, 0}, {5, 10}, {10, 0}}, arch.knots = {0, 0, 0, 1, 1, 1};
  for (auto [count, at] : {std::pair{2, geom::Vec2{10, 0}}, {3, geom::Vec2{5, 5}}}) {
    new_drawing_document(s, false);
    Handle spline = add(arch);
    Handle tick = line(0, 0, 1, 2);  // along the start tangent
    auto res = call("arraypath", {{"handles", {hex(tick)}}, {"path", hex(spline)}, {"count", count}});
    ASSERT_TRUE(res) << res.error().text();
    const auto* last = entity(handle_of((*res)["handles"][0]))->kind.get_if<doc::Line>();
    expect_near({last->a.x, last->a.y}, at);
    const geom::Vec2 d = geom::Vec2{last->b.x, last->b.y} - geom::Vec2{last->a.x, last->a.y};
    const geom::Vec2 tangent = count == 2 ? geom::Vec2{1, -2} : geom::Vec2{1, 0};
    // The chain's chords follow the tangent to a few ten-thousandths of a radian.
    EXPECT_NEAR((d.x * tangent.y - d.y * tangent.x) / (geom::length(d) * geom::length(tangent)), 0, 1e-3) << count;
    // The cross product is also zero for a line turned the wrong way round, so the dot product
    // must be positive as well.
    EXPECT_GT(d.x * tangent.x + d.y * tangent.y, 0) << count;
  }
  Handle path = line(0, 0, 1, 0);
  // The path is the only object given. Once it is left out nothing remains to array, and the call
  // fails with the message for an empty selection.
  auto bad = call("arraypath", {{"handles", {hex(path)}}, {"path", hex(path)}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "Select objects to array.");
  Handle pt = point(0, 0);
  bad = call("arraypath", {{"handles", {hex(path)}}, {"path", hex(pt)}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "Select a line, arc, circle, polyline, ellipse or spline as the path.");
}

// EXPLODE of an array gives the source objects at every item, placed as the array
// reference stands; a replaced item stays a reference to its own block.
TEST_F(Arrays, ExplodeGivesTheObjectsOfEachItem) {
  Handle l = line(0, 0, 1, 0, "Walls");
  auto made = call("arrayrect", {{"handles", {hex(l)}}, {"rows", 1}, {"cols", 3}, {"colSpacing", 10}, {"base", {0, 0}}});
  ASSERT_TRUE(made) << made.error().text();
  const Handle h = handle_of((*made)["handle"]);
  Handle c = add(doc::Circle{{20, 5, 0}, 1});
  // The circle is replaced in relative to its base (20, 0), so item 2 shows it 5 units above the
  // item's own origin. The item is given by one number; the row and level left out are taken as 0.
  ASSERT_TRUE(call("arrayedit", {{"handle", (*made)["handle"]},
                                 {"replace", {{"handles", {hex(c)}}, {"base", {20, 0}}, {"items", Json::array({Json::array({2})})}}}}));
  const std::string replacement = items(h)[2].block;
  // The array is moved and turned after it was made, so that the explosion must apply the
  // reference's placement on top of the item offsets. A copy is changed and stored back under the
  // same handle.
  doc::Entity placed = *entity(h);
  placed.kind.get_if<doc::Insert>()->insert = {100, 50, 0};
  placed.kind.get_if<doc::Insert>()->rotation = std::numbers::pi / 2;
  edit().model.upsert(placed);
  doc::remove_entity_by_handle(edit(), c);

  // The copies keep the handles of the entities they copy; EXPLODE's pieces carry none
  // until they are stored.
  const std::optional<doc::ArrayParams> params = doc::associative_array_of(drawing(), *entity(h));
  ASSERT_TRUE(params);
  std::vector<Handle> copied;
  doc::block_by_name(drawing(), params->source)->entities.for_each([&](const doc::Entity& e) { copied.push_back(e.handle); });
  ASSERT_EQ(copied.size(), 1u);
  std::vector<Handle> kept;
  const auto copies = render::explode_associative_array(drawing(), *entity(h));
  ASSERT_TRUE(copies);
  for (const doc::Entity& e : *copies) kept.push_back(e.handle);
  Handle item_ref{0};
  doc::block_by_name(drawing(), placed.kind.get_if<doc::Insert>()->block)->entities.for_each([&](const doc::Entity& e) {
    if (e.kind.get_if<doc::Insert>()->block == replacement) item_ref = e.handle;
  });
  // Items 0 and 1 both yield the single source line, so its handle appears twice. Item 2 was
  // replaced and yields its reference, with the handle that reference has in the array's block.
  // Repeated handles like these could not be stored as they are.
  EXPECT_EQ(kept, (std::vector<Handle>{copied[0], copied[0], item_ref}));
  const auto pieces = render::explode_entity(drawing(), *entity(h));
  ASSERT_TRUE(pieces);
  for (const doc::Entity& e : *pieces) EXPECT_EQ(e.handle, Handle{0});

  // Handles from here on are new. The exploded objects must take theirs from this range and not
  // reuse those of the source or item entities, which still belong to blocks.
  const std::uint64_t seed = drawing().handle_seed;
  auto r = call("explode", {{"handles", {hex(h)}}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 3u);
  for (const Json& made_handle : (*r)["handles"]) EXPECT_GE(handle_of(made_handle).value, seed);
  std::set<std::uint64_t> in_use;
  std::size_t count = 0;
  const auto note = [&](const doc::Entity& e) {
    in_use.insert(e.handle.value);
    ++count;
  };
  drawing().model.for_each(note);
  for (const auto& [name, block] : drawing().blocks) block->entities.for_each(note);
  // A handle used twice, in the model or in a block, would enter the set once but be counted
  // twice, so equal sizes mean that no two entities share one.
  EXPECT_EQ(in_use.size(), count);
  std::vector<doc::Line> lines;
  std::vector<doc::Insert> refs;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (const auto* x = e.kind.get_if<doc::Line>()) {
      lines.push_back(*x);
      EXPECT_EQ(e.common.layer, "Walls");
    }
    if (const auto* x = e.kind.get_if<doc::Insert>()) refs.push_back(*x);
  });
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The quarter turn sends the row's x direction to y: an item at x = 10 comes to (100, 50 +
    // 10), and the line's other end, one unit further along, to (100, 61). The replaced item at x
    // = 20 lands at (100, 70) in the same way.
    expect_near({lines[i].a.x, lines[i].a.y}, {100, 50 + 10.0 * i});
    expect_near({lines[i].b.x, lines[i].b.y}, {100, 51 + 10.0 * i});
  }
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].block, replacement);
  expect_near({refs[0].insert.x, refs[0].insert.y}, {100, 70});
}

TEST(ArraySync, BlockContentsDecideWhetherTheParametersStillHold) {
  doc::ArrayParams p;
  p.source = "SRC";
  p.kind = doc::RectArray{2, 1, 1, 1, 0, 0};
  const auto ref = [](const char* block) {
    doc::Insert i;
    i.block = block;
    return doc::EntityKind(i);
  };
  struct Case {
    const char* name;
    std::vector<doc::EntityKind> entities;
    bool replace_second;
    bool in_sync;
    const char* source;
  };
  // The block, not the stored parameters, says what the source is called. Names match regardless
  // of case and the block's spelling is taken over. A different entity count, an entity that is no
  // reference, or items that disagree about the source mean the parameters no longer describe the
  // block.
  const Case cases[] = {
      {"source in another case", {ref("src"), ref("SRC")}, false, true, "src"},
      {"an item shows another block", {ref("SRC"), ref("OTHER")}, false, false, "SRC"},
      {"one entity too many", {ref("SRC"), ref("SRC"), ref("SRC")}, false, false, "SRC"},
      {"an item that is no reference", {ref("SRC"), doc::Line{}}, false, false, "SRC"},
      {"renamed source, replaced item re-read", {ref("NEW"), ref("R9")}, true, true, "NEW"},
  };
  for (const Case& c : cases) {
    doc::ArrayParams q = p;
    // The second item is marked as replaced by R1, so it may differ from the first without
    // breaking the match. Its name is read from the block again and becomes R9, as after a rename.
    if (c.replace_second) q.replaced = {{1, 0, 0, "R1"}};
    doc::EntityStore store;
    std::uint64_t h = 1;
    // Entities get rising handles of their own, since upsert under a handle already in use would
    // replace the entity instead of adding one.
    for (const doc::EntityKind& k : c.entities) store.upsert(doc::Entity{Handle{h++}, {}, k});
    EXPECT_EQ(sync_array_from_block(q, store), c.in_sync) << c.name;
    if (c.in_sync) { EXPECT_EQ(q.source, c.source) << c.name; }
    if (c.in_sync && c.replace_second) { EXPECT_EQ(q.replaced[0].block, "R9") << c.name; }
  }
}

TEST(ArrayAnswers, TypedAnswersAreReadAndChecked) {
  const auto text = [](std::string t) { return CommandInput::text(std::move(t)); };
  struct CountCase {
    CommandInput in;
    std::optional<std::uint64_t> value;
    bool error;
  };
  // Typed text is more lenient than JSON: blanks around it are ignored and "3.0" counts as 3.
  // Enter takes the default 7. A picked point gives neither a value nor an error, which leaves the
  // caller to handle it.
  const CountCase counts[] = {{text(" 12 "), 12, false}, {text("3.0"), 3, false}, {text("2.5"), {}, true},
                              {text("0"), {}, true},     {text("-4"), {}, true},  {text("101"), {}, true},
                              {CommandInput::enter(), 7, false}, {CommandInput::point(1, 1), {}, false}};
  for (const CountCase& c : counts) {
    Answer<std::uint64_t> a = read_count_answer(c.in, 7, 100);
    EXPECT_EQ(a.value() ? std::optional(*a.value()) : std::nullopt, c.value);
    EXPECT_EQ(a.error() != nullptr, c.error);
    if (a.error()) {
      EXPECT_EQ(*a.error(), "Requires an integer between 1 and 100 (MAXARRAY limits the size of the array).");
    }
  }
  struct YesNo {
    CommandInput in;
    std::optional<bool> answer;
  };
  // An answer is read by its beginning, so "nope" is a no. Empty text is not the same as Enter: it
  // gives no answer, while Enter takes the default.
  const YesNo yes_no[] = {{CommandInput::keyword("Yes"), true}, {text("y"), true},    {text("NO"), false},
                          {text("nope"), false},              {text("maybe"), {}}, {text(""), {}},
                          {CommandInput::enter(), true},      {CommandInput::point(0, 0), {}}};
  for (const YesNo& c : yes_no) EXPECT_EQ(read_yes_no_answer(c.in, true), c.answer);
  EXPECT_EQ(*read_angle_answer(text("45"), 0, 0).value(), 45);
  EXPECT_EQ(*read_angle_answer(text("abc"), 0, 0).error(), "Requires a valid angle in degrees.");
  // A picked point gives its distance from the base point, 5 for (3, 4) from the origin, and
  // picking the base point itself is refused. A typed number keeps its sign. Enter hands back the
  // default unchecked, even a 0.
  EXPECT_EQ(*read_distance_answer({1, 1}, CommandInput::point(1, 1), 3).error(), "Requires a nonzero distance.");
  EXPECT_EQ(*read_distance_answer({0, 0}, CommandInput::point(3, 4), 1).value(), 5);
  EXPECT_EQ(*read_distance_answer({0, 0}, text("-2"), 1).value(), -2);
  EXPECT_EQ(*read_distance_answer({0, 0}, CommandInput::enter(), 0).value(), 0);
}

TEST(ArrayAngles, FillAnglesAreCheckedAndClamped) {
  struct Case {
    double angle;
    std::uint64_t items;
    std::optional<double> fill;
  };
  // Four items 90 degrees apart close the circle, 4 x 90 = 360, and so do five whose last falls on
  // the first, 4 gaps x 90. Six would need 5 x 90 = 450 and are refused. A single item has no gap,
  // so the angle itself becomes the fill.
  const Case between[] = {{90, 4, 360}, {90, 5, 360}, {90, 6, std::nullopt}, {-30, 1, -30}, {0, 3, std::nullopt}};
  for (const Case& c : between) {
    auto f = fill_from_angle_between(c.angle, c.items);
    EXPECT_EQ(f ? std::optional(*f) : std::nullopt, c.fill) << c.angle << " " << c.items;
  }
  // An angle a rounding error above the full circle is brought back to 360, while a real excess
  // such as 361 is refused. Zero is refused because it spreads the items over nothing.
  EXPECT_EQ(*clamp_fill_angle(360.0000000005), 360);
  EXPECT_EQ(*clamp_fill_angle(-90), -90);
  EXPECT_FALSE(clamp_fill_angle(0));
  EXPECT_FALSE(clamp_fill_angle(361));
}

TEST_F(Arrays, EditRebuildsAndPurgesFormerBlocks) {
  Handle l = line(0, 0, 1, 0);
  auto made = call("arrayrect", {{"handles", {hex(l)}}, {"rows", 2}, {"cols", 2}, {"base", {0, 0}}});
  ASSERT_TRUE(made);
  const std::string array = (*made)["handle"];
  const Handle h = handle_of(array);
  // A null spacing leaves the stored one alone: item 5, the first of row 1 now that a row has 5
  // columns, still stands 1 unit up. The array keeps its handle through the rebuild, so callers
  // can go on using it.
  auto r = call("arrayedit", {{"handle", array}, {"cols", 5}, {"colSpacing", 3}, {"rowSpacing", nullptr}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"handle", array}}));
  std::vector<doc::Insert> it = items(h);
  ASSERT_EQ(it.size(), 10u);
  EXPECT_EQ(it[4].insert, (doc::Vec3{12, 0, 0}));
  EXPECT_EQ(it[5].insert, (doc::Vec3{0, 1, 0}));
  EXPECT_EQ(anonymous_blocks(), 2u);  // the former array block is gone, the source stays
  // An edit that changes nothing rebuilds nothing; a handle given as a number works.
  const DrawingPtr before = doc().drawing;
  ASSERT_TRUE(call("arrayedit", {{"handle", h.value}}));
  EXPECT_EQ(doc().drawing, before);
  // The count is checked against MAXARRAY before anything changes: equal passes.
  s.settings.maxarray = 20;
  EXPECT_TRUE(call("arrayedit", {{"handle", array}, {"cols", 10}}));
  // The edit before stored 10 columns in 2 rows, 20 objects in all and just at the limit. One more
  // column makes 22.
  auto refused = call("arrayedit", {{"handle", array}, {"cols", 11}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "The array would create 22 objects; the limit is 20 (MAXARRAY). Use fewer items or select fewer objects.");
  struct Case {
    Json args;
    std::string error;
  };
  // Added before the snapshot below is taken, because adding an object changes the drawing that
  // the refused edits are compared with.
  Handle plain = point(0, 0);
  const Case cases[] = {
      {{{"cols", 0}}, "invalid parameters for `arrayedit`: `cols` must be a whole number of at least 1"},
      {{{"cols", 2.0}}, "invalid parameters for `arrayedit`: `cols` must be a whole number of at least 1"},
      {{{"colSpacing", "2"}}, "invalid parameters for `arrayedit`: `colSpacing` must be a number"},
      {{{"handle", "ZZ"}}, "invalid parameters for `arrayedit`: `handle` (the array) is required"},
      {{{"handle", hex(plain)}}, "The object is not an associative array."},
      {{{"handle", "FFFFFF"}}, "No such object."},
  };
  const DrawingPtr now = doc().drawing;
  for (const Case& c : cases) {
    Json args = c.args;
    if (!args.contains("handle")) args["handle"] = array;
    auto e = call("arrayedit", args);
    ASSERT_FALSE(e) << c.args.dump();
    EXPECT_EQ(e.error().text(), c.error);
    EXPECT_EQ(doc().drawing, now);
  }
}

TEST_F(Arrays, PolarEditAndBasePoint) {
  Handle p = point(10, 0);
  auto made = call("arraypolar", {{"handles", {hex(p)}}, {"center", {0, 0}}, {"count", 4}});
  ASSERT_TRUE(made);
  const std::string array = (*made)["handle"];
  // Four items 90 degrees apart make a full circle, stored as a fill of 360 and not as the 270
  // degrees between the first and last. Six would span 450.
  ASSERT_TRUE(call("arrayedit", {{"handle", array}, {"angleBetween", 90}, {"items", 4}}));
  auto a = array_by_handle(drawing(), handle_of(array));
  EXPECT_EQ(std::get<doc::PolarArray>(a->params.kind).fill, 360);
  auto span = call("arrayedit", {{"handle", array}, {"angleBetween", 90}, {"items", 6}});
  ASSERT_FALSE(span);
  EXPECT_EQ(span.error().text(), "The items would span more than 360 degrees; enter a smaller angle or fewer items.");
  // A new base point keeps the first item and the centre where they are.
  ASSERT_TRUE(call("arrayedit", {{"handle", array}, {"base", {12, 3}}}));
  a = array_by_handle(drawing(), handle_of(array));
  EXPECT_EQ(a->insert.insert, (doc::Vec3{12, 3, 0}));
  // The centre is stored in the array's own coordinates, so moving the insertion point to (12, 3)
  // must shift it to (-12, -3). Mapped back through the placement it is at (0, 0) again.
  const geom::Affine2 t = array_placement(*a);
  expect_near(t.apply(std::get<doc::PolarArray>(a->params.kind).center), {0, 0});
  doc::SharedBlock src = doc::block_by_name(drawing(), a->params.source);
  // Seen from the new base point the source point lies at (-2, -3), and the insertion point (12,
  // 3) brings it back to (10, 0), where it was drawn.
  src->entities.for_each([&](const doc::Entity& e) {
    const auto& q = e.kind.get_if<doc::Point>()->p;
    // Item (0, 0, 0) at the block's origin shows the source at the block's base point.
    expect_near(t.apply(geom::Vec2{q.x - src->base_point.x, q.y - src->base_point.y}), {10, 0});
  });
  EXPECT_EQ(anonymous_blocks(), 2u);
}

TEST_F(Arrays, ItemsAreReplacedAndReset) {
  Handle p = point(0, 0);
  auto made = call("arrayrect", {{"handles", {hex(p)}}, {"rows", 1}, {"cols", 3}, {"colSpacing", 10}, {"base", {0, 0}}});
  ASSERT_TRUE(made);
  const std::string array = (*made)["handle"];
  const Handle h = handle_of(array);
  Handle c = add(doc::Circle{{20, 5, 0}, 1});
  // The array itself among the objects is left out.
  auto first = call("arrayedit", {{"handle", array},
                                  {"replace", {{"handles", {hex(c), array}}, {"base", {20, 5}}, {"items", Json::array({Json::array({2})})}}}});
  ASSERT_TRUE(first) << first.error().text();
  std::vector<doc::Insert> it = items(h);
  ASSERT_EQ(it.size(), 3u);
  EXPECT_EQ(it[0].block, it[1].block);
  EXPECT_NE(it[2].block, it[0].block);
  // The replacement's objects stay at their drawing coordinates inside the block, and the block's
  // base point does the shifting. That is how the base given in the call reaches the item.
  doc::SharedBlock r = doc::block_by_name(drawing(), it[2].block);
  EXPECT_EQ(r->base_point, (doc::Vec3{20, 5, 0}));
  // Reset and a new replacement in one call: the reset comes first.
  ASSERT_TRUE(call("arrayedit", {{"handle", array}, {"reset", true}, {"replace", {{"handles", {hex(c)}}, {"items", Json::array({Json::array({1, 0, 0})})}}}}));
  it = items(h);
  EXPECT_EQ(it[0].block, it[2].block);
  EXPECT_NE(it[1].block, it[0].block);
  struct Case {
    Json replace;
    std::string error;
  };
  // A second reference to the array's block. It is a different object from the array, so it isn't
  // dropped from the selection, but using it as an item would make the block contain itself.
  Handle self = add(doc::Insert{.block = entity(h)->kind.get_if<doc::Insert>()->block});
  const Case cases[] = {
      {{{"handles", {hex(c)}}, {"items", Json::array({Json::array({"1"})})}},
       "invalid parameters for `arrayedit`: `replace.items` holds [i, j, level] item numbers"},
      {{{"handles", {hex(c)}}},
       "invalid parameters for `arrayedit`: `replace.items` must be a list of [i, j, level] or \"source\""},
      {{{"handles", {array}}, {"items", "source"}}, "Select objects other than the array."},
      {{{"handles", {hex(self)}}, {"items", "source"}}, "An array's items can't contain the array itself."},
  };
  const DrawingPtr before = doc().drawing;
  for (const Case& k : cases) {
    auto e = call("arrayedit", {{"handle", array}, {"replace", k.replace}});
    ASSERT_FALSE(e) << k.replace.dump();
    EXPECT_EQ(e.error().text(), k.error);
    EXPECT_EQ(doc().drawing, before);
  }
  // The objects become the new source; the former anonymous source goes once nothing
  // shows the array blocks that use it.
  doc::remove_entity_by_handle(doc::drawing_make_mut(doc().drawing), self);
  // Read while the old source is still in use, because the edit below replaces the name in the
  // parameters. The extra reference had to go first, as it kept the former array block and with it
  // this source in use.
  const std::string old_source = array_by_handle(drawing(), h)->params.source;
  ASSERT_TRUE(call("arrayedit", {{"handle", array}, {"reset", true}, {"replace", {{"handles", {hex(c)}}, {"items", "SOURCE"}}}}));
  EXPECT_FALSE(drawing().blocks.contains(old_source));
  auto item = json_item_triple(Json::parse("[3, -1, 2]"));
  ASSERT_TRUE(item);
  // The negative number is raised to 0. Numbers left out are taken as 0 as well, but an empty list
  // names no item and gives none.
  EXPECT_EQ((std::array{item->i, item->j, item->level}), (std::array<std::uint32_t, 3>{3, 0, 2}));
  EXPECT_FALSE(json_item_triple(Json::array()));
}

TEST_F(Arrays, SourceEditSavesIntoEveryItemOrDiscards) {
  Handle l = line(0, 0, 1, 0);
  auto made = call("arrayrect", {{"handles", {hex(l)}}, {"rows", 1}, {"cols", 3}, {"colSpacing", 10}, {"base", {0, 0}}});
  ASSERT_TRUE(made);
  const std::string array = (*made)["handle"];
  const Handle h = handle_of(array);
  auto opened = call("arrayedit", {{"handle", array}, {"source", {{"item", {2}}}}});
  ASSERT_TRUE(opened) << opened.error().text();
  ASSERT_EQ((*opened)["source"].size(), 1u);
  const Handle copy = handle_of((*opened)["source"][0]);
  // The copy is placed over the chosen item, so the source line from 0 to 1 appears at 20 to 21.
  // It is also selected, ready for the next command.
  EXPECT_EQ(*entity(copy)->kind.get_if<doc::Line>(), (doc::Line{{20, 0, 0}, {21, 0, 0}}));
  EXPECT_EQ(doc().selection, std::vector<Handle>{copy});
  // While the edit is open every array edit is refused.
  for (const Json& args : {Json{{"handle", array}, {"cols", 2}}, Json{{"handle", array}, {"source", Json::object()}}}) {
    auto refused = call("arrayedit", args);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "An array's source objects are being edited; enter ARRAYCLOSE first.");
  }
  // A line drawn during the edit joins the source; the copy is lengthened.
  line(20, 1, 21, 1);
  // Edited directly in the model, as a user's command would leave it. The copy keeps its handle,
  // by which the close finds it again.
  doc::drawing_make_mut(doc().drawing).model.edit(copy)->kind = doc::Line{{20, 0, 0}, {23, 0, 0}};
  auto saved = call("arrayclose", Json::object());
  ASSERT_TRUE(saved) << saved.error().text();
  EXPECT_EQ(*saved, (Json{{"saved", true}}));
  EXPECT_EQ(model_count(), 1u);  // only the array
  // Kept as a value, since the source name saved here is compared again after the second edit has
  // been discarded.
  auto a = array_by_handle(drawing(), h);
  doc::SharedBlock src = doc::block_by_name(drawing(), a->params.source);
  std::vector<doc::Line> lines;
  src->entities.for_each([&](const doc::Entity& e) { lines.push_back(*e.kind.get_if<doc::Line>()); });
  ASSERT_EQ(lines.size(), 2u);
  // Saving moves the objects back by the offset of the item they were edited at: x 20 to 23
  // becomes 0 to 3, and the line drawn at y = 1 keeps that height above the base point.
  EXPECT_EQ(lines[0], (doc::Line{{0, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(lines[1], (doc::Line{{0, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(anonymous_blocks(), 2u);
  auto none = call("arrayclose", Json::object());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "No array is being edited.");

  // Saving nothing is refused and the edit stays; typed ARRAYCLOSE then discards it.
  opened = call("arrayedit", {{"handle", array}, {"source", Json::object()}});
  ASSERT_TRUE(opened);
  for (const Json& c : (*opened)["source"]) doc::remove_entity_by_handle(doc::drawing_make_mut(doc().drawing), handle_of(c));
  // The text "no" is not a JSON false, so the call still tries to save. With the copies erased
  // there is nothing to save, and the refusal leaves the edit open for the typed command below.
  auto empty = call("arrayclose", {{"save", "no"}});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(),
            "The source would have no objects; enter ARRAYCLOSE No to discard the changes, or erase the array.");
  // Drawn during the edit that is about to be discarded, so it must go along with the copies. The
  // model count of 1 afterwards shows that it did.
  line(5, 5, 6, 6);
  type("arrayclose");
  type("maybe");
  EXPECT_EQ(last_echo(), "Requires Yes or No.");
  type("n");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "The changes to the array were discarded.");
  EXPECT_EQ(model_count(), 1u);
  EXPECT_EQ(array_by_handle(drawing(), h)->params.source, a->params.source);
  // With no edit open the command is refused, as a script running it sees, and ends.
  ScriptWatch watch(s, true);
  type("arrayclose");
  EXPECT_FALSE(s.running);
  const std::optional<ScriptRefusal> refused = watch.take_refusal();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "No array is being edited.");
  EXPECT_EQ(last_echo(), "No array is being edited.");
}

TEST_F(Arrays, TypedArrayEdit) {
  Handle l = line(0, 0, 1, 0);
  auto made = call("arrayrect", {{"handles", {hex(l)}}, {"rows", 1}, {"cols", 4}, {"colSpacing", 10}, {"base", {0, 0}}});
  ASSERT_TRUE(made);
  const Handle h = handle_of((*made)["handle"]);
  Handle other = line(0, 50, 1, 50);
  type("arrayedit");
  input(CommandInput::handles({other}));
  EXPECT_EQ(last_echo(), "The object is not an associative array.");
  // The array is picked out of a mixed selection, where the other line alone had been refused and
  // the prompt had stayed open.
  input(CommandInput::handles({other, h}));
  EXPECT_NE(prompt_line(s).find("Enter an option"), std::string::npos);
  type("c");
  EXPECT_NE(prompt_line(s).find("<4>"), std::string::npos);
  type("5");
  EXPECT_NE(prompt_line(s).find("<10.0000>"), std::string::npos);
  // Total sets the distance from the first column to the last. With 5 columns 10 apart it is
  // offered as 4 x 10 = 40, and 60 makes the spacing 60 / 4 = 15.
  type("t");
  EXPECT_NE(prompt_line(s).find("<40.0000>"), std::string::npos);
  type("60");
  std::vector<doc::Insert> it = items(h);
  ASSERT_EQ(it.size(), 5u);
  EXPECT_EQ(it[4].insert, (doc::Vec3{60, 0, 0}));
  // REPlace: one object, its centre as base point, then a pick on item 2.
  Handle c = add(doc::Circle{{100, 100, 0}, 1});
  type("rep");
  input(CommandInput::handles({c}));
  input(CommandInput::enter());
  // Key points are only announced, at this base point prompt as at the array's: no refusal.
  {
    ScriptWatch watch(s, true);
    type("k");
    EXPECT_FALSE(watch.take_refusal());
  }
  EXPECT_EQ(last_echo(), "Key points are not available yet; specify a point.");
  EXPECT_NE(prompt_line(s).find("Select base point of replacement objects"), std::string::npos);
  input(CommandInput::enter());
  // Nothing of the array is near this point, so the prompt stays open for another pick. With a
  // spacing of 15, item 2 is the line from x = 30 to 31, and the next pick hits its middle.
  input(CommandInput::point(70, 70));
  EXPECT_EQ(last_echo(), "No array item there; select an item of the array.");
  input(CommandInput::point(30.5, 0));
  input(CommandInput::enter());
  it = items(h);
  EXPECT_NE(it[2].block, it[0].block);
  type("res");
  EXPECT_EQ(last_echo(), "Replaced items were restored.");
  EXPECT_EQ(items(h)[2].block, items(h)[0].block);
  // Source editing at item 1 ends the command; a second ARRAYEDIT is refused at start.
  type("s");
  input(CommandInput::point(15.5, 0));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(model_count(), 4u);  // the array, the other line, the circle and the copy
  // Opening the source edit left the placed copy selected. The selection is emptied so that the
  // refusal comes from the open edit and not from what is selected.
  set_selection(s, {});
  type("arrayedit");
  EXPECT_EQ(last_echo(), "An array's source objects are being edited; enter ARRAYCLOSE first.");
}

TEST_F(Arrays, PickedSpacingOnAFlattenedArrayAsksForANonzeroDistance) {
  Handle l = line(0, 0, 1, 0);
  auto made = call("arrayrect", {{"handles", {hex(l)}}, {"rows", 1}, {"cols", 4}, {"colSpacing", 10}, {"base", {0, 0}}});
  ASSERT_TRUE(made);
  const Handle h = handle_of((*made)["handle"]);
  // A reference squashed flat: no point can be measured in the array's frame.
  doc::drawing_make_mut(doc().drawing).model.edit(h)->kind.get_if<doc::Insert>()->scale.x = 0;
  type("arrayedit");
  input(CommandInput::handles({h}));
  type("c");
  type("4");
  // A pick is measured in the array's own frame, and a scale of 0 along x can't be undone to get
  // there. The point is answered like a zero distance, and the prompt still offers the old
  // spacing.
  input(CommandInput::point(20, 0));
  EXPECT_EQ(last_echo(), "Requires a nonzero distance.");
  EXPECT_NE(prompt_line(s).find("<10.0000>"), std::string::npos);
}

TEST_F(Arrays, TypedRectangularArray) {
  Handle p = point(0, 0);
  // The objects are selected beforehand, so the command skips its selection prompt and goes
  // straight to the options.
  set_selection(s, {p});
  type("arrayrect");
  EXPECT_EQ(last_echo(), "Type = Rectangular  Associative = Yes");
  type("cou");
  type("2.5");
  EXPECT_EQ(last_echo().find("Requires an integer between 1 and"), 0u);
  type("2");
  type("3");
  input(CommandInput::point(4, 4));
  EXPECT_NE(std::find(s.history.begin(), s.history.end(),
                      "Editing the array with grips is not available yet; choose an option."),
            s.history.end());
  type("s");
  type("2");
  type("0");
  EXPECT_EQ(last_echo(), "Requires a nonzero distance.");
  type("-3");
  type("as");
  type("n");
  type("x");
  EXPECT_FALSE(s.running);
  std::vector<geom::Vec2> got = points();
  ASSERT_EQ(got.size(), 6u);
  // The count option asked for columns first: 2 columns and 3 rows, 6 points. The last one stands
  // at 1 x 2 across and 2 x -3 up, so a negative spacing builds downwards.
  expect_near(got.back(), {2, -6});
  EXPECT_TRUE(doc().selection.empty());
}

TEST_F(Arrays, TypedPolarPathAndArrayCommands) {
  Handle p = point(10, 0);
  set_selection(s, {p});
  type("array");
  // A number is no option at the type prompt. The command stays open after the refusal, so the
  // next line still chooses the type.
  type("7");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  type("po");
  EXPECT_EQ(last_echo(), "Type = Polar  Associative = Yes");
  input(CommandInput::point(0, 0));
  type("i");
  type("4");
  type("as");
  type("no");
  input(CommandInput::enter());
  EXPECT_FALSE(s.running);
  ASSERT_EQ(points().size(), 4u);
  // Four items on the full default circle are 90 degrees apart, which puts the third point
  // opposite the original at (10, 0).
  expect_near(points()[2], {-10, 0});

  new_drawing_document(s, false);
  Handle path = line(0, 0, 10, 0);
  Handle q = point(0, 0);
  set_selection(s, {q});
  type("arraypath");
  input(CommandInput::point(5, 0));
  // The answer is an item count and its fraction is cut off, not rounded: 4.9 gives 4 items, the
  // original and three copies. This differs from the count prompt of ARRAYRECT, which refuses 2.5.
  type("4.9");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "Type = Path  Associative = No (4 items)");
  EXPECT_EQ(points().size(), 4u);
  (void)path;
}

}  // namespace
}  // namespace quodra::engine
