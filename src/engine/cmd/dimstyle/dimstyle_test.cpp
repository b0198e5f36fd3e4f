// Dimension styles by structured call and at the command line: creating, changing,
// listing, renaming, deleting, saving and restoring the current settings, overrides
// and the style tools.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/dimstyle/dim_style_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Each test gets a fresh session with one new drawing. The helpers come in two sets: call, ok and
// expect_refused run operations directly, while type, input and pick answer a running command as a
// user would.
struct DimStyles : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  // Changes the drawing around the operations, so test setup adds no undo step. Fetch it anew
  // after an operation rather than keeping the reference.
  doc::Drawing& edit() { return doc::drawing_make_mut(doc().drawing); }
  Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = edit();
    // The layer is made sure of first, so an entity never refers to a layer that the table lacks.
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  Handle dimension(std::string style = "Standard", std::string layer = "0", doc::DimOverrides overrides = {}) {
    doc::Dimension d;
    d.kind.v = doc::DimKind::Linear{};
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.defpt = {10, 5, 0};
    d.style = std::move(style);
    // The block name stands for an already built picture. Tests see that a dimension is to be
    // rebuilt by this field having been emptied.
    d.block = "*D1";
    // Left unset when empty, so that a plain dimension tests false for overrides.
    if (!overrides.empty()) d.overrides = std::move(overrides);
    return add(std::move(d), std::move(layer));
  }
  Handle line() { return add(doc::Line{{0, 0, 0}, {1, 0, 0}}); }
  // Dereferences without checking, so the handle must belong to a dimension in the drawing.
  const doc::Dimension& dim(Handle h) { return *(*doc::entity_by_handle(drawing(), h))->kind.get_if<doc::Dimension>(); }
  const doc::DimStyle* style(std::string_view name) { return doc::dim_style_by_name(drawing(), name); }
  std::string dimstyle_var() { return doc::header_text_or(drawing().header, "DIMSTYLE", "<none>"); }
  // Does nothing when no layer has this name, so the layer must exist first. Tests lock it only
  // after adding their entities.
  void lock_layer(const std::string& name) {
    for (doc::Layer& l : edit().layers)
      if (l.name == name) l.locked = true;
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  Json ok(std::string_view id, const Json& args) {
    auto r = call(id, args);
    EXPECT_TRUE(r) << id << " " << args.dump() << ": " << r.error().text();
    // After a failure a null value is returned, so the test reports the error text and goes on to
    // its other checks.
    return r ? *r : Json();
  }
  // The call fails with the text and leaves the drawing and the undo history alone.
  void expect_refused(std::string_view id, const Json& args, std::string_view text) {
    // Holding the shared drawing from before the call lets the two be compared directly
    // afterwards.
    const doc::SharedDrawing before = doc().drawing;
    const std::size_t steps = doc().undo.steps.size();
    auto r = call(id, args);
    ASSERT_FALSE(r) << id << " " << args.dump();
    EXPECT_EQ(r.error().text(), text) << id << " " << args.dump();
    EXPECT_EQ(doc().drawing, before) << id << " " << args.dump();
    EXPECT_EQ(doc().undo.steps.size(), steps);
  }
  // The result is dropped on purpose, since several tests type answers that are refused. They look
  // at the history and the drawing instead.
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  // Names the entity by handle, so no test depends on hitting geometry at a point.
  void pick(Handle h) { input(CommandInput{CommandInput::Pick{PickRecord{h, {}}}}); }
  std::vector<std::string> echoes_since(std::size_t from) {
    // The start is limited to the history's length, so a mark beyond the end gives an empty list
    // instead of an invalid range.
    return {s.history.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.history.size())), s.history.end()};
  }
  bool running() { return !prompt_line(s).empty() && prompt_line(s) != "Command: "; }
};

