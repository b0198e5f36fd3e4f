// The structured hatch edit call: its edits, its argument errors and its undo step.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "engine/cmd/hatch/hatch_edit_call.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_test_support.h"
#include "engine/entities/current_space_edits.h"

namespace quodra::engine {
namespace {

using hatch_test::handle_of;
using hatch_test::HatchFixture;
using nlohmann::json;

using hatch_test::square;

// Builds on the shared hatch fixture and clears the hatch patterns before and after each test.
// clear_hatch_patterns takes no session, so the patterns are shared state that would otherwise
// carry over from one test to the next.
struct HatchEditCallFixture : HatchFixture {
  void SetUp() override {
    HatchFixture::SetUp();
    // The call under test works on the current document, here the last one opened. The base set-up
    // must have left at least one, or the subtraction would wrap round.
    s.current = s.documents.size() - 1;
    clear_hatch_patterns();
  }
  void TearDown() override { clear_hatch_patterns(); }

  // Marks each loop as outer, islands too, and gives no sources. A hole flag or a source seen in a
  // check therefore comes from the edit or from an explicit set-up step, not from here.
  doc::Handle hatch_of(std::vector<std::vector<geom::PolyVertex>> loops, std::string pattern = "ANSI31") {
    doc::Hatch h;
    h.pattern = pattern;
    h.solid = pattern == "SOLID";
    for (auto& v : loops) h.loops.push_back(doc::HatchLoop{std::move(v), true, {}});
    return add(std::move(h));
  }
  // Refers into the drawing as it stands, so fetch it again after an edit; the handle must name a
  // hatch, as there is no null test.
  const doc::Hatch& H(doc::Handle h) { return *hatch(h); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
};

// One edit per case: the set-up builds the drawing and gives the arguments; the check
// looks at the result and the hatch.
TEST_F(HatchEditCallFixture, Edits) {
  struct Case {
    const char* what;
    // The set-up hands back the hatch through its second parameter because its return value is
    // taken by the arguments.
    std::function<json(HatchEditCallFixture&, doc::Handle&)> setup;
    std::function<void(HatchEditCallFixture&, doc::Handle, const json&)> check;
  };
  const Case cases[] = {
      {"pattern, scale and angle",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10)});
         // Padded, lower-case pattern text and an angle in degrees: the checks below expect ANSI37
         // and 90 × π/180 = π/2.
         return json{{"handles", {f.hex(h)}}, {"pattern", " ansi37 "}, {"scale", 2.5}, {"angle", 90}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         EXPECT_EQ(r["changed"], 1);
         // Editing in place creates no objects, and `handles` is then an empty array, not a
         // missing member.
         EXPECT_EQ(r["handles"], json::array());
         EXPECT_EQ(f.H(h).pattern, "ANSI37");
         EXPECT_FALSE(f.H(h).solid);
         EXPECT_DOUBLE_EQ(f.H(h).scale, 2.5);
         EXPECT_DOUBLE_EQ(f.H(h).angle, std::numbers::pi / 2);
       }},
      {"gradient on, with defaults for what is not given",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10)});
         // `color2` is left out on a hatch that had no gradient, so the check finds the default,
         // colour 7, beside the given red, colour 1.
         return json{{"handles", {f.hex(h)}}, {"gradient", {{"name", "cylinder"}, {"color1", "red"}, {"angle", 30}}}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         ASSERT_TRUE(f.H(h).gradient);
         EXPECT_EQ(f.H(h).gradient->name, "CYLINDER");
         EXPECT_EQ(f.H(h).gradient->color1, doc::Color::index(1));
         EXPECT_EQ(f.H(h).gradient->color2, doc::Color::index(7));
         EXPECT_NEAR(f.H(h).gradient->angle, std::numbers::pi / 6, 1e-12);
         // A gradient hatch also carries the SOLID pattern, so the ANSI31 it was built with is
         // gone.
         EXPECT_EQ(f.H(h).pattern, "SOLID");
         EXPECT_TRUE(f.H(h).solid);
       }},
      {"a pattern turns a gradient back",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10)}, "SOLID");
         doc::Hatch g = f.H(h);
         // hatch_of can't set a gradient, so a changed copy of the hatch is written back over it.
         g.gradient = doc::Gradient{"CYLINDER", doc::Color::index(1), doc::Color::index(2), 0.5, false};
         (void)active_doc_set_entity_geometry(f.s, h, g);
         return json{{"handles", {f.hex(h)}}, {"pattern", "net"}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         EXPECT_FALSE(f.H(h).gradient);
         EXPECT_EQ(f.H(h).pattern, "NET");
         EXPECT_FALSE(f.H(h).solid);
       }},
      {"SOLID with a gradient starts the gradient afresh",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10)}, "SOLID");
         doc::Hatch g = f.H(h);
         g.gradient = doc::Gradient{"CYLINDER", doc::Color::index(3), doc::Color::index(4), 0.5, false};
         (void)active_doc_set_entity_geometry(f.s, h, g);
         return json{{"handles", {f.hex(h)}}, {"pattern", "solid"}, {"gradient", {{"color1", "red"}}}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         ASSERT_TRUE(f.H(h).gradient);
         // Comparing the whole gradient shows that nothing of the old one is left: CYLINDER,
         // colour 4, angle 0.5 and the false flag have given way to LINEAR, colour 7, 0 and true.
         EXPECT_EQ(*f.H(h).gradient, (doc::Gradient{"LINEAR", doc::Color::index(1), doc::Color::index(7), 0.0, true}));
       }},
      {"removeLoops counts a repeated number once",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 30, 30), square(10, 10, 20, 20), square(40, 0, 50, 10)});
         // The numbers mean the loops as they were at the start. Taken one after another from a
         // shrinking list, 1, 1, 0 would remove all three loops; counted once, they remove the
         // first two and leave the square at x = 40.
         return json{{"handles", {f.hex(h)}}, {"removeLoops", {1, 1, 0}}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         ASSERT_EQ(f.H(h).loops.size(), 1u);
         EXPECT_EQ(f.H(h).loops[0].vertices, square(40, 0, 50, 10));
         EXPECT_TRUE(f.H(h).loops[0].outer);
       }},
      {"addPoints inside a new island adds its loop as a hole",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         f.rect(0, 0, 20, 20);
         // The circle lies inside the rectangle, and the hatch starts with the rectangle's outline
         // alone, so tracing from the circle's centre should add one loop.
         f.circle(10, 10, 3);
         h = f.hatch_of({square(0, 0, 20, 20)});
         return json{{"handles", {f.hex(h)}}, {"addPoints", {{10, 10}}}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         ASSERT_EQ(f.H(h).loops.size(), 2u);
         EXPECT_TRUE(f.H(h).loops[0].outer);
         EXPECT_FALSE(f.H(h).loops[1].outer);
         // The source comes with the traced loop; hatch_of gave the square none.
         EXPECT_EQ(f.H(h).loops[1].sources.size(), 1u);
       }},
      {"separate gives each island, however deep, to the loop right around it",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         // Five squares, each 5 units inside the one before. Counting depth from 0, those at 0, 2
         // and 4 are filled areas and those at 1 and 3 are holes, which makes three hatches.
         h = f.hatch_of({square(0, 0, 50, 50), square(5, 5, 45, 45), square(10, 10, 40, 40), square(15, 15, 35, 35),
                         square(20, 20, 30, 30)});
         return json{{"handles", {f.hex(h)}}, {"separate", true}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         // Each hatch as its loops' lower-left corners, holes marked.
         auto read = [&](doc::Handle of) {
           std::vector<std::pair<double, bool>> out;
           for (const doc::HatchLoop& l : f.H(of).loops) out.emplace_back(l.vertices[0].p.x, l.outer);
           return out;
         };
         using Loops = std::vector<std::pair<double, bool>>;
         ASSERT_EQ(r["handles"].size(), 2u);
         // The edited hatch keeps the outermost area and its hole; the two new handles follow from
         // the outside in.
         EXPECT_EQ(read(h), (Loops{{0, true}, {5, false}}));
         EXPECT_EQ(read(f.handle_of(r["handles"][0])), (Loops{{10, true}, {15, false}}));
         EXPECT_EQ(read(f.handle_of(r["handles"][1])), (Loops{{20, true}}));
       }},
      {"addBoundary of a copy of a loop adds nothing but its source",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         doc::Handle r = f.rect(0, 0, 10, 10);
         h = f.hatch_of({square(0, 10, 10, 0)});  // the same square, another start and sense
         return json{{"handles", {f.hex(h)}}, {"addBoundary", {f.hex(r)}}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         ASSERT_EQ(f.H(h).loops.size(), 1u);
         EXPECT_EQ(f.H(h).loops[0].sources.size(), 1u);
       }},
      {"separate splits off the second area with its hole",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         // The holes come after both outer squares, so each must be matched to its area by
         // position, not by its place in the list: the hole at x = 22 belongs to the square from
         // 20 to 30.
         h = f.hatch_of({square(0, 0, 10, 10), square(20, 0, 30, 10), square(2, 2, 4, 4), square(22, 2, 24, 4)});
         return json{{"handles", {f.hex(h)}}, {"separate", true}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         ASSERT_EQ(r["handles"].size(), 1u);
         const doc::Hatch& kept = f.H(h);
         ASSERT_EQ(kept.loops.size(), 2u);
         EXPECT_EQ(kept.loops[1].vertices, square(2, 2, 4, 4));
         EXPECT_FALSE(kept.loops[1].outer);
         const doc::Hatch* split = f.hatch(f.handle_of(r["handles"][0]));
         ASSERT_TRUE(split);
         ASSERT_EQ(split->loops.size(), 2u);
         EXPECT_EQ(split->loops[0].vertices, square(20, 0, 30, 10));
         EXPECT_EQ(split->pattern, "ANSI31");
       }},
      {"recreate polyline and associate",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10), square(2, 2, 4, 4)});
         return json{{"handles", {f.hex(h)}}, {"recreate", "Polyline"}, {"associate", true}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         ASSERT_EQ(r["handles"].size(), 2u);
         EXPECT_TRUE(f.H(h).associative);
         for (std::size_t i = 0; i < 2; ++i) {
           const doc::Handle p = f.handle_of(r["handles"][i]);
           // Handles are returned in loop order, so loop i must name outline i as its one source.
           EXPECT_EQ(f.H(h).loops[i].sources, std::vector<doc::Handle>{p});
           const auto* pl = f.entity(p)->kind.get_if<doc::LwPolyline>();
           ASSERT_TRUE(pl);
           EXPECT_TRUE(pl->closed);
           EXPECT_EQ(pl->vertices, f.H(h).loops[i].vertices);
         }
       }},
      {"associative false unlinks",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         doc::Handle r = f.rect(0, 0, 10, 10);
         h = f.hatch_of({square(0, 0, 10, 10)});
         doc::Hatch g = f.H(h);
         g.associative = true;
         // Linked by hand, because hatch_of leaves the sources empty and unlinking needs something
         // to clear.
         g.loops[0].sources = {r};
         (void)active_doc_set_entity_geometry(f.s, h, g);
         return json{{"handles", {f.hex(h)}}, {"associative", false}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         EXPECT_FALSE(f.H(h).associative);
         EXPECT_TRUE(f.H(h).loops[0].sources.empty());
       }},
      {"associative true links each loop to the object of its shape",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         f.rect(0, 0, 11, 10);  // close, but another shape
         f.rect(0, 0, 10, 10);
         f.circle(5, 5, 2);
         // The second loop is a circle written as two half-circle arcs, each with bulge 1, between
         // (3,5) and (7,5): centre (5,5), radius 2, the same as the circle object.
         h = f.hatch_of({square(0, 0, 10, 10), {{{3, 5}, 1, 0, 0}, {{7, 5}, 1, 0, 0}}});
         return json{{"handles", {f.hex(h)}}, {"associative", true}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         EXPECT_EQ(r["messages"], json::array());
         EXPECT_TRUE(f.H(h).associative);
         ASSERT_EQ(f.H(h).loops[0].sources.size(), 1u);
         EXPECT_TRUE(f.entity(f.H(h).loops[0].sources[0])->kind.is<doc::LwPolyline>());
         const auto* p = f.entity(f.H(h).loops[0].sources[0])->kind.get_if<doc::LwPolyline>();
         // The second vertex tells the rectangles apart: x is 10 on the matching one and 11 on the
         // near miss.
         EXPECT_EQ(p->vertices[1].p.x, 10.0);
         ASSERT_EQ(f.H(h).loops[1].sources.size(), 1u);
         EXPECT_TRUE(f.entity(f.H(h).loops[1].sources[0])->kind.is<doc::Circle>());
       }},
      {"associative true without a matching object",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10)});
         return json{{"handles", {f.hex(h)}}, {"associative", true}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         // A hatch that can't be linked isn't an error: the call succeeds, counts the hatch as
         // changed and gives the reason in a message, which is also echoed.
         EXPECT_EQ(r["changed"], 1);
         EXPECT_EQ(r["handles"], json::array());
         EXPECT_EQ(r["messages"], json::array({"Hatch " + f.hex(h) +
                                               ": no boundary object found for 1 loop(s); it stays non-associative."}));
         EXPECT_TRUE(f.echoed(r["messages"][0].get<std::string>()));
         EXPECT_FALSE(f.H(h).associative);
       }},
      {"originMode corner, and style",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(2, 3, 10, 10)});
         // The letter case of the mode and the leading space in the style don't matter; style
         // "outer" is stored as 1.
         return json{{"handles", {f.hex(h)}}, {"originMode", "Bottom-Left"}, {"style", " Outer"}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         EXPECT_EQ(f.H(h).origin, (geom::Vec2{2, 3}));
         EXPECT_EQ(f.H(h).style, 1);
       }},
      {"origin alone is used as given; a number for originMode is ignored",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(2, 3, 10, 10)});
         // Were the number taken as a mode, the origin would move to the corner (2,3); the check
         // expects the given (5,6), so it was ignored.
         return json{{"handles", {f.hex(h)}}, {"origin", "5,6"}, {"originMode", 1}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) { EXPECT_EQ(f.H(h).origin, (geom::Vec2{5, 6})); }},
      {"a pattern of the drawing's own that every hatch carries",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         h = f.hatch_of({square(0, 0, 10, 10)}, "MYPAT");
         doc::Hatch g = f.H(h);
         // The name is accepted because the hatch already carries it, and the line stored with it
         // must survive the edit.
         g.pattern_lines = {doc::PatternLine{45, {0, 0}, {0, 1}, {}}};
         (void)active_doc_set_entity_geometry(f.s, h, g);
         return json{{"handles", {f.hex(h)}}, {"pattern", "mypat"}, {"scale", 3}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json&) {
         EXPECT_EQ(f.H(h).pattern, "MYPAT");
         EXPECT_EQ(f.H(h).pattern_lines.size(), 1u);
         EXPECT_EQ(f.H(h).scale, 3.0);
       }},
      {"hatches on locked layers are skipped and counted",
       [](HatchEditCallFixture& f, doc::Handle& h) {
         doc::Handle locked = f.hatch_of({square(0, 0, 10, 10)});
         h = f.hatch_of({square(20, 0, 30, 10)});
         doc::Layer l;
         l.name = "Shut";
         l.locked = true;
         f.edit().layers.push_back(l);
         // The layer is named "Shut" and the hatch says "SHUT": layer names match regardless of
         // letter case.
         f.edit().model.edit(locked)->common.layer = "SHUT";
         // The locked hatch is listed first, so the check also shows that skipping it doesn't stop
         // the next one from being edited.
         return json{{"handles", {f.hex(locked), f.hex(h)}}, {"scale", 4}};
       },
       [](HatchEditCallFixture& f, doc::Handle h, const json& r) {
         EXPECT_EQ(r["changed"], 1);
         EXPECT_EQ(r["locked"], 1);
         EXPECT_EQ(f.H(h).scale, 4.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set up again here because the framework does it once per test, not once per case in the
    // table.
    SetUp();
    doc::Handle h;
    const json args = c.setup(*this, h);
    // Counted after the case's own set-up, so that the objects it added aren't taken for steps of
    // the call.
    const std::size_t steps = doc().undo.steps.size();
    const doc::SharedDrawing before = doc().drawing;
    HandlerResult r = call("hatchedit", args);
    ASSERT_TRUE(r) << r.error().text();
    c.check(*this, h, *r);
    // The whole edit is one undo step back to the drawing as it was.
    ASSERT_EQ(doc().undo.steps.size(), steps + 1);
    EXPECT_EQ(doc().undo.steps.back().drawing, before);
  }
}

TEST_F(HatchEditCallFixture, ArgumentErrorsChangeNothing) {
  doc::Handle one, two, line_h;
  struct Case {
    json args;
    std::string error;
  };
  auto setup = [&] {
    SetUp();
    rect(0, 0, 10, 10);
    // Three loops make 3 the first number out of range, and let the case that removes 0, 1 and 2
    // ask for an empty hatch.
    one = hatch_of({square(0, 0, 10, 10), square(2, 2, 4, 4), square(6, 6, 8, 8)});
    two = hatch_of({square(20, 0, 30, 10)});
    line_h = line(50, 50, 60, 60);
  };
  setup();
  // The handle texts are taken once and serve the whole table, which shares one drawing; that
  // works because each refused call must leave the drawing as it was.
  const std::string H1 = hex(one), H2 = hex(two), L = hex(line_h);
  // Prefix of the command's own argument errors. The failures for a malformed `handles` and for a
  // point without a boundary come through without it.
  const std::string P = "invalid parameters for `hatchedit`: ";
  const Case cases[] = {
      {{{"handles", {H1}}, {"scale", 0}}, P + "`scale` must be positive"},
      {{{"handles", {H1}}, {"scale", -1}}, P + "`scale` must be positive"},
      {{{"handles", {H1}}, {"scale", "2"}}, P + "`scale` must be positive"},
      {{{"handles", {H1}}, {"angle", "30"}}, P + "`angle` must be a number of degrees"},
      {{{"handles", "1A"}}, "`handles` must be an array of object handles, got \"1A\""},
      {{{"handles", {L}}}, P + "select one or more hatches"},
      {{{"handles", {H1, H2}}, {"removeLoops", {0}}}, P + "edit the boundaries of one hatch at a time"},
      {{{"handles", {H1}}, {"removeLoops", {3}}}, P + "`removeLoops` contains an invalid loop number"},
      {{{"handles", {H1}}, {"removeLoops", {1.0}}}, P + "`removeLoops` contains an invalid loop number"},
      {{{"handles", {H1}}, {"removeLoops", {-1}}}, P + "`removeLoops` contains an invalid loop number"},
      {{{"handles", {H1}}, {"removeLoops", 0}}, P + "`removeLoops` is an array of zero-based loop numbers"},
      {{{"handles", {H1}}, {"removeLoops", {0, 1, 2}}}, P + "a hatch needs at least one boundary loop"},
      {{{"handles", {H1}}, {"addPoints", {{500, 500}}}}, "Valid hatch boundary not found."},
      {{{"handles", {H1}}, {"addPoints", {"x"}}}, P + "`addPoints` is an array of finite [x, y] points"},
      {{{"handles", {H1}}, {"addBoundary", {L}}}, P + "boundary object " + L + " must be closed and in the hatch's space"},
      {{{"handles", {H1}}, {"addBoundary", {"FFFFF"}}}, P + "boundary object FFFFF not found"},
      {{{"handles", {H1}}, {"addBoundary", {12}}}, P + "invalid `addBoundary` handle"},
      {{{"handles", {H1}}, {"style", "holes"}}, P + "`style` is \"normal\", \"outer\" or \"ignore\""},
      {{{"handles", {H1}}, {"originMode", "middle"}}, P + "unknown `originMode`"},
      {{{"handles", {H1}}, {"recreate", "REGION"}}, P + "region boundaries are not available yet; use \"polyline\""},
      {{{"handles", {H1}}, {"recreate", 1}}, P + "`recreate` is \"polyline\""},
      {{{"handles", {H1}}, {"gradient", "LINEAR"}}, P + "`gradient` is an object {name?, color1?, color2?, angle?, centered?}"},
      {{{"handles", {H1}}, {"gradient", {{"name", 3}}}},
       P + "unknown gradient `name`; use one of LINEAR, CYLINDER, CURVED, SPHERICAL, HEMISPHERICAL, INVLINEAR, "
           "INVCYLINDER, INVCURVED, INVSPHERICAL, INVHEMISPHERICAL"},
      {{{"handles", {H1}}, {"gradient", {{"angle", "9"}}}}, P + "`gradient.angle` is a number of degrees"},
      {{{"handles", {H1}}, {"gradient", {{"centered", 1}}}}, P + "`gradient.centered` is true or false"},
      {{{"handles", {H1}}, {"gradient", {{"color2", "nocolour"}}}},
       P + "`gradient.color2` is a colour such as \"5\", \"red\" or \"255,128,0\""},
      {{{"handles", {H1}}, {"gradient", json::object()}, {"pattern", "ANSI31"}}, P + "give `pattern` or `gradient`, not both"},
      {{{"handles", {H1}}, {"pattern", "nope"}}, P + "unknown pattern NOPE"},
      {{{"handles", {H1}}, {"boundary", "1A"}}, P + "`boundary` is an array of object handles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const doc::SharedDrawing before = doc().drawing;
    HandlerResult r = call("hatchedit", c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.error);
    EXPECT_EQ(doc().drawing, before);
  }

  // addPoints works on the space being drawn in, which must be the hatch's own.
  doc().current_layout = "Layout1";
  // The point (5,5) lies inside the model-space rectangle, so the current layout is the sole
  // reason for the refusal.
  HandlerResult r = call("hatchedit", {{"handles", {H1}}, {"addPoints", {{5, 5}}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), P + "open the hatch's space before adding points");
  // Back to model space, where the hatches are, for the calls that follow.
  doc().current_layout.reset();

  // Nothing editable: the locked-layer failures, worded by how many were locked.
  doc::Layer shut;
  shut.name = "Shut";
  shut.locked = true;
  edit().layers.push_back(shut);
  edit().model.edit(one)->common.layer = "Shut";
  edit().model.edit(two)->common.layer = "Shut";
  EXPECT_EQ(call("hatchedit", {{"handles", {H1}}}).error().text(), "The object is on a locked layer.");
  EXPECT_EQ(call("hatchedit", {{"handles", {H1, H2}}}).error().text(), "All 2 objects are on a locked layer.");

  // A failure met part way (here: the second hatch has too many loops to separate)
  // takes back what the call did to the hatches before it.
  std::vector<std::vector<geom::PolyVertex>> many;
  // 2001 unit squares, spaced along x so that they don't touch, exceed by one the 2000 loops that
  // can be separated.
  for (int i = 0; i < 2001; ++i) many.push_back(square(i * 2, 50, i * 2 + 1, 51));
  const doc::Handle big = hatch_of(many);
  // Unlocks the first hatch again, or it would be dropped from the targets and there would be no
  // earlier edit to take back.
  edit().model.edit(one)->common.layer = "0";
  const doc::SharedDrawing before = doc().drawing;
  HandlerResult part = call("hatchedit", {{"handles", {H1, hex(big)}}, {"scale", 7}, {"separate", true}});
  ASSERT_FALSE(part);
  EXPECT_EQ(part.error().text(), P + "a hatch with more than 2000 loops can't be separated");
  EXPECT_EQ(doc().drawing, before);
  // The first hatch had been written with scale 7 before the second failed; 1 shows that the write
  // was undone.
  EXPECT_EQ(hatch(one)->scale, 1.0);

  // Null counts as absent: null boundary edits are accepted on two hatches.
  edit().model.edit(one)->common.layer = "0";
  // The second hatch was still on the locked layer; both must be editable for the count of 2
  // below.
  edit().model.edit(two)->common.layer = "0";
  HandlerResult ok = call("hatchedit", {{"handles", {H1, H2}}, {"removeLoops", nullptr}, {"scale", nullptr}});
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ((*ok)["changed"], 2);
}

TEST_F(HatchEditCallFixture, RelinksAfterLoopEditsOrGivesUpAssociativity) {
  // An associative hatch whose outer square follows a polyline gains an island from a
  // circle: the new loop is linked too. Adding a bare loop that no object traces makes
  // the hatch non-associative with a notice.
  const doc::Handle r = rect(0, 0, 20, 20);
  const doc::Handle c = circle(10, 10, 3);
  doc::Hatch g;
  g.pattern = "ANSI31";
  g.solid = false;
  g.associative = true;
  g.loops = {doc::HatchLoop{square(0, 0, 20, 20), true, {r}}};
  const doc::Handle h = add(g);
  // Neither `associative` nor `boundary` is given: the new loop comes with the circle as its
  // source, so the hatch can stay associative.
  HandlerResult linked = call("hatchedit", {{"handles", {hex(h)}}, {"addBoundary", {hex(c)}}});
  ASSERT_TRUE(linked) << linked.error().text();
  EXPECT_TRUE(hatch(h)->associative);
  ASSERT_EQ(hatch(h)->loops.size(), 2u);
  EXPECT_EQ(hatch(h)->loops[1].sources, std::vector<doc::Handle>{c});

  // The circle is erased; its loop is kept but now follows nothing, so the next edit's
  // relink fails for that loop.
  (void)remove_current_entity(s, c);
  doc::Hatch stale = *hatch(h);
  // Leaves the hatch marked associative with one loop that has no source, which is the state that
  // triggers the relink.
  stale.loops[1].sources.clear();
  (void)active_doc_set_entity_geometry(s, h, stale);
  // Changing just the scale is enough, since the relink check runs on each edited hatch, not only
  // when loops change.
  HandlerResult r2 = call("hatchedit", {{"handles", {hex(h)}}, {"scale", 2}});
  ASSERT_TRUE(r2) << r2.error().text();
  EXPECT_EQ((*r2)["messages"],
            json::array({"Hatch " + hex(h) + ": 1 new boundary loop(s) could not be linked; it is now non-associative."}));
  EXPECT_FALSE(hatch(h)->associative);
  // The square's polyline still exists, but its link goes too, because one loop that can't be
  // linked clears the sources of the whole hatch.
  EXPECT_TRUE(hatch(h)->loops[0].sources.empty());
}

}  // namespace
}  // namespace quodra::engine
