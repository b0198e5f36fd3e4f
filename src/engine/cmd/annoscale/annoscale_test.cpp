// Annotation scales: the drawing's list by call and typed, the scales annotative objects
// carry, the visibility switch and the factor an object is shown at.
#include <nlohmann/json.hpp>

#include "doc/anno_scales.h"
#include "doc/entity_edits.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/cmd/annoscale/anno_scale_list.h"
#include "engine/cmd/annoscale/object_scales.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {
namespace {

// Drives the annotation scale commands in a live session, both as structured calls with JSON
// arguments and as typed input, and checks the drawing, the answers and the echoed lines. The
// fixture writes scales straight onto objects, so setting up a test does not depend on the
// commands being tested, and reads names back for comparison. Steps inside a test build on one
// another: a scale added, deleted or made current stays so for the steps after it. Two tests need
// no session and check the ratio parser and the line format alone.
struct AnnoScaleTest : testing::SessionFixture {
  // The lookup result is dereferenced unchecked, so a test may only name scales that are in the
  // drawing's list at that moment.
  doc::AnnoScale scale(std::string_view name) { return *find_anno_scale("test", drawing(), name); }
  // A text carrying the named scales (none: not annotative).
  doc::Handle text(std::initializer_list<std::string_view> scales, std::string layer = "0") {
    doc::Text t;
    t.value = "note";
    doc::Handle h = add(t, std::move(layer));
    set_scales(h, scales);
    return h;
  }
  void set_scales(doc::Handle h, std::initializer_list<std::string_view> scales) {
    // The scales are copied out before edit() asks for the mutable drawing, so nothing here points
    // into a list the edit might replace.
    std::vector<doc::AnnoScale> list;
    for (std::string_view n : scales) list.push_back(scale(n));
    // A fatal assertion can only be used in a function returning void, and it leaves just this
    // function: a caller such as text() carries on after a failure.
    ASSERT_TRUE(doc::edit_entity(edit(), h, [&](doc::Entity& e) {
      // Cleared first, so the call replaces the object's scales and does not append to them.
      e.common.set_anno_scales({});
      for (const doc::AnnoScale& s : list) e.common.anno_scales_mut().push_back(s);
    }));
  }
  std::vector<std::string> scales_of(doc::Handle h) {
    // Both ends of the span must come from the same entity, so no edit may come between the two
    // lookups. The handle has to exist.
    return annotation_scale_names(std::span(entity(h)->common.anno_scales().begin(), entity(h)->common.anno_scales().end()));
  }
  std::vector<std::string> list_names() { return annotation_scale_names(drawing().scales); }
  // Compares exactly, unlike the commands, which ignore ASCII case: it sees the stored spelling.
  bool listed(std::string_view name) {
    for (const doc::AnnoScale& s : drawing().scales)
      if (s.name == name) return true;
    return false;
  }
  // Success reads as "ok", so a table of cases can compare one string whatever the outcome.
  std::string error_of(std::string_view id, const Json& args) {
    HandlerResult r = call(id, args);
    return r ? std::string("ok") : r.error().text();
  }
};

TEST(AnnoScaleRatio, PaperAndDrawingUnits) {
  struct Case {
    const char* text;
    std::optional<std::pair<double, double>> want;
  };
  // The refusals cover each way out of the parser: no separator ("fifty", "150"), a side that is
  // no distance ("1:x"), and a value not above 0 ("1:0", "-1:5").
  const Case cases[] = {
      {"1:50", std::pair{1.0, 50.0}},   {"2=3", std::pair{2.0, 3.0}},  {"1/4\"=1'", std::pair{0.25, 12.0}},
      {" 1 : 25 ", std::pair{1.0, 25.0}}, {"1:0", std::nullopt},        {"-1:5", std::nullopt},
      {"fifty", std::nullopt},           {"1:x", std::nullopt},         {"150", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_scale_ratio(c.text), c.want) << c.text;
}

TEST(AnnoScaleLines, SixDecimalsWithoutExponents) {
  // The values probe the rounding: 2.54000001 loses its tail and its trailing zeros, a third stops
  // at six digits, 1e20 is written out in full, and 0.000001 is the smallest step that six
  // decimals can show.
  const std::vector<doc::AnnoScale> scales = {{"1:50", 1, 50},
                                              {"x", 1, 2.54000001},
                                              {"q", 0.25, 12},
                                              {"t", 1.0 / 3, 1e20},
                                              {"big", 1234567890123.123, 0.000001}};
  EXPECT_EQ(scale_list_lines(scales), (std::vector<std::string>{"  1:50  (1 paper = 50 drawing)",
                                                                "  x  (1 paper = 2.54 drawing)",
                                                                "  q  (0.25 paper = 12 drawing)",
                                                                "  t  (0.333333 paper = 100000000000000000000 drawing)",
                                                                "  big  (1234567890123.123 paper = 0.000001 drawing)"}));
}

TEST_F(AnnoScaleTest, ListCallsAddDeleteAndReset) {
  const std::size_t standard = drawing().scales.size();
  HandlerResult listed_only = call("scalelistedit", Json::object());
  ASSERT_TRUE(listed_only);
  EXPECT_EQ((*listed_only)["scales"].size(), standard);
  EXPECT_EQ((*listed_only)["current"], "1:1");

  // The name is stored trimmed, as the next check shows.
  ASSERT_TRUE(call("scalelistedit", {{"add", {{"name", " 1:25 "}, {"ratio", "1:25"}}}}));
  EXPECT_EQ(drawing().scales.back(), (doc::AnnoScale{"1:25", 1, 25}));
  ASSERT_TRUE(call("scalelistedit", {{"add", {{"name", "Detail"}, {"paperUnits", 2}, {"drawingUnits", 3}}}}));
  EXPECT_EQ(drawing().scales.back(), (doc::AnnoScale{"Detail", 2, 3}));
  // Delete runs before add: the scale comes back at the end.
  ASSERT_TRUE(call("scalelistedit", {{"delete", "1:2"}, {"add", {{"name", "1:2"}, {"ratio", "1:2"}}}}));
  EXPECT_EQ(list_names().back(), "1:2");
  // A delete trims its names and ignores case, so "detail" removes "Detail".
  ASSERT_TRUE(call("scalelistedit", {{"delete", {" 1:100 ", "detail"}}}));
  EXPECT_FALSE(listed("1:100"));
  EXPECT_FALSE(listed("Detail"));

  // A reset keeps the scales in use and the current one, after the standard list.
  doc::Handle t = text({"1:25"});
  // 1:25 is now both the current scale and the text's, two reasons for a reset to keep it.
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:25"}}));
  ASSERT_TRUE(call("scalelistedit", {{"reset", "METRIC"}}));
  // That is 17 metric scales plus 1:25, which is carried over once although it is in use twice.
  EXPECT_EQ(drawing().scales.size(), 18u);
  EXPECT_EQ(list_names().back(), "1:25");
  ASSERT_TRUE(call("scalelistedit", {{"reset", true}}));  // MEASUREMENT 0: the full list
  EXPECT_EQ(drawing().scales.size(), 34u);
  EXPECT_EQ(scales_of(t), (std::vector<std::string>{"1:25"}));
  EXPECT_EQ(doc::header_text_or(drawing().header, "CANNOSCALE", ""), "1:25");
  // The same `reset: true` now picks the metric list, as MEASUREMENT has become 1.
  set_var("MEASUREMENT", std::int64_t(1));
  ASSERT_TRUE(call("scalelistedit", {{"reset", true}}));
  EXPECT_EQ(drawing().scales.size(), 18u);
}

TEST_F(AnnoScaleTest, ListCallRefusalsChangeNothing) {
  (void)text({"1:20"});
  // With 1:20 on the text above and 1:50 current, the table can reach both refusals of a delete:
  // in use and current.
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:50"}}));
  const std::string p = "invalid parameters for `scalelistedit`: ";
  struct Case {
    Json args;
    std::string message;
  };
  // The two rows with a blank name differ in order of checks: without a ratio the missing units
  // are reported first, since arguments are read before the name is judged; with one, the name's
  // length is.
  const Case cases[] = {
      {{{"reset", "metres"}}, p + "`reset` is true, \"metric\" or \"imperial\""},
      {{{"delete", "1:7"}}, p + "`1:7` is not in the scale list"},
      {{{"delete", {"1:2", 5}}}, p + "scale names must be strings"},
      {{{"delete", 5}}, p + "expected a scale name or an array of scale names"},
      {{{"delete", "1:50"}}, p + "`1:50` is the current annotation scale"},
      {{{"delete", "1:20"}}, p + "`1:20` is used by annotative objects"},
      {{{"add", {{"ratio", "1:2"}}}}, p + "`add.name` is required"},
      {{{"add", {{"name", "x"}, {"ratio", "fifty"}}}}, p + "`fifty` is not a ratio such as 1:50"},
      {{{"add", {{"name", "   "}}}}, p + "`paperUnits` (number) is required"},
      {{{"add", {{"name", "   "}, {"ratio", "1:3"}}}}, p + "a scale name has 1 to 255 characters"},
      {{{"add", {{"name", std::string(256, 'n')}, {"ratio", "1:3"}}}}, p + "a scale name has 1 to 255 characters"},
      {{{"add", {{"name", "z"}, {"paperUnits", 0}, {"drawingUnits", 3}}}}, p + "paper and drawing units must be positive"},
      {{{"add", {{"name", "1:1"}, {"ratio", "1:1"}}}}, p + "a scale named `1:1` already exists"},
      // The delete went through before the add failed; the call is refused as a whole.
      {{{"delete", "1:2"}, {"add", {{"name", "1:4"}, {"ratio", "1:4"}}}}, p + "a scale named `1:4` already exists"},
      {{{"reset", "imperial"}, {"delete", "1:7"}}, p + "`1:7` is not in the scale list"},
  };
  // Starting from the metric list makes an undone reset visible: the last row switches to the
  // imperial choice before its delete fails, and a list left that way would no longer equal
  // `before`.
  set_var("MEASUREMENT", std::int64_t(1));
  ASSERT_TRUE(call("scalelistedit", {{"reset", true}}));
  const std::vector<std::string> before = list_names();
  for (const Case& c : cases) {
    EXPECT_EQ(error_of("scalelistedit", c.args), c.message) << c.args.dump();
    EXPECT_EQ(list_names(), before) << c.args.dump();
  }
  // 255 characters is the longest name allowed; the table above has the refusal at 256.
  EXPECT_EQ(error_of("scalelistedit", {{"add", {{"name", std::string(255, 'n')}, {"ratio", "1:3"}}}}), "ok");
  EXPECT_EQ(error_of("setvar", {{"name", "CANNOSCALE"}, {"value", "1:7"}}),
            "invalid parameters for `setvar`: `1:7` is not in the scale list");
  // The refused setvar left the earlier current scale in place.
  EXPECT_EQ(doc::header_text_or(drawing().header, "CANNOSCALE", ""), "1:50");
}

TEST_F(AnnoScaleTest, ObjectScalesAddedAndDeleted) {
  const doc::Handle a = text({"1:1"}), b = text({"1:1"}), line_h = line(0, 0, 1, 1);
  auto handles = [&](std::initializer_list<doc::Handle> hs) {
    Json out = Json::array();
    for (doc::Handle h : hs) out.push_back(hex(h));
    return out;
  };
  HandlerResult r = call("objectscale", {{"handles", handles({a, b})}, {"add", "1:50"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["changed"], 2);
  EXPECT_EQ((*r)["annotative"], 2);
  EXPECT_EQ((*r)["message"], "2 of 2 object(s) changed");
  EXPECT_EQ((*r)["objects"][0], (Json{{"handle", hex(a)}, {"scales", {"1:1", "1:50"}}}));

  // Again, in other letters, with a line among them: nothing to add, the line counted.
  r = call("objectscale", {{"handles", handles({a, line_h, b})}, {"add", "1:50"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["message"], "0 of 3 object(s) changed, 1 not annotative");
  // The line counts among the 3 objects of the message but gets no entry of its own in `objects`.
  EXPECT_EQ((*r)["objects"].size(), 2u);

  // The only scale stays; adds run before deletes.
  const doc::Handle c = text({"1:1"});
  r = call("objectscale", {{"handles", handles({c})}, {"delete", "1:1"}});
  EXPECT_EQ((*r)["message"], "0 of 1 object(s) changed, 1 scale(s) kept as an object's only scale");
  // Were the delete to run first, it would find no 1:50 and the add would leave two scales. The
  // object counts as changed even though it ends with the scale it began with.
  r = call("objectscale", {{"handles", handles({c})}, {"add", "1:50"}, {"delete", "1:50"}});
  EXPECT_EQ((*r)["changed"], 1);
  EXPECT_EQ(scales_of(c), (std::vector<std::string>{"1:1"}));
  // Deleting a name that is not in the drawing's list is accepted, while adding one is refused, as
  // the check on "1:5O" below shows.
  EXPECT_TRUE(call("objectscale", {{"handles", handles({c})}, {"delete", "1:7"}}));

  // The current scale removed, then added through the select-then-run calls.
  ASSERT_TRUE(call("aiobjectscaleremove", {{"handles", handles({a})}}));
  EXPECT_EQ(scales_of(a), (std::vector<std::string>{"1:50"}));
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:20"}}));
  ASSERT_TRUE(call("aiobjectscaleadd", {{"handles", handles({a, b})}}));
  // The new scale goes to the end, after the ones the object already had.
  EXPECT_EQ(scales_of(b), (std::vector<std::string>{"1:1", "1:50", "1:20"}));

  const std::string p = "invalid parameters for `objectscale`: ";
  // The address is kept to show that a refused call leaves the very same drawing in place, not an
  // equal copy.
  const doc::Drawing* before = &drawing();
  // The second name ends in the letter O, not a zero. One bad name refuses the whole call, the
  // good one beside it included.
  EXPECT_EQ(error_of("objectscale", {{"handles", handles({a})}, {"add", {"1:50", "1:5O"}}}), p + "`1:5O` is not in the scale list");
  EXPECT_EQ(error_of("objectscale", {{"handles", Json::array()}}), p + "nothing selected");
  // The select-then-run call reports its errors under the name `objectscale`.
  EXPECT_EQ(error_of("aiobjectscaleadd", {{"handles", 7}}), p + "nothing selected");
  EXPECT_EQ(&drawing(), before);
  // With the current scale unknown its fallback 1:1 is used; gone from the list, it fails.
  set_var("CANNOSCALE", std::string("nowhere"));
  EXPECT_EQ(error_of("scalelistedit", {{"delete", "1:1"}}),
            "invalid parameters for `scalelistedit`: `1:1` is the current annotation scale");
  // Erased directly, because the command has just refused to delete the scale that stands in as
  // current.
  std::erase_if(edit().scales, [](const doc::AnnoScale& x) { return x.name == "1:1"; });
  EXPECT_EQ(error_of("aiobjectscaleadd", {{"handles", handles({a})}}), p + "`1:1` is not in the scale list");
}

TEST_F(AnnoScaleTest, UpdateFollowsStylesAndResetCounts) {
  doc::TextStyle annotative;
  annotative.name = "Anno";
  annotative.annotative = true;
  edit().text_styles.push_back(annotative);
  doc::Text t;
  t.style = "Anno";
  // `wants` has an annotative style but no scales, `plain` has scales but no such style: the
  // update has to change them in opposite directions.
  const doc::Handle wants = add(t), plain = text({"1:1", "1:50"});
  doc::Hatch hatch;
  const doc::Handle hatched = add(hatch);
  set_scales(hatched, {"1:1"});
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:50"}}));
  const Json all = {hex(wants), hex(plain), hex(hatched), hex(line(0, 0, 1, 0))};
  HandlerResult r = call("annoupdate", {{"handles", all}});
  ASSERT_TRUE(r) << r.error().text();
  // The two are `wants`, which gains the current scale, and `plain`, which loses both of its own;
  // the hatch and the line do not count.
  EXPECT_EQ(*r, (Json{{"updated", 2}, {"message", "2 object(s) updated"}}));
  EXPECT_EQ(scales_of(wants), (std::vector<std::string>{"1:50"}));
  EXPECT_TRUE(scales_of(plain).empty());
  EXPECT_EQ(scales_of(hatched), (std::vector<std::string>{"1:1"})) << "hatches are left alone";
  // A second run finds nothing to change, so the update can be repeated without effect.
  EXPECT_EQ((*call("annoupdate", {{"handles", all}}))["updated"], 0);

  const doc::Drawing* before = &drawing();
  r = call("annoreset", {{"handles", all}});
  // `wants` and the hatch are the annotative objects left, as the update took the scales of
  // `plain`. The drawing itself is not replaced, only counted over.
  EXPECT_EQ(*r, (Json{{"objects", 2}, {"message", "2 annotative object(s) synchronized"}}));
  EXPECT_EQ(&drawing(), before);
}

TEST_F(AnnoScaleTest, AutoScaleAddsTheNewCurrentScaleOnUsableLayers) {
  // One text for each condition: annotative on a usable layer, annotative on a layer locked below,
  // and not annotative. Only the first may gain the new scale.
  const doc::Handle open = text({"1:1"}), locked = text({"1:1"}, "Locked"), plain = text({});
  lock_layer("Locked");
  s.settings.annoautoscale = true;
  // The leading space is trimmed before the value is stored.
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", " 1:20"}}));
  EXPECT_EQ(doc::header_text_or(drawing().header, "CANNOSCALE", ""), "1:20");
  EXPECT_EQ(scales_of(open), (std::vector<std::string>{"1:1", "1:20"}));
  EXPECT_EQ(scales_of(locked), (std::vector<std::string>{"1:1"}));
  EXPECT_TRUE(scales_of(plain).empty());
}

TEST_F(AnnoScaleTest, VisibilitySwitchAndDisplayFactor) {
  doc::remove_header_var(edit().header, "ANNOALLVISIBLE");
  // With the variable removed the first toggle gives 0, so a missing ANNOALLVISIBLE counts as on.
  EXPECT_EQ(*call("annovisible.toggle", Json::object()), (Json{{"annoallvisible", 0}}));
  EXPECT_EQ(*call("annovisible.toggle", Json::object()), (Json{{"annoallvisible", 1}}));
  set_var("ANNOALLVISIBLE", std::int64_t(5));
  // The value 5 toggles to 0 just as 1 does; the toggle does not write 6 or 4.
  EXPECT_EQ(*call("annovisible.toggle", Json::object()), (Json{{"annoallvisible", 0}}));
  // The call has a fixed value and ignores the `mode` it is given.
  EXPECT_EQ(*call("annovisible.all", {{"mode", 0}}), (Json{{"annoallvisible", 1}}));
  EXPECT_EQ(*call("annovisible.current", Json::object()), (Json{{"annoallvisible", 0}}));

  const doc::Handle t = text({"1:1", "1:50"});
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:50"}}));
  // The factor is drawing units over paper units, here 50 / 1, since the text carries the current
  // scale.
  EXPECT_DOUBLE_EQ(annotation_scale_factor(doc(), *entity(t)), 50.0);
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:20"}}));
  EXPECT_DOUBLE_EQ(annotation_scale_factor(doc(), *entity(t)), 20.0) << "hidden: shown at the current factor";
  ASSERT_TRUE(call("annovisible.all", Json::object()));
  // The text still lacks 1:20; now that it shows at every scale, its own first one, 1:1, sets the
  // factor in place of the current 20.
  EXPECT_DOUBLE_EQ(annotation_scale_factor(doc(), *entity(t)), 1.0) << "its first scale";
  // A user scale a hair away from 1:50 still matches.
  ASSERT_TRUE(call("scalelistedit", {{"add", {{"name", "near"}, {"paperUnits", 1}, {"drawingUnits", 50.0000000005}}}}));
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "near"}}));
  // The match takes the factor of the current scale and not the text's exact 50; EXPECT_DOUBLE_EQ
  // is tight enough to tell them apart. Without a match the result would be 1, from the text's
  // first scale.
  EXPECT_DOUBLE_EQ(annotation_scale_factor(doc(), *entity(t)), 50.0000000005);
  EXPECT_DOUBLE_EQ(annotation_scale_factor(doc(), *entity(line(0, 0, 1, 0))), 1.0);
}

// The in-place editor shows the edited text at the size the drawing shows it at.
TEST_F(AnnoScaleTest, EditedTextShowsAtItsAnnotationFactor) {
  const doc::Handle t = text({"1:1", "1:50"});
  ASSERT_TRUE(call("setvar", {{"name", "CANNOSCALE"}, {"value", "1:50"}}));
  TextEditorState existing{t, entity(t)->kind, 1, false};
  EXPECT_DOUBLE_EQ(edited_text_annotation_factor(s, existing), 50.0);
  // The state names a text without scales but holds the kind of the annotative one: the factor
  // follows the object behind the handle.
  EXPECT_DOUBLE_EQ(edited_text_annotation_factor(s, TextEditorState{text({}), entity(t)->kind, 1, false}), 1.0);
  EXPECT_DOUBLE_EQ(edited_text_annotation_factor(s, TextEditorState{doc::Handle{0xFFFFF}, entity(t)->kind, 1, false}), 1.0)
      << "no such object";

  // A new text under an annotative style takes the current scale.
  doc::TextStyle style;
  style.name = "Notes";
  style.annotative = true;
  edit().text_styles.push_back(style);
  doc::MText m;
  m.style = "Notes";
  // With no handle there is no object to ask, so the style named in the text decides.
  EXPECT_DOUBLE_EQ(edited_text_annotation_factor(s, TextEditorState{std::nullopt, m, 1, true}), 50.0);
  m.style = "Standard";
  EXPECT_DOUBLE_EQ(edited_text_annotation_factor(s, TextEditorState{std::nullopt, m, 1, true}), 1.0);

  Session empty = new_session();
  // A session without a drawing gives 1, even for a state that names a handle.
  EXPECT_DOUBLE_EQ(edited_text_annotation_factor(empty, existing), 1.0);
}

// A name already in the list is refused: a script ends there, its next answer never
// taken for the ratio.
TEST_F(AnnoScaleTest, ScaleListEditTakenNameEndsTheScript) {
  const std::size_t before = drawing().scales.size();
  ScriptWatch watch(s, true);
  // The run itself still returns a value; the refusal is picked up from the watch.
  EXPECT_TRUE(run_script(s, "scalelistedit\na\n1:1\n1:3\n\n").has_value());
  std::optional<ScriptRefusal> refused = watch.take_refusal();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->line, 3u);
  EXPECT_EQ(refused->message, "A scale named \"1:1\" already exists.");
  EXPECT_EQ(drawing().scales.size(), before);
}

TEST_F(AnnoScaleTest, ScaleListEditTyped) {
  const std::size_t standard = drawing().scales.size();
  type("scalelistedit");
  type("A");
  type("1:25");
  enter();  // the ratio's default 1:1, not the name
  EXPECT_EQ(drawing().scales.back(), (doc::AnnoScale{"1:25", 1, 1}));
  type("add");
  type("x");
  type("fifty");
  // A bad ratio asks again and keeps the name: the next answer, 1=2, still completes "x".
  EXPECT_EQ(last_echo(), "Enter a ratio such as 1:50.");
  type("1=2");
  EXPECT_EQ(drawing().scales.back(), (doc::AnnoScale{"x", 1, 2}));
  type("a");
  type("1:1");
  // A taken name goes back to the option prompt, so the "d" that follows is read as an option.
  EXPECT_EQ(last_echo(), "A scale named \"1:1\" already exists.");
  type("d");
  type("1:7");
  EXPECT_EQ(last_echo(), "invalid parameters for `scalelistedit`: `1:7` is not in the scale list");
  type("d");
  type("x");
  EXPECT_FALSE(listed("x"));
  type("zz");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  // An option is its whole word or its first letter, in any case; "ad" is neither.
  type("ad");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  EXPECT_EQ(active_prompt(s)->text, "Enter option");
  type("ADD");
  EXPECT_EQ(active_prompt(s)->text, "Enter name for new scale");
  // An empty name also returns to the options without adding anything.
  enter();
  type("r");
  type("no");
  // Of the scales added, only 1:25 is left, and answering "no" keeps it.
  EXPECT_EQ(drawing().scales.size(), standard + 1);
  type("r");
  type("Y");
  // No object uses 1:25 and it is not current, so the reset drops it.
  EXPECT_EQ(drawing().scales.size(), standard);
  ASSERT_TRUE(active_prompt(s));
  enter();
  EXPECT_FALSE(active_prompt(s)) << "Enter at the option prompt ends it";

  // Esc at the ratio prompt drops the pending name.
  type("-scalelistedit");
  type("a");
  type("pending");
  input(CommandInput::cancel());
  EXPECT_FALSE(listed("pending"));
}

TEST_F(AnnoScaleTest, ObjectScaleTyped) {
  const doc::Handle a = text({"1:1", "1:50"}), b = text({"1:50"}), l = line(0, 0, 1, 1);
  set_selection(s, {l});
  type("objectscale");
  // With no annotative object in the selection the command ends at once, without a prompt.
  EXPECT_EQ(last_echo(), "No annotative objects selected.");
  EXPECT_FALSE(active_prompt(s));

  set_selection(s, {a, b, l});
  type("-objectscale");
  ASSERT_TRUE(active_prompt(s));
  EXPECT_EQ(active_prompt(s)->text, "Enter an option");
  type("?");
  // Each scale is named once, in the order the objects bring them.
  EXPECT_EQ(last_echo(), "Scales of the selected objects: 1:1, 1:50");
  type("a");
  enter();  // the current scale, 1:1
  // `a` already has 1:1, so only `b` changes. The selected line is left out of the total, unlike
  // in the structured call, which counts it.
  EXPECT_EQ(last_echo(), "1 of 2 object(s) changed");
  type("a");
  type("1:7");
  EXPECT_EQ(last_echo(), "invalid parameters for `objectscale`: `1:7` is not in the scale list");
  type("d");
  type("1:7");
  EXPECT_EQ(last_echo(), "0 of 2 object(s) changed") << "a name outside the list deletes nothing";
  type("Delete");
  type("1:50");
  // Both texts had 1:50 beside 1:1, so the delete leaves each with one scale and neither is held
  // back as an only scale.
  EXPECT_EQ(last_echo(), "2 of 2 object(s) changed");
  EXPECT_EQ(scales_of(b), (std::vector<std::string>{"1:1"}));
  type("x");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  enter();
  EXPECT_FALSE(active_prompt(s));
}

}  // namespace
}  // namespace quodra::engine