TEST(DimStyleVarListing, StandardInFixedColumns) {
  const std::vector<std::string> lines = dim_style_var_lines(doc::standard_dim_style());
  // One heading line and one line for each of the 69 variables counted further down.
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[0], "Dimension style: Standard");
  // The variable is padded to ten columns and the value to twenty, each followed by one space. The
  // eleven letters of DIMTFILLCLR below push their line one column to the right.
  EXPECT_EQ(lines[1], "DIMSCALE   1.0                  Dim scale overall");
  auto line_of = [&](std::string_view var) {
    for (const std::string& l : lines)
      if (l.starts_with(std::string(var) + " ")) return l;
    return std::string();
  };
  EXPECT_EQ(line_of("DIMTIH"), "DIMTIH     On                   Text inside align");
  EXPECT_EQ(line_of("DIMCLRD"), "DIMCLRD    ByBlock              Dim line color");
  // An empty text value is shown as a pair of quotes, so the column is not left blank.
  EXPECT_EQ(line_of("DIMBLK"), "DIMBLK     \"\"                   Arrowheads");
  EXPECT_EQ(line_of("DIMTFILL"), "DIMTFILL   0                    textFill");
  EXPECT_EQ(line_of("DIMTFILLCLR"), "DIMTFILLCLR ByBlock              textFillColor");  // not cut
  EXPECT_EQ(line_of("DIMDEC"), "DIMDEC     4                    Precision");

  const auto vars = dim_style_vars(doc::standard_dim_style());
  EXPECT_EQ(vars.size(), 69u);
  EXPECT_FALSE(vars.contains("name"));
  // The map is sorted by variable name, unlike the listing above, which opens with DIMSCALE.
  EXPECT_EQ(vars.begin()->first, "DIMADEC");
}

TEST(DimStyleVarListing, DifferencesInListingOrder) {
  doc::DimStyle a = doc::standard_dim_style();
  EXPECT_TRUE(dim_style_var_differences(a, a).empty());
  // The name and the annotative flag are not dimension variables, so changing only these gives no
  // row.
  doc::DimStyle renamed = a;
  renamed.name = "Other";
  renamed.annotative = true;
  EXPECT_TRUE(dim_style_var_differences(a, renamed).empty());
  doc::DimStyle b = a;
  b.decimals = 2;
  b.arrow_size = 0.25;
  // A value that is not a number still counts as one difference and is shown as "null".
  b.text_height = std::numeric_limits<double>::quiet_NaN();
  const auto rows = dim_style_var_differences(b, a);
  ASSERT_EQ(rows.size(), 3u);
  // Sorted by name, DIMDEC would come before DIMTXT. The rows follow the order of the listing
  // instead, where it comes after.
  EXPECT_EQ(rows[0].variable, "DIMASZ");
  // The value first belongs to the first argument, here b with 0.25.
  EXPECT_EQ(rows[0].first.get(), 0.25);
  EXPECT_EQ(rows[1].variable, "DIMTXT");
  EXPECT_EQ(dim_style_value_text(rows[1].first.get()), "null");
  EXPECT_EQ(rows[2].variable, "DIMDEC");
}

TEST_F(DimStyles, CreateFromCurrentStyleAndChange) {
  // Settings may be given by variable or by field name, and a number may come as text: "0.2" is
  // stored as 0.2.
  const Json r = ok("dimstyle", {{"name", "Arch"}, {"DIMASZ", 0.25}, {"textHeight", "0.2"}});
  EXPECT_EQ(r["current"], "Arch");
  EXPECT_EQ(r["styles"].back(), "Arch");
  EXPECT_FALSE(r.contains("ignored"));
  ASSERT_TRUE(style("Arch"));
  EXPECT_EQ(style("Arch")->arrow_size, 0.25);
  EXPECT_EQ(style("Arch")->text_height, 0.2);
  EXPECT_EQ(dimstyle_var(), "Arch");
  // Creating the style and making it current together count as one undo step.
  EXPECT_EQ(doc().undo.steps.size(), 1u);

  // A new style copies the current one (Arch), not "Standard".
  ok("dimstyle", {{"name", "  Next "}, {"current", false}});
  // The blanks around the name are removed before it is stored.
  EXPECT_EQ(style("Next")->name, "Next");
  EXPECT_EQ(style("Next")->arrow_size, 0.25);
  // With current set to false the new style is stored, but the drawing stays on Arch.
  EXPECT_EQ(dimstyle_var(), "Arch");

  // The field name sorts after the variable and wins; the name keeps the case given.
  ok("dimstyle", {{"name", "arch"}, {"DIMASZ", 1}, {"arrowSize", 2}});
  // Capital letters sort before small ones among the JSON keys, so DIMASZ sets 1 first and
  // arrowSize then replaces it with 2.
  EXPECT_EQ(style("Arch")->arrow_size, 2);
  EXPECT_EQ(style("Arch")->name, "Arch");
  // The header takes the spelling of the call while the table keeps "Arch". Lookups ignore case,
  // so both lead to the same style.
  EXPECT_EQ(dimstyle_var(), "arch");
  EXPECT_EQ(ok("dimstyle.current", {{"name", "arch"}})["current"], "Arch");

  // Values a setting cannot take, non-finite ones among them, are reported, not applied.
  const Json ignored =
      ok("dimstyle", {{"name", "Third"}, {"bogus", 1}, {"DIMDEC", 12}, {"Name", "x"}, {"DIMTXT", "nan"}, {"DIMGAP", 0.2}});
  // "Name" with a capital is not the name parameter and is reported like any unknown key. DIMGAP
  // is missing from the list because it was applied.
  EXPECT_EQ(ignored["ignored"], (Json{"DIMDEC", "DIMTXT", "Name", "bogus"}));
  EXPECT_EQ(ignored["message"], "Ignored invalid value for: DIMDEC, DIMTXT, Name, bogus");
  EXPECT_EQ(ignored["current"], "Third");
  // The refused "nan" leaves the height that Third copied from Arch, the current style when it was
  // created.
  EXPECT_EQ(style("Third")->text_height, style("Arch")->text_height);
  EXPECT_EQ(style("Third")->text_gap, 0.2);
}

