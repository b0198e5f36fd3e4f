// The structured text and association edits of existing dimensions.
#include "engine/cmd/dimedit/dimedit_calls.h"

#include <cmath>

#include "doc/dim_overrides.h"
#include "doc/dim_style.h"
#include "doc/entity_edits.h"
#include "engine/cmd/dimedit/dimedit_test_support.h"
#include "engine/dimensions/dimension_overrides.h"

namespace quodra::engine::testing {
namespace {

// Runs the structured calls by their ids and compares the JSON answer, or the error text, with the
// exact expected one, then looks at the fields stored in the dimensions. Refused calls are also
// checked by comparing the document's drawing from before and after. The fixture supplies the
// document, the helpers that add objects to it and the call function. The last test leaves the
// calls aside and checks the key helpers for overrides and styles directly.
struct DimeditCalls : DimeditFixture {};

TEST_F(DimeditCalls, DimeditModesEditEveryDimensionAndCountWhatChanged) {
  // `check` runs on both the linear and the radius dimension, so it must hold for each or branch
  // on the kind, as the oblique case does.
  struct Case {
    Json args;
    std::uint64_t changed;
    std::function<void(const doc::Dimension&)> check;
  };
  // The calls get three handles, but the line is no dimension, so 2 is the highest count. The
  // mixed case of `HOME` and `Rotate` covers the lowering of the mode.
  const std::vector<Case> cases = {
      {{{"mode", "HOME"}}, 2, [](const doc::Dimension& d) {
         EXPECT_EQ(d.text_rotation, 0);
         EXPECT_FALSE(d.user_text_pos);
         EXPECT_FALSE(d.overrides && d.overrides->contains("textJust"));
       }},
      {{{"mode", "new"}, {"text", " <> "}}, 2, [](const doc::Dimension& d) { EXPECT_EQ(d.text, ""); }},
      {{{"mode", "new"}, {"text", "<>x"}}, 2, [](const doc::Dimension& d) { EXPECT_EQ(d.text, "<>x"); }},
      {{{"mode", "Rotate"}, {"angle", -90}}, 2,
       [](const doc::Dimension& d) { EXPECT_NEAR(d.text_rotation, 3 * kPi / 2, 1e-12); }},
      {{{"mode", "rotate"}, {"angle", 720}}, 2, [](const doc::Dimension& d) { EXPECT_EQ(d.text_rotation, 0); }},
      // Only the linear dimension takes an oblique angle; the radius one is not counted.
      {{{"mode", "oblique"}, {"angle", 30}}, 1, [](const doc::Dimension& d) {
         if (std::holds_alternative<doc::DimKind::Linear>(d.kind.v)) {
           EXPECT_NEAR(*d.marks.oblique, kPi / 6, 1e-12);
         } else {
           EXPECT_FALSE(d.marks.oblique);
         }
       }},
  };
  for (const Case& c : cases) {
    // Called by hand on top of GoogleTest's own call before the body, so that a case does not
    // build on the edits of the one before it. The handles are taken anew afterwards.
    SetUp();
    const doc::Handle a = linear({0, 0}, {10, 0}, 5), r = radius_dim({30, 0}, 4), l = line({0, -5}, {10, -5});
    {
      doc::Dimension& d = edit_dim(a);
      // Starts away from home, with a rotation, a user position and a justification, so that
      // `home` and a rotation of 720 have something to undo.
      d.text_rotation = 1, d.user_text_pos = true, d.overrides = doc::DimOverrides{{"textJust", base::JsonValue(Json(2))}};
    }
    Json args = c.args;
    args["handles"] = hexes({a, l, r});
    HandlerResult res = call("dimedit", args);
    ASSERT_TRUE(res) << args.dump() << ": " << res.error().text();
    // Equality of the whole object also proves that no `locked` key appears when nothing is
    // locked.
    EXPECT_EQ(*res, Json({{"changed", c.changed}})) << args.dump();
    c.check(dim(a));
    c.check(dim(r));
    EXPECT_FALSE(dim(a).block) << "an edited dimension is drawn again";
  }
}

TEST_F(DimeditCalls, ObliqueWithoutAngleRemovesIt) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5);
  // The `home` passed here must lose against the mode of the entry; otherwise no oblique angle
  // would be set.
  ASSERT_TRUE(call("dimedit.oblique", {{"handle", hex(a)}, {"angle", 15}, {"mode", "home"}}));
  EXPECT_TRUE(dim(a).marks.oblique);
  ASSERT_TRUE(call("dimedit.oblique", {{"handle", hex(a)}}));
  EXPECT_FALSE(dim(a).marks.oblique);
}

