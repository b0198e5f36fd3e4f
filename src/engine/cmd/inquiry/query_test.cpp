// The entity and text queries: filters, paging, argument errors, the assistant's page cap.
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "engine/cmd/inquiry/entity_query.h"
#include "engine/pick/area_select.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Checks the `entities` and `texts` queries by the counts, pages and records they return for small
// drawings built in each test. The filters decide `count`, and `limit` and `offset` then choose
// which matches are listed, so the two are checked apart. `entities` and `texts` here dereference
// the result and need a call that succeeds. `refusal` is for calls expected to fail: it returns
// "accepted" when one does not, so the mismatch shows up in the test's output.
struct Queries : testing::SessionFixture {
  Json entities(const Json& args) { return *call("entities", args); }
  Json texts(const Json& args) { return *call("texts", args); }
  std::string refusal(std::string_view id, const Json& args) {
    auto r = call(id, args);
    return r ? std::string("accepted") : r.error().text();
  }
};

TEST_F(Queries, EntityFiltersAndPaging) {
  line(0, 0, 1, 1, "Walls");
  doc::Handle far = line(50, 50, 60, 60);
  add(doc::Insert{.block = "B"});
  add(doc::LwPolyline{});
  add(doc::Polyline3d{});
  struct Case {
    Json args;
    std::uint64_t count;
  };
  // Type names match by DXF name or by display name, ignoring case, and "polyline" covers the
  // light and the 3D kind. A null filter is no filter. The window's corners may come in either
  // order, and `crossing` defaults to true: the box from 0.5 to 5 cuts the line from (0, 0) to (1,
  // 1), so it counts by default but not with `crossing` false.
  for (const Case& c : {Case{Json::object(), 5}, {{{"type", "INSERT"}}, 1}, {{{"type", "block reference"}}, 1},
                        {{{"type", "polyline"}}, 2}, {{{"type", "lwpolyline"}}, 1}, {{{"type", "3D Polyline"}}, 1},
                        {{{"type", nullptr}}, 5}, {{{"layer", "WALLS"}}, 1}, {{{"selected", true}}, 0},
                        {{{"window", {{2, 2}, {-1, -1}}}, {"crossing", false}}, 1},
                        {{{"window", {{0.5, 0.5}, {5, 5}}}}, 1}, {{{"window", {{0.5, 0.5}, {5, 5}}}, {"crossing", false}}, 0}})
    EXPECT_EQ(entities(c.args)["count"], c.count) << c.args;

  // Set only now, because the table above expects `selected` to match nothing.
  doc().selection = {far};
  Json sel = entities({{"selected", true}});
  ASSERT_EQ(sel["returned"], 1);
  EXPECT_EQ(sel["entities"][0]["handle"], hex(far));

  // `count` stays at all five matches whatever the page. Offset 1 skips the first line, so the
  // page starts with `far`, in the order the entities were added.
  Json page = entities({{"limit", 2}, {"offset", 1}});
  EXPECT_EQ(page["count"], 5);
  EXPECT_EQ(page["returned"], 2);
  EXPECT_EQ(page["offset"], 1);
  EXPECT_EQ(page["entities"][0]["handle"], hex(far));
  // An empty page is an empty array, not null, and an offset past the end is no error.
  EXPECT_EQ(entities({{"limit", 0}})["entities"], Json::array());
  EXPECT_EQ(entities({{"offset", 9}})["returned"], 0);
  // The queries must leave nothing to undo.
  EXPECT_EQ(undo_steps(), 0u);
}