TEST_F(DimStyles, StyleNamesAndRefusals) {
  // 255 characters are accepted here and 256 are refused in the table below, which pins the limit
  // from both sides.
  ok("dimstyle", {{"name", std::string(255, 'n')}});
  struct Case {
    const char* id;
    Json args;
    std::string text;
  };
  // The rows also pin which check comes first: renaming the absent "Nope" to "a*b" reports the bad
  // name, not the missing style. dimstyle.list does not trim, so " Standard" is not found, and
  // dimstyle.dimension reports its errors under `dimstyle`.
  const Case cases[] = {
      {"dimstyle", Json::array(), "invalid parameters for `dimstyle`: `name` is required"},
      {"dimstyle.dimension", {{"name", 3}}, "invalid parameters for `dimstyle`: `name` is required"},
      {"dimstyle", {{"name", "a/b"}}, "invalid parameters for `dimstyle`: bad style name"},
      {"dimstyle", {{"name", std::string(256, 'n')}}, "invalid parameters for `dimstyle`: bad style name"},
      {"dimstyle", {{"name", "   "}}, "invalid parameters for `dimstyle`: bad style name"},
      {"dimstyle.list", {{"name", " Standard"}}, "invalid parameters for `dimstyle.list`: no dimension style ` Standard`"},
      {"dimstyle.rename", {{"to", "x"}}, "invalid parameters for `dimstyle.rename`: `from` is required"},
      {"dimstyle.rename", {{"from", "x"}, {"to", "  "}}, "invalid parameters for `dimstyle.rename`: `to` is required"},
      {"dimstyle.rename", {{"from", "Standard"}, {"to", "S2"}},
       "invalid parameters for `dimstyle.rename`: the Standard style cannot be renamed"},
      {"dimstyle.rename", {{"from", "Nope"}, {"to", "Free"}},
       "invalid parameters for `dimstyle.rename`: no such dimension style"},
      {"dimstyle.rename", {{"from", "Nope"}, {"to", "a*b"}}, "invalid parameters for `dimstyle.rename`: bad style name"},
      {"dimstyle.delete", {{"name", "STANDARD"}},
       "invalid parameters for `dimstyle.delete`: the Standard style cannot be deleted"},
      {"dimstyle.delete", {{"name", "Nope"}}, "invalid parameters for `dimstyle.delete`: no dimension style `Nope`"},
      {"dimstyle.current", {{"name", "Nope"}}, "invalid parameters for `dimstyle.current`: no dimension style `Nope`"},
      {"dimstyle.current", Json::object(), "invalid parameters for `dimstyle.current`: `name` is required"},
  };
  for (const Case& c : cases) expect_refused(c.id, c.args, c.text);
}

TEST_F(DimStyles, ListWithVariables) {
  // A name that is not text counts as no name: the call succeeds and simply leaves the single
  // style out.
  const Json plain = ok("dimstyle.list", {{"name", 7}});
  EXPECT_FALSE(plain.contains("style"));
  EXPECT_EQ(plain["current"], "Standard");
  const Json full = ok("dimstyle.list", {{"name", "standard"}});
  // The style object holds all stored fields, whereas the variables leave out those, such as the
  // name, that are no dimension variable.
  EXPECT_EQ(full["style"].size(), doc::kDimStyleFieldCount);
  EXPECT_EQ(full["variables"].size(), 69u);
  EXPECT_EQ(full["variables"].begin().key(), "DIMADEC");
  EXPECT_EQ(full["variables"]["DIMASZ"], 0.18);
  // Listing only reads, so nothing is added to the undo history.
  EXPECT_EQ(doc().undo.steps.size(), 0u);
}