TEST_F(DimeditCalls, BadCallsChangeNothing) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), l = line({0, -5}, {10, -5});
  // Two dimensions on the layer that gets locked, so that both the singular and the plural message
  // can be provoked. They are created before the lock.
  const doc::Handle b = linear({0, 0}, {10, 0}, 8, "L"), c = linear({0, 0}, {10, 0}, 9, "L");
  lock_layer("L");
  // Cases without a mode run as `home`. The angle "45" is refused even so, `Shift` comes back in
  // lower case, and the last message counts 2 because the line among the handles is no dimension.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"handles", hexes({l})}}, "invalid parameters for `dimedit`: select dimensions"},
      {{{"handles", hexes({a})}, {"angle", "45"}}, "invalid parameters for `dimedit`: `angle` must be a number (degrees)"},
      {{{"handles", hexes({a})}, {"mode", "rotate"}}, "invalid parameters for `dimedit`: `angle` (degrees) is required"},
      {{{"handles", hexes({a})}, {"mode", "Shift"}},
       "invalid parameters for `dimedit`: unknown mode `shift` (home, new, rotate, oblique)"},
      {{{"handles", hexes({b})}}, "The object is on a locked layer."},
      {{{"handles", hexes({b, c, l})}}, "All 2 objects are on a locked layer."},
  };
  // One snapshot serves all six cases: a write by any of them shows after the loop, though not
  // which case made it.
  const doc::SharedDrawing before = doc().drawing;
  for (const auto& [args, message] : cases) EXPECT_EQ(error_of("dimedit", args), message) << args.dump();
  EXPECT_EQ(doc().drawing, before);
  // One free dimension among locked ones is edited; the locked ones are counted.
  EXPECT_EQ(*call("dimedit", {{"handles", hexes({b, a, c})}}), Json({{"changed", 1}, {"locked", 2}}));
}

TEST_F(DimeditCalls, DimteditMovesJustifiesAndTurnsTheText) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), l = line({0, -5}, {10, -5});
  // The text moves and the dimension line follows it.
  ASSERT_TRUE(call("dimtedit", {{"handles", hexes({a, l})}, {"at", {3, 9}}}));
  // The line handle given in the same call is passed over without an error.
  EXPECT_TRUE(dim(a).user_text_pos);
  EXPECT_EQ(dim(a).text_mid.x, 3);
  // Only the direction is checked, because the exact offset depends on the effective style and the
  // dimension scale.
  EXPECT_GT(dim(a).defpt.y, 5) << "the dimension line moved up toward the text";
  // Justified left: beside the first extension line, no user position.
  EXPECT_EQ(*call("dimtedit", {{"handle", hex(a)}, {"mode", "Left"}}), Json({{"changed", 1}}));
  EXPECT_FALSE(dim(a).user_text_pos);
  // 1 is the code dimtedit stores for left.
  EXPECT_EQ(dim(a).overrides->at("textJust").get(), Json(1));
  // The fixed-mode entries override the caller's mode.
  ASSERT_TRUE(call("dimtedit.home", {{"handle", hex(a)}, {"mode", "left"}}));
  // Accepts both outcomes of going home: no overrides at all, or overrides without this key.
  EXPECT_FALSE(dim(a).overrides && dim(a).overrides->contains("textJust"));
  EXPECT_EQ(error_of("dimtedit.angle", {{"handle", hex(a)}}),
            "invalid parameters for `dimtedit`: `angle` (degrees) is required");
  ASSERT_TRUE(call("dimtedit.angle", {{"handle", hex(a)}, {"angle", 45}}));
  EXPECT_NEAR(dim(a).text_rotation, kPi / 4, 1e-12);
  ASSERT_TRUE(call("dimtedit.angle", {{"handle", hex(a)}, {"angle", -30}}));
  // -30 degrees is -pi/6. Wrapped into one turn, as the rotate mode of dimedit does, it would be
  // 11 pi/6.
  EXPECT_NEAR(dim(a).text_rotation, -kPi / 6, 1e-12) << "the angle is stored as given";
  EXPECT_EQ(error_of("dimtedit", {{"handle", hex(l)}}), "invalid parameters for `dimtedit`: select dimensions");
}