// A window narrows the query by place only: what is on a layer that is off or frozen, or
// hidden, counts with a window as it does without one, while a window selection skips it.
// Run twice so that the answer from the spatial index (a larger space) is checked too.
TEST_F(Queries, WindowKeepsEntitiesThatAreNotShown) {
  // A block holding a circle of radius 1. Inserted at (5, 5) below, it has a frame from 4 to 6 on
  // both axes.
  doc::BlockDefinition ring = doc::new_block_definition("Ring");
  doc::store_upsert_entity(ring.entities,
                           doc::Entity{*doc::take_handle(edit()), doc::default_common(), doc::Circle{{0, 0, 0}, 1}});
  edit().blocks["Ring"] = std::make_shared<const doc::BlockDefinition>(std::move(ring));
  const doc::Handle shown = add(doc::Circle{{3, 3, 0}, 0.5}, "MiXed");
  add(doc::Circle{{3, 3, 0}, 0.5}, "Off");
  add(doc::Circle{{3, 3, 0}, 0.5}, "Frz");
  // Hidden by its handle, while its layer stays on.
  edit().hidden_handles.insert(add(doc::Circle{{3, 3, 0}, 0.5}).value);
  add(doc::Insert{.block = "Ring", .insert = {5, 5, 0}}, "Frz");
  for (doc::Layer& l : edit().layers) {
    if (l.name == "Off") l.on = false;
    if (l.name == "Frz") l.frozen = true;
  }
  // The four small circles reach from 2.5 to 3.5 and fit in both boxes. `corner` ends at (4.2,
  // 4.2), inside the reference's frame but 1.13 from its centre, so it misses the circle of radius
  // 1 itself.
  const Json inside{{2, 2}, {4, 4}}, corner{{2, 2}, {4.2, 4.2}};
  // The added lines start at x = 100, far from each window, so only the unfiltered count may
  // change. The pass with 0 has to come first, since the lines stay in the drawing.
  for (std::uint64_t extra : {0u, 300u}) {
    for (std::uint64_t i = 0; i < extra; ++i) line(100.0 + i, 0, 100.0 + i, 1);
    struct Case {
      Json args;
      std::uint64_t count;
    };
    for (const Case& c : {Case{Json::object(), 5 + extra}, {{{"window", inside}, {"crossing", false}}, 4},
                          {{{"layer", "off"}}, 1}, {{{"layer", "off"}, {"window", inside}, {"crossing", false}}, 1},
                          // the reference's frame alone meets this box
                          {{{"layer", "FRZ"}, {"window", corner}}, 2}, {{{"window", corner}}, 5},
                          {{{"window", {{10, 10}, {20, 20}}}}, 0}})
      EXPECT_EQ(entities(c.args)["count"], c.count) << c.args << " beside " << extra;
    // The selection over the same box returns just the one circle that is shown, where the query
    // counts four.
    EXPECT_EQ(select_entities_in_box(drawing(), std::nullopt, {{2, 2}, {4, 4}}, false), Selection{shown});
  }
}

TEST_F(Queries, AssistantPagesHoldAtMost500) {
  for (int i = 0; i < 600; ++i) line(i, 0, i, 1);
  Json args{{"limit", 2000}};
  // Outside the assistant's scope the limit of 2000 is honoured and all 600 lines come back.
  EXPECT_EQ(entities(args)["returned"], 600);
  EXPECT_EQ(texts(args)["returned"], 0);
  // From here on calls count as the assistant's: a page is cut to 500 entries while `count` still
  // tells that there are 600.
  AssistantScope scope(true);
  EXPECT_EQ(entities(args)["returned"], 500);
  EXPECT_EQ(entities(args)["count"], 600);
}

TEST_F(Queries, BadArgumentsNameTheKey) {
  const std::string window = "invalid parameters for entities: `window` must be two corner points [[x0, y0], [x1, y1]]";
  struct Case {
    Json args;
    std::string message;
  };
  // 2.0 is refused although its value is whole: the JSON number must be an integer. Text such as
  // "1" is not converted either. The last case has two bad keys and must name `type`, so the order
  // in which arguments are checked is fixed here.
  for (const Case& c : {Case{{{"type", 3}}, "`type` must be a string"},
                        {{{"layer", true}}, "`layer` must be a string"},
                        {{{"window", {{0, 0}, {1, 1}, {2, 2}}}}, "`window` must be two corner points [[x0, y0], [x1, y1]]"},
                        {{{"window", "0,0 1,1"}}, "`window` must be two corner points [[x0, y0], [x1, y1]]"},
                        {{{"crossing", "yes"}}, "`crossing` must be true or false"},
                        {{{"selected", 1}}, "`selected` must be true or false"},
                        {{{"limit", -1}}, "`limit` must be a whole number, 0 or more"},
                        {{{"limit", 2.0}}, "`limit` must be a whole number, 0 or more"},
                        {{{"offset", "1"}}, "`offset` must be a whole number, 0 or more"},
                        {{{"type", 1}, {"limit", -1}}, "`type` must be a string"}}) {
    const std::string got = refusal("entities", c.args);
    EXPECT_NE(got.find(c.message), std::string::npos) << c.args << " gave " << got;
  }
  // `texts` shares the paging rules and has its own `contains` key.
  EXPECT_NE(refusal("texts", {{"limit", 10.0}}).find("`limit` must be a whole number"), std::string::npos);
  EXPECT_NE(refusal("texts", {{"contains", 1}}).find("`contains` must be a string"), std::string::npos);
}