TEST_F(DimStyles, ChangingAStyleRebuildsItsDimensionsOnly) {
  ok("dimstyle", {{"name", "Arch"}, {"current", false}});
  // The first dimension names its style in capitals and must still be found as one that uses Arch.
  const Handle mine = dimension("ARCH"), other = dimension("Standard");
  // A dimension inside a block definition follows too.
  doc::Drawing& d = edit();
  doc::BlockDefinition b = doc::new_block_definition("B");
  // The copy brings along the filled block field, so its being emptied later can only come from
  // the style change.
  doc::Dimension inner = dim(mine);
  doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{0x900}, doc::default_common(), doc::EntityKind(inner)});
  d.blocks["B"] = std::make_shared<const doc::BlockDefinition>(std::move(b));

  // Arch was copied from Standard, whose arrow size is 0.18 already. Writing the same value must
  // leave the built picture in place.
  ok("dimstyle", {{"name", "Arch"}, {"DIMASZ", 0.18}, {"current", false}});  // no change
  EXPECT_TRUE(dim(mine).block);
  ok("dimstyle", {{"name", "Arch"}, {"textHeight", 0.3}, {"current", false}});
  // A real change empties the block of the dimension that uses Arch and leaves the one on Standard
  // alone.
  EXPECT_FALSE(dim(mine).block);
  EXPECT_TRUE(dim(other).block);
  const doc::SharedEntity* in_block = doc::store_entity_by_handle(drawing().blocks.at("B")->entities, Handle{0x900});
  EXPECT_FALSE((*in_block)->kind.get_if<doc::Dimension>()->block);

  expect_refused("dimstyle.delete", {{"name", "arch"}}, "invalid parameters for `dimstyle.delete`: dimension style `arch` is in use");
  // Arch is now both current and in use. The next refusal names the first of these, so that check
  // runs before the one for use.
  ok("dimstyle.current", {{"name", "Arch"}});
  expect_refused("dimstyle.delete", {{"name", "Arch"}},
                 "invalid parameters for `dimstyle.delete`: the current dimension style cannot be deleted");
}

TEST_F(DimStyles, RenameFollowsReferencesAndDeleteRemoves) {
  ok("dimstyle", {{"name", "Arch"}});
  // The reference is in small letters, so the rename has to follow it without regard to case.
  const Handle d1 = dimension("arch");
  // The clash with Standard is found although the letters differ in case.
  expect_refused("dimstyle.rename", {{"from", "Arch"}, {"to", "standard"}},
                 "invalid parameters for `dimstyle.rename`: a dimension style `standard` already exists");
  const Json r = ok("dimstyle.rename", {{"from", "Arch"}, {"to", " Plan "}});
  EXPECT_EQ(r["current"], "Plan");
  EXPECT_EQ(r["styles"].back(), "Plan");
  EXPECT_EQ(dim(d1).style, "Plan");
  // The new name matches the style itself when case is ignored, and that must not count as a
  // clash.
  ok("dimstyle.rename", {{"from", "Plan"}, {"to", "PLAN"}});  // letter case only
  EXPECT_EQ(style("plan")->name, "PLAN");

  ok("dimstyle", {{"name", "Spare"}, {"current", false}});
  const Json after = ok("dimstyle.delete", {{"name", "spare"}});
  // The remaining styles keep their order, with the renamed one still in its place.
  EXPECT_EQ(after["styles"], (Json{"Standard", "PLAN"}));
}