TEST_F(DimeditCalls, OverridesKeepTheirNameOncePerFieldAndBadValuesAreIgnored) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), b = linear({0, 0}, {10, 0}, 8);
  // One known name in lower case and one unknown name: the known one is applied to both
  // dimensions, the other is reported and does not stop the call.
  HandlerResult r = call("dimoverride", {{"handles", hexes({a, b})}, {"dimtxt", 0.25}, {"DIMFOO", 1}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, Json({{"changed", 2}, {"ignored", {"DIMFOO"}}}));
  // The key keeps the caller's spelling, `dimtxt`, and is not turned into a canonical name.
  EXPECT_EQ(*dim(a).overrides, (doc::DimOverrides{{"dimtxt", base::JsonValue(Json(0.25))}}));
  // Another spelling of the same field replaces it.
  ASSERT_TRUE(call("dimoverride", {{"handle", hex(a)}, {"textHeight", 0.5}}));
  EXPECT_EQ(*dim(a).overrides, (doc::DimOverrides{{"textHeight", base::JsonValue(Json(0.5))}}));

  ASSERT_TRUE(call("dimoverride", {{"handle", hex(a)}, {"scale", 1}}));
  ASSERT_TRUE(call("dimoverride", {{"handle", hex(a)}, {"DIMSCALE", 2}}));
  // `scale` gave way to `DIMSCALE`, while the text height, a different field, stayed.
  EXPECT_EQ(*dim(a).overrides, (doc::DimOverrides{{"DIMSCALE", base::JsonValue(Json(2))},
                                                  {"textHeight", base::JsonValue(Json(0.5))}}));
  // The two keys use different naming styles, so this proves that both are understood when the
  // style is worked out.
  const doc::DimStyle effective = doc::dim_style_with_overrides(doc::standard_dim_style(), dim(a).overrides);
  EXPECT_EQ(effective.scale, 2.0);
  EXPECT_EQ(effective.text_height, 0.5);

  const doc::SharedDrawing before = doc().drawing;
  // DIMTXT is known but its value is not usable, so it counts as ignored too. The message lists
  // the names alphabetically, although DIMTXT was given first.
  EXPECT_EQ(error_of("dimoverride", {{"handle", hex(a)}, {"DIMTXT", "tall"}, {"DIMBAR", 2}}),
            "invalid parameters for `dimoverride`: no valid dimension variables given (ignored: DIMBAR, DIMTXT)");
  // A null value is not a way to remove an override; it is ignored like a bad one.
  EXPECT_EQ(error_of("dimoverride", {{"handle", hex(a)}, {"DIMTXT", Json()}}),
            "invalid parameters for `dimoverride`: no valid dimension variables given (ignored: DIMTXT)");
  // A string can be refused as well, here a text style name that the drawing does not have.
  EXPECT_EQ(error_of("dimoverride", {{"handle", hex(a)}, {"DIMTXSTY", "NoSuchStyle"}}),
            "invalid parameters for `dimoverride`: no valid dimension variables given (ignored: DIMTXSTY)");
  EXPECT_EQ(doc().drawing, before);
  // The names are judged before the dimensions' layers.
  const doc::Handle locked = linear({0, 0}, {10, 0}, 9, "L");
  lock_layer("L");
  // Both reasons to refuse apply, and the one about names must win. The next call has a valid name
  // and so gets as far as the layer.
  EXPECT_EQ(error_of("dimoverride", {{"handle", hex(locked)}, {"DIMFOO", 1}}),
            "invalid parameters for `dimoverride`: no valid dimension variables given (ignored: DIMFOO)");
  EXPECT_EQ(error_of("dimoverride", {{"handle", hex(locked)}, {"DIMASZ", 1}}), "The object is on a locked layer.");

  // The same values again still count each dimension and draw it again.
  ASSERT_TRUE(call("dimoverride", {{"handle", hex(b)}, {"DIMASZ", 0.3}}));
  (*doc::entity_for_edit(doc::drawing_make_mut(doc().drawing), b))->kind.get_if<doc::Dimension>()->block = "*D9";
  // Without `text`, the answer carries `ignored` even when it is empty.
  EXPECT_EQ(*call("dimoverride", {{"handle", hex(b)}, {"DIMASZ", 0.3}}), Json({{"changed", 1}, {"ignored", Json::array()}}));
  EXPECT_FALSE(dim(b).block);
  // Clear empties the overrides first, then stores the valid names given with it; names
  // it does not know are only reported.
  r = call("dimoverride", {{"handle", hex(b)}, {"clear", true}, {"DIMFOO", 1}});
  ASSERT_TRUE(r) << r.error().text();
  // DIMFOO alone was refused above; together with `clear` the call succeeds, since there is
  // something to do.
  EXPECT_EQ(*r, Json({{"changed", 1}, {"ignored", {"DIMFOO"}}}));
  // The optional itself is empty afterwards, not holding an empty map.
  EXPECT_FALSE(dim(b).overrides);
  ASSERT_TRUE(call("dimoverride", {{"handle", hex(b)}, {"DIMASZ", 0.3}}));
  ASSERT_TRUE(call("dimoverride", {{"handle", hex(b)}, {"clear", true}, {"DIMTXT", 0.4}}));
  // DIMASZ is gone and DIMTXT is there, which shows that clearing comes before storing.
  EXPECT_EQ(*dim(b).overrides, (doc::DimOverrides{{"DIMTXT", base::JsonValue(Json(0.4))}}));
  ASSERT_TRUE(call("dimoverride", {{"handles", hexes({a, b})}, {"clear", true}}));
  EXPECT_FALSE(dim(a).overrides);
  EXPECT_FALSE(dim(b).overrides);
}