TEST_F(Queries, TextRecordsOfEveryKind) {
  add(doc::Text{.insert = {10, 10, 0}, .height = 2.5, .value = "  Door 1 ", .rotation = 1.5707963267948966},
      "Walls");
  // Carries a font code and a paragraph break. The record's text must hold no backslash, and a
  // search for WINDOW must still find it.
  add(doc::MText{.insert = {5, 5, 0}, .contents = "{\\fArial;Big} \\PWINDOW"});
  doc::Insert ins{.block = "B", .insert = {20, 0, 0}};
  for (const char* tag : {"A", "B", "C", "D"}) {
    doc::Attrib a;
    a.tag = tag;
    a.text.value = std::string("val") + tag;
    a.text.insert = {20, 1, 0};
    // Only D is invisible, and it must give no record of its own.
    a.invisible = std::string_view(tag) == "D";
    ins.attribs.push_back(a);
  }
  doc::Handle block = add(ins, "Tags");
  doc::MLeader ml;
  ml.text = doc::MText{.insert = {30, 30, 0}, .contents = "note"};
  add(ml);
  // Blank text still gives a record, with its text trimmed to "".
  add(doc::Text{.insert = {-1, -1, 0}, .value = "   "});

  // Arguments that are no object mean no filters. The seven records are the text, the multiline
  // text, the attributes A to C, the leader and the blank text.
  Json all = texts(Json("not an object"));
  ASSERT_EQ(all["count"], 7);
  const Json& t = all["texts"][0];
  EXPECT_EQ(t["text"], "Door 1");
  EXPECT_EQ(t["type"], "Text");
  EXPECT_EQ(t["at"], Json::array({10.0, 10.0}));
  // Stored in radians, reported in degrees: pi / 2 becomes 90.
  EXPECT_DOUBLE_EQ(t["rotation"].get<double>(), 90.0);
  EXPECT_EQ(t["layer"], "Walls");
  EXPECT_FALSE(t.contains("tag"));
  EXPECT_EQ(all["texts"][1]["type"], "MText");
  EXPECT_EQ(all["texts"][1]["text"].get<std::string>().find('\\'), std::string::npos);
  // An attribute is reported under the handle and the layer of the block reference that owns it,
  // and its tag tells it from its siblings.
  EXPECT_EQ(all["texts"][2]["handle"], hex(block));
  EXPECT_EQ(all["texts"][2]["layer"], "Tags");
  EXPECT_EQ(all["texts"][4]["tag"], "C");
  EXPECT_EQ(all["texts"][5]["type"], "MLeader");
  EXPECT_EQ(all["texts"][6]["text"], "");

  struct Case {
    Json args;
    std::uint64_t count;
  };
  // `contains` ignores case and an empty string matches each record, the blank one too. `layer`
  // compares the whole name, so "wall" does not find Walls. The reversed window takes the texts at
  // (5, 5) and, on its very edge, at (10, 10).
  for (const Case& c : {Case{{{"contains", "door"}}, 1}, {{{"contains", "WINDOW"}}, 1}, {{{"contains", ""}}, 7},
                        {{{"layer", "walls"}}, 1}, {{{"layer", "wall"}}, 0},
                        {{{"window", {{10, 10}, {0, 0}}}}, 2}, {{{"limit", 0}}, 7}})
    EXPECT_EQ(texts(c.args)["count"], c.count) << c.args;
  EXPECT_EQ(texts({{"limit", 0}})["texts"], Json::array());
  EXPECT_EQ(texts({{"offset", 7}})["returned"], 0);
}

TEST(WindowTolerance, SidesAndOverflow) {
  constexpr double kMax = std::numeric_limits<double>::max();
  // The expected values follow width plus height over 2000, with the sum held at 1e-9 or more:
  // 2000 / 2000 = 1. A box reversed in x falls to that floor although its height is 1, while one
  // reversed in y still counts its width: 4000 / 2000 = 2.
  EXPECT_DOUBLE_EQ(window_tolerance({{0, 0}, {1000, 1000}}), 1.0);
  EXPECT_DOUBLE_EQ(window_tolerance({{0, 0}, {0, 0}}), 1e-9 / 2000);
  EXPECT_DOUBLE_EQ(window_tolerance({{5, 0}, {1, 1}}), 1e-9 / 2000);
  EXPECT_DOUBLE_EQ(window_tolerance({{0, 5}, {4000, 1}}), 2.0);
  // The width here overflows to infinity, and the tolerance must still come out finite.
  EXPECT_TRUE(std::isfinite(window_tolerance({{-kMax, 0}, {kMax, 0}})));
}

}  // namespace
}  // namespace quodra::engine