TEST_F(DimStyles, SaveRestoreStatusVariables) {
  // An override in the header: the current settings differ from "Standard".
  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMASZ", 0.5}}));
  // Saving stores the settings in force, so Big gets the overridden 0.5 and not the 0.18 of
  // Standard.
  const Json saved = ok("-dimstyle", {{"option", "save"}, {"name", " Big "}});
  EXPECT_EQ(saved, (Json{{"style", "Big"}}));
  EXPECT_EQ(style("Big")->arrow_size, 0.5);
  EXPECT_EQ(dimstyle_var(), "Big");
  // Big now holds the override's value itself and is current, so nothing differs from it any more.
  EXPECT_TRUE(doc::effective_dim_style(drawing()).empty());
  expect_refused("-dimstyle", {{"option", "save"}, {"name", "big"}},
                 "invalid parameters for `-dimstyle`: a dimension style `big` already exists");
  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMDEC", 2}}));
  // Replacing keeps the stored spelling: the call says "big" and the answer is "Big".
  EXPECT_EQ(ok("-dimstyle", {{"option", "save"}, {"name", "big"}, {"replace", true}}), (Json{{"style", "Big"}}));
  EXPECT_EQ(style("Big")->decimals, 2);
  EXPECT_EQ(ok("-dimstyle", {{"option", "annotative"}, {"name", "Ann"}, {"annotative", false}})["style"], "Ann");
  // The annotative option decides by itself; the flag given as false beside it has no effect.
  EXPECT_TRUE(style("Ann")->annotative);

  // The option is read without regard to case or surrounding blanks.
  EXPECT_EQ(ok("-dimstyle", {{"option", " LIST "}})["styles"], (Json{"Standard", "Big", "Ann"}));
  // The pattern ignores case too, so "b*" finds Big.
  EXPECT_EQ(ok("-dimstyle", {{"option", "?"}, {"pattern", "b*"}})["styles"], (Json{"Big"}));
  EXPECT_EQ(ok("-dimstyle", {{"option", "restore"}, {"name", "standard"}}), (Json{{"current", "Standard"}}));
  // Restoring Standard has dropped the overrides, so the status equals the plain style.
  EXPECT_EQ(ok("-dimstyle", {{"option", "status"}})["variables"], dim_style_vars_json(doc::standard_dim_style()));

  // Variables by name ignore the current overrides; through a dimension they include its own.
  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMASZ", 0.7}}));
  EXPECT_EQ(ok("-dimstyle", {{"option", "variables"}, {"name", "Standard"}})["variables"]["DIMASZ"], 0.18);
  EXPECT_EQ(ok("-dimstyle", {{"option", "status"}})["variables"]["DIMASZ"], 0.7);
  const Handle d = dimension("Big", "0", {{"DIMTXT", base::JsonValue(Json(0.4))}});
  // Both a handle and a name are given, and the handle wins: the answer is Big, not Standard.
  const Json v = ok("-dimstyle", {{"option", "variables"}, {"handle", doc::handle_hex(d)}, {"name", "Standard"}});
  EXPECT_EQ(v["style"], "Big");
  EXPECT_EQ(v["variables"]["DIMTXT"], 0.4);
  EXPECT_EQ(ok("-dimstyle", {{"option", "restore"}, {"handle", doc::handle_hex(d)}})["current"], "Big");
  // A handle given as a real is no handle: the name is used.
  EXPECT_EQ(ok("-dimstyle", {{"option", "variables"}, {"handle", 1.5}, {"name", "Ann"}})["style"], "Ann");

  struct Case {
    Json args;
    std::string text;
  };
  const std::string p = "invalid parameters for `-dimstyle`: ";
  // An option that is not text is treated as if it were absent and gives the same error as an
  // empty call. An empty text is an unknown option instead, with its own message.
  const Case cases[] = {
      {Json::object(), p + "`name` or `handle` is required"},
      {{{"option", 5}}, p + "`name` or `handle` is required"},
      {{{"option", ""}}, p + "`option` is save, annotative, restore, status, variables, apply or list"},
      {{{"option", "save"}}, p + "`name` is required"},
      {{{"option", "save"}, {"name", "a;b"}}, p + "bad style name"},
      {{{"option", "restore"}, {"name", "Nope"}}, p + "no dimension style `Nope`"},
      {{{"option", "variables"}, {"handle", doc::handle_hex(line())}}, p + "not a dimension"},
  };
  for (const Case& c : cases) expect_refused("-dimstyle", c.args, c.text);
}

TEST_F(DimStyles, ApplyGivesTheCurrentSettings) {
  ok("dimstyle", {{"name", "Arch"}});
  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMTXT", 0.3}}));
  edit().layers.push_back(doc::Layer{.name = "L"});
  const Handle a = dimension("Standard"), b = dimension("Standard", "L"), c = dimension("Standard", "L"), l = line();
  // The lock comes after the dimensions have been placed on the layer.
  lock_layer("L");
  const Json r = ok("-dimstyle", {{"option", "apply"}, {"handles", {doc::handle_hex(a), doc::handle_hex(b),
                                                                     doc::handle_hex(c), doc::handle_hex(l)}}});
  // The two dimensions on layer L are counted as locked, and the line appears in neither number.
  EXPECT_EQ(r, (Json{{"changed", 1}, {"locked", 2}}));
  EXPECT_EQ(dim(a).style, "Arch");
  ASSERT_TRUE(dim(a).overrides);
  // The dimension receives the style and, separately, the current override. It is stored under the
  // field name although it was given as DIMTXT.
  EXPECT_EQ(dim(a).overrides->at("textHeight").get(), 0.3);
  EXPECT_FALSE(dim(a).block);
  // An empty list is no error; it changes nothing, and the answer has no locked count.
  EXPECT_EQ(ok("-dimstyle", {{"option", "apply"}, {"handles", Json::array()}}), (Json{{"changed", 0}}));
  // With at least one free dimension the locked ones are only counted. When all of them are
  // locked, the call is refused.
  expect_refused("-dimstyle", {{"option", "apply"}, {"handles", {doc::handle_hex(b), doc::handle_hex(c)}}},
                 "All 2 objects are on a locked layer.");
}