TEST_F(DimeditCalls, OverrideTextGoesWithTheStyleOverrides) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), b = linear({0, 0}, {10, 0}, 8);
  // The text is not just "<>", so it is stored whole. No style name was given, so the answer has
  // no `ignored`.
  EXPECT_EQ(*call("dimoverride", {{"handles", hexes({a, b})}, {"text", "<> TYP"}}), Json({{"changed", 2}}));
  EXPECT_EQ(dim(b).text, "<> TYP");
  HandlerResult r = call("dimoverride", {{"handle", hex(a)}, {"text", "A"}, {"DIMSCALE", 2}, {"DIMNOPE", 1}});
  ASSERT_TRUE(r);
  // DIMSCALE is valid, so the style pass succeeds and the text is written in spite of the unknown
  // name.
  EXPECT_EQ(*r, Json({{"changed", 1}, {"ignored", {"DIMNOPE"}}}));
  EXPECT_EQ(dim(a).text, "A");
  EXPECT_EQ(dim(a).overrides->at("DIMSCALE").get(), Json(2));
  // A text that is not a string shows the measurement again.
  ASSERT_TRUE(call("dimoverride", {{"handle", hex(a)}, {"text", 5}}));
  EXPECT_EQ(dim(a).text, "");
}

TEST_F(DimeditCalls, ReassociateAttachesToTheObjectsUnderThePoints) {
  const doc::Handle l = line({0, 0}, {10, 0});
  // The points of `on` are the ends of the line; those of `off` lie far from any object.
  const doc::Handle on = linear({0, 0}, {10, 0}, 5), off = linear({50, 50}, {60, 50}, 55);
  HandlerResult r = call("dimreassociate", {{"handles", hexes({on, off})}});
  ASSERT_TRUE(r) << r.error().text();
  // Both references come from `on`: its two points sit on the two ends of the line, and `off` adds
  // none.
  EXPECT_EQ(*r, Json({{"dimensions", 2}, {"associated", 1}, {"points", 2}, {"message", "1 of 2 dimension(s) associated."}}));
  ASSERT_EQ(dim(on).assoc.size(), 2u);
  EXPECT_EQ(dim(on).assoc[0].handle, l);
  EXPECT_TRUE(std::holds_alternative<doc::DimSnap::Start>(dim(on).assoc[0].snap.v));
  EXPECT_TRUE(std::holds_alternative<doc::DimSnap::End>(dim(on).assoc[1].snap.v));

  // A radius dimension attaches to the circle it measures, not to another of that centre.
  add(doc::Circle{{30, 0, 0}, 2});
  // The circle of radius 2 was added first, so a search that took the first circle with this
  // centre would pick the wrong one.
  const doc::Handle circle = add(doc::Circle{{30, 0, 0}, 4});
  const doc::Handle rd = radius_dim({30, 0}, 4);
  ASSERT_TRUE(call("dimreassociate", {{"handle", hex(rd)}}));
  ASSERT_EQ(dim(rd).assoc.size(), 1u);
  EXPECT_EQ(dim(rd).assoc[0], (doc::DimAssoc{"p15", circle, {doc::DimSnap::OnCircle{0}}}));

  // `off` had no references to lose, so only one of the two is counted.
  EXPECT_EQ(*call("dimdisassociate", {{"handles", hexes({on, off})}}),
            Json({{"disassociated", 1}, {"message", "1 disassociated."}}));
  EXPECT_TRUE(dim(on).assoc.empty());
  // A dimension whose points lie on nothing loses its references.
  ASSERT_TRUE(call("dimreassociate", {{"handle", hex(on)}}));
  // The references are back before the line moves away, so that their loss below is a real change.
  ASSERT_EQ(dim(on).assoc.size(), 2u);
  ASSERT_TRUE(doc::set_entity_geometry(doc::drawing_make_mut(doc().drawing), l, doc::Line{{0, 20, 0}, {10, 20, 0}}));
  // The line now lies at y = 20 and the points of the dimension still at y = 0. The call succeeds
  // with 0 instead of failing.
  EXPECT_EQ(call("dimreassociate", {{"handle", hex(on)}})->at("message"), "0 of 1 dimension(s) associated.");
  EXPECT_TRUE(dim(on).assoc.empty());
}