TEST_F(DimStyles, OverridesCheckedThenWritten) {
  EXPECT_EQ(ok("dimstyle.overrides", Json::object()), (Json{{"overrides", Json::object()}}));
  EXPECT_EQ(doc().undo.steps.size(), 0u);  // nothing changed, nothing recorded
  // textHeight sorts after DIMTXT and wins; small letters name a variable too.
  Json r = ok("dimstyle.overrides", {{"DIMTXT", 0.25}, {"textHeight", 0.3}, {"dimasz", 0.2}});
  // The answer uses field names whichever form was given, with 0.3 from textHeight in place of the
  // 0.25 from DIMTXT.
  EXPECT_EQ(r["overrides"], (Json{{"arrowSize", 0.2}, {"textHeight", 0.3}}));
  struct Colour {
    Json given;
    std::int64_t number;
  };
  // A colour may come as a name or as red, green and blue parts, and the header holds a number in
  // each case: "255,0,0" ends as 1, the same as "red".
  for (const Colour& c : {Colour{"red", 1}, {"ByLayer", 256}, {"ByBlock", 0}, {"255,0,0", 1}}) {
    ASSERT_TRUE(call("dimstyle.overrides", {{"DIMCLRD", c.given}})) << c.given;
    EXPECT_EQ(doc::header_int_or(drawing().header, "DIMCLRD", -1), c.number) << c.given;
  }
  // Setting a variable back to the style's value removes that override.
  r = ok("dimstyle.overrides", {{"DIMASZ", 0.18}, {"DIMCLRD", "ByBlock"}});
  // Both values equal those of Standard, so only the text height remains as an override.
  EXPECT_EQ(r["overrides"], (Json{{"textHeight", 0.3}}));

  const std::string p = "invalid parameters for `dimstyle.overrides`: ";
  // Variables may be written in small letters, but "Annotative" and "Clear" with a capital are
  // refused, and so is an unknown name such as DIMTXTT.
  expect_refused("dimstyle.overrides", {{"name", "x"}}, p + "`name` is not a dimension variable");
  expect_refused("dimstyle.overrides", {{"Annotative", true}}, p + "`Annotative` is not a dimension variable");
  expect_refused("dimstyle.overrides", {{"Clear", true}}, p + "`Clear` is not a dimension variable");
  expect_refused("dimstyle.overrides", {{"DIMTXTT", 1}}, p + "`DIMTXTT` is not a dimension variable");
  // One unusable value stops the whole call, not even the good ones are written.
  for (const char* bad : {"abc", "nan", "inf", "-1e999"})
    expect_refused("dimstyle.overrides", {{"DIMASZ", 0.5}, {"DIMTXT", bad}}, p + "unusable values for textHeight");

  EXPECT_EQ(ok("dimstyle.overrides", {{"clear", true}}), (Json{{"overrides", Json::object()}}));
  // Clearing writes the style's own value back to the header: the height is 0.18 again, not 0.3.
  EXPECT_EQ(doc::header_real_or(drawing().header, "DIMTXT", -1), 0.18);
}

TEST_F(DimStyles, SaveDimensionAsStyleClearAndUpdate) {
  edit().layers.push_back(doc::Layer{.name = "L"});
  // No style called Missing exists, so saving this dimension has to start from another style's
  // values.
  const Handle d = dimension("Missing", "0", {{"DIMASZ", base::JsonValue(Json(0.4))}});
  const Handle locked = dimension("Standard", "L", {{"DIMASZ", base::JsonValue(Json(0.4))}});
  const Handle l = line();
  lock_layer("L");
  const std::string p = "invalid parameters for `dimstyle.saveas`: ";
  expect_refused("dimstyle.saveas", {{"handle", doc::handle_hex(d)}}, p + "`name` is required");
  expect_refused("dimstyle.saveas", {{"handle", doc::handle_hex(d)}, {"name", "a,b"}}, p + "bad style name");
  expect_refused("dimstyle.saveas", {{"handle", doc::handle_hex(d)}, {"name", "STANDARD"}},
                 p + "a dimension style `STANDARD` already exists");
  expect_refused("dimstyle.saveas", {{"handle", doc::handle_hex(l)}, {"name", "X"}}, p + "select a dimension");
  expect_refused("dimstyle.saveas", {{"handle", doc::handle_hex(locked)}, {"name", "X"}},
                 "The object is on a locked layer.");

  // The next call gives no handle, so the selection is used; the line in it is passed over and the
  // dimension taken.
  set_selection(s, {l, d});
  EXPECT_EQ(ok("dimstyle.saveas", {{"name", " Mine "}}), (Json{{"style", "Mine"}, {"handle", doc::handle_hex(d)}}));
  EXPECT_EQ(style("Mine")->arrow_size, 0.4);  // "Standard" (the style is missing) with the override
  EXPECT_EQ(dim(d).style, "Mine");
  // The override has become part of the new style and is no longer kept on the dimension.
  EXPECT_FALSE(dim(d).overrides);
  // Saving from a dimension does not make the new style current.
  EXPECT_EQ(dimstyle_var(), "Standard");

  const Handle other = dimension("Standard", "0", {{"DIMTXT", base::JsonValue(Json(0.5))}});
  const Json all = {{"handles", {doc::handle_hex(other), doc::handle_hex(locked), doc::handle_hex(l)}}};
  // The line is left out of all three results: one dimension is cleared, one is locked and the
  // ignored list stays empty.
  EXPECT_EQ(ok("dimoverride.clear", all), (Json{{"changed", 1}, {"ignored", Json::array()}, {"locked", 1}}));
  EXPECT_FALSE(dim(other).overrides);
  EXPECT_TRUE(dim(locked).overrides);

  const Handle kept = dimension("Mine", "0", {{"DIMTXT", base::JsonValue(Json(0.5))}});
  EXPECT_EQ(ok("dimstyle.update", {{"handles", {doc::handle_hex(kept), doc::handle_hex(locked)}}}),
            (Json{{"updated", 1}, {"locked", 1}}));
  EXPECT_EQ(dim(kept).style, "Standard");
  // Updating moves the dimension to the current style but keeps its own overrides, unlike the
  // clearing above.
  EXPECT_TRUE(dim(kept).overrides);
}

// Started from the menu with nothing selected, Update asks for the dimensions instead of
// doing nothing.
TEST_F(DimStyles, TypedUpdateAsksForDimensions) {
  const Handle d = dimension("Other");
  type("dimstyle.update");
  ASSERT_TRUE(s.running.has_value());
  // The typed command is waiting for objects and must not have changed anything yet.
  EXPECT_EQ(dim(d).style, "Other");
  input(CommandInput::handles({d}));
  // The handles only add to the selection; Enter closes it and carries out the update.
  input(CommandInput::enter());
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(dim(d).style, "Standard");
}

TEST_F(DimStyles, PromptSaveConfirmAndStatus) {
  // The override makes the opening line say "(with overrides)" and gives the saved style a value
  // that differs from Standard.
  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMASZ", 0.5}}));
  std::size_t mark = s.history.size();
  type("-dimstyle");
  auto echoed = echoes_since(mark);
  ASSERT_FALSE(echoed.empty());
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "Current dimension style: Standard (with overrides)  Annotative: No"),
            echoed.end());
  type("s");
  type("bad*name");  // refused, asked again
  EXPECT_NE(s.history.back().find("bad style name"), std::string::npos);
  // The refused name left the command at the same question, so this answer is taken as the name.
  type("Big");
  EXPECT_EQ(style("Big")->arrow_size, 0.5);
  EXPECT_EQ(dimstyle_var(), "Big");

  // Saving over an existing name asks first; anything but yes goes back to the name.
  type("-dimstyle");
  type("an");
  // This "no" has to last through the two returns to the name question below, until Other is saved
  // without the flag.
  type("n");
  type("BIG");
  type("x");
  type("BIG");
  type("ye");  // not yes either: only y and yes redefine
  type("Other");
  EXPECT_TRUE(style("Other"));
  EXPECT_FALSE(style("Other")->annotative);
  type("-dimstyle");
  type("an");
  // Enter takes the offered yes, so redefining Other turns its annotative flag on.
  type("");
  type("other");
  type("y");
  EXPECT_TRUE(style("Other")->annotative);
  // Redefining under "other" keeps the spelling already stored.
  EXPECT_EQ(style("Other")->name, "Other");

  mark = s.history.size();
  type("-dimstyle");
  type("st");
  echoed = echoes_since(mark);
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "Dimension style: Other"), echoed.end());
  // The 0.5 was saved into Big and passed from there into Other, since each save copies the
  // current settings.
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "DIMASZ     0.5                  Arrow size"), echoed.end());
}