TEST_F(DimeditCalls, MalformedArgumentsAreRefusedWithoutAFaultOrAChange) {
  // Gives a call that wrongly accepted bad arguments something to change.
  linear({0, 0}, {10, 0}, 5);
  const std::vector<Json> junk = {Json(), Json::array(), "x", 5, {{"handles", "zz"}}, {{"handles", {true}}},
                                  {{"handle", -1}}, {{"base", {1}}, {"at", "q"}, {"p1", {}}, {"spacing", "s"}}};
  const doc::SharedDrawing before = doc().drawing;
  // The list reaches beyond the dimension text calls to other commands, which must meet the same
  // demand.
  for (const char* id : {"dimedit", "dimedit.oblique", "dimtedit", "dimtedit.angle", "dimoverride", "dimoverride.clear",
                         "dimreassociate", "dimdisassociate", "dimjogline", "dimbreak", "diminspect", "dimspace",
                         "breakline", "tolerance"})
    for (const Json& args : junk) {
      HandlerResult r = call(id, args);
      if (!r) {
        // A call may succeed or refuse; only an internal error counts as a failure. The comparison
        // after the loops demands that neither outcome changed the drawing.
        EXPECT_FALSE(std::holds_alternative<CommandError::Internal>(r.error().v)) << id << " " << args.dump();
      }
    }
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(DimeditCalls, OverrideKeyHelpers) {
  doc::DimOverrides map{{"DIMTXT", base::JsonValue(Json(0.25))},
                        {"textHeight", base::JsonValue(Json(0.3))},
                        {"DIMASZ", base::JsonValue(Json(0.2))}};
  // Asked for in a third spelling, the field is found under both keys it is stored by. The entries
  // are moved out of the map, which leaves only DIMASZ.
  const auto taken = take_overrides_of_field(map, "dimtxt");
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].first, "DIMTXT");
  EXPECT_EQ(taken[1].first, "textHeight");
  EXPECT_EQ(map.size(), 1u);
  // Only the number is checked: two of the four arguments remain.
  EXPECT_EQ(override_args_map(Json{{"handles", Json::array()}, {"text", "x"}, {"DIMSCALE", 2}, {"handle", "1A"}}).size(), 2u);
  EXPECT_EQ(dim_style_args_map(Json{{"name", "A"}, {"current", true}, {"textHeight", 0.2}}).count("textHeight"), 1u);
  std::vector<doc::DimStyle> styles(2);
  // The names differ only in case, so they share the key `arch`, and the later style wins.
  styles[0].name = "Arch", styles[0].post = "first";
  styles[1].name = "ARCH", styles[1].post = "second";
  const auto posts = dim_style_posts_by_name(styles);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts.at("arch").first, "second");
}

}  // namespace
}  // namespace quodra::engine::testing