TEST_F(DimStyles, PromptRestoreDifferencesVariablesApplyList) {
  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMASZ", 0.5}}));
  const Handle d = dimension("Standard", "0", {{"DIMTXT", base::JsonValue(Json(0.4))}});
  const Handle l = line();

  std::size_t mark = s.history.size();
  type("-dimstyle");
  type("r");
  type("~Standard");
  auto echoed = echoes_since(mark);
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "Differences between Standard and current settings:"), echoed.end());
  // The stored value comes first and the current one second.
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "DIMASZ     0.18                 0.5"), echoed.end());
  // The comparison left the name question open, so this is another answer to it, and after the
  // error "standard" is taken as well.
  type("Nope");
  EXPECT_EQ(s.history.back(), "invalid parameters for `-dimstyle`: no dimension style `Nope`");
  type("standard");
  // Restoring a style discards the overrides that were in force.
  EXPECT_TRUE(doc::effective_dim_style(drawing()).empty());

  mark = s.history.size();
  type("-dimstyle");
  type("v");
  // Enter at the name question switches to picking a dimension.
  type("");
  pick(l);
  // The line is refused without ending the command, so the next pick still counts.
  EXPECT_EQ(s.history.back(), "Select a dimension.");
  pick(d);
  echoed = echoes_since(mark);
  // The listing shows the dimension's own 0.4, not the height stored in Standard.
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "DIMTXT     0.4                  Text height"), echoed.end());

  ASSERT_TRUE(call("dimstyle.overrides", {{"DIMASZ", 0.6}}));
  type("-dimstyle");
  type("a");
  input(CommandInput::handles({d, l}));
  input(CommandInput::enter());
  // Two objects were given, but the line is not counted.
  EXPECT_EQ(s.history.back(), "1 dimension(s) take the current settings.");
  EXPECT_EQ(dim(d).overrides->at("arrowSize").get(), 0.6);
  EXPECT_TRUE(selection_handles(s).empty());

  type("-dimstyle");
  type("?");
  type("");
  EXPECT_EQ(s.history.back(), "Named dimension styles: Standard");
  type("-dimstyle");
  type("?");
  type("zz*");
  // A pattern that matches nothing gives "none" rather than an error.
  EXPECT_EQ(s.history.back(), "Named dimension styles: none");
  // Only whole option words and short forms: a longer abbreviation is no option.
  for (std::string_view answer : {"bogus", "sta", "sav"}) {
    type("-dimstyle");
    type(answer);
    EXPECT_EQ(s.history.back(), "Enter one of the options.") << answer;
    // The refused answer leaves the command running, so each round has to end it before the next
    // one starts.
    EXPECT_TRUE(s.running) << answer;
    input(CommandInput::keyword("STatus"));  // a chosen option word still works
    EXPECT_FALSE(s.running) << answer;
  }
}

TEST_F(DimStyles, TypedOverrideClearAsksForTheDimensions) {
  const Handle d = dimension("Standard", "0", {{"DIMASZ", base::JsonValue(Json(0.4))}});
  type("dimoverride.clear");
  ASSERT_TRUE(s.running);
  // Typing the command alone must clear nothing; the override goes only after the selection is
  // closed with Enter.
  EXPECT_TRUE(dim(d).overrides);
  input(CommandInput::handles({d}));
  input(CommandInput::enter());
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(dim(d).overrides);
}

TEST_F(DimStyles, SaveAsPromptAsksForTheDimensionFirst) {
  const Handle d = dimension("Standard", "0", {{"DIMASZ", base::JsonValue(Json(0.4))}});
  const Handle l = line();
  // A selection without a dimension does not answer the first question, so the command still asks
  // for one.
  set_selection(s, {l});
  type("dimstyle.saveas");
  pick(l);
  EXPECT_EQ(s.history.back(), "Select a dimension.");
  pick(d);
  type("Mine");
  EXPECT_EQ(s.history.back(), "Dimension style Mine created from the dimension.");
  EXPECT_EQ(style("Mine")->arrow_size, 0.4);

  // Now the selection holds a dimension after the line, and the first answer typed is already the
  // name.
  set_selection(s, {l, d});
  type("dimstyle.saveas");
  type("mine");  // taken: the error, asked again
  EXPECT_EQ(s.history.back(), "invalid parameters for `dimstyle.saveas`: a dimension style `mine` already exists");
  // Enter leaves at the name question without saving, so only Standard and Mine are in the table.
  input(CommandInput::enter());
  EXPECT_EQ(drawing().dim_styles.size(), 2u);
}

}  // namespace
}  // namespace quodra::engine
