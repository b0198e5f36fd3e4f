// The text-style calls: create and change, current, rename with every reference,
// delete guarded by use, and the refresh of dimensions set in a changed style.
#include <numbers>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/annotation/text_style_references.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Runs the text-style calls by id through a session and then looks at the drawing itself. Calls
// meant to succeed go through `ok`, while refusals use `call` so that their text can be compared.
// The helpers build objects that name a style, often in another letter case, to show that matching
// ignores case, or with blanks around the name, to show that it does not trim. TextStyleUsers
// needs no session and works on a bare drawing.
struct TextStyles : testing::SessionFixture {
  // A failure is recorded with the id, arguments and error text, and null is answered so the test
  // runs on.
  Json ok(std::string_view id, const Json& args) {
    auto r = call(id, args);
    EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
  // The pointer leads into the drawing's own list, so look the style up again after a call that
  // may change it.
  const doc::TextStyle* style(std::string_view name) {
    for (const doc::TextStyle& t : drawing().text_styles)
      if (base::ascii_iequal(t.name, name)) return &t;
    return nullptr;
  }
  // The fallback "-" differs from the "Standard" the calls use, so an unset variable shows up as
  // unset.
  std::string textstyle() { return doc::header_text_or(drawing().header, "TEXTSTYLE", "-"); }
  doc::Handle text(std::string style_name) {
    doc::Text t;
    t.value = "x";
    t.style = std::move(style_name);
    return add(t);
  }
  // Starts with a block, so the dimension counts as built until a refresh clears it. Without an
  // argument it has no overrides and names no text style itself.
  doc::Dimension dimension(std::optional<std::string> text_style_override) {
    doc::Dimension dim;
    dim.block = "*D1";
    if (text_style_override) dim.overrides = doc::DimOverrides{{"DIMTXSTY", Json(*text_style_override)}};
    return dim;
  }
  // The entity always gets handle 0x900, by which the rename test finds it again inside the block.
  void put_in_block(std::string name, doc::EntityKind kind) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{0x900}, doc::default_common(), std::move(kind)});
    edit().blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
};

TEST_F(TextStyles, CreateTakesFixedDefaultsAndBecomesCurrentAsTyped) {
  // This style is made current with settings of its own, so the next one shows that defaults are
  // not taken from the current style.
  ok("style", {{"name", "Wide"}, {"widthFactor", 2}, {"height", 3}});
  Json r = ok("style", {{"name", " Notes "}});
  // New styles are appended, so the last row is the one just created.
  const Json& row = r["styles"].back();
  EXPECT_EQ(row["name"], "Notes");
  EXPECT_EQ(row["font"], "Vantel Stroke");
  EXPECT_EQ(row["height"], 0.0);
  EXPECT_EQ(row["widthFactor"], 1.0);
  EXPECT_EQ(row["oblique"], 0.0);
  EXPECT_EQ(row["current"], true);
  EXPECT_EQ(r["current"], "Notes");

  // The style exists and `current` is false, so TEXTSTYLE must stay as it is.
  ok("style", {{"name", "WIDE"}, {"current", false}});
  EXPECT_EQ(textstyle(), "Notes");
  // Nothing in the style changes here, yet `current` defaults to true: TEXTSTYLE takes "WIDE" as
  // typed and the list keeps "Wide".
  ok("style", {{"name", "WIDE"}});
  EXPECT_EQ(textstyle(), "WIDE");
  EXPECT_EQ(style("wide")->name, "Wide");
  // Unlike `style`, this call writes the list's spelling, so "notes" gives "Notes".
  EXPECT_EQ(ok("style.current", {{"name", "notes"}}), Json(nullptr));
  EXPECT_EQ(textstyle(), "Notes");
}

TEST_F(TextStyles, SettingsOutOfRangeAreSkipped) {
  // Mostly values other than the defaults, so a setting wrongly reset by the next call would show.
  ok("style", {{"name", "S"}, {"font", "Some Face"}, {"bigFont", "big.shx"}, {"oblique", 30}, {"height", 0.25},
               {"backwards", true}, {"current", false}});
  // Three numbers out of range and one text where a boolean belongs. The blank font merely keeps
  // the old one and is not reported.
  const Json skipped = ok("style", {{"name", "S"}, {"height", -1}, {"widthFactor", 150}, {"oblique", 86},
                                    {"font", "   "}, {"vertical", "yes"}, {"current", false}});
  // The answer names what did not take, so a dialog can say so beside its field.
  EXPECT_EQ(skipped["ignored"], (Json{"height", "widthFactor", "oblique", "vertical"}));
  const doc::TextStyle* s = style("S");
  EXPECT_EQ(s->font, "Some Face");
  // 30 degrees is pi/6 in radians, and the refused 86 has not replaced it.
  EXPECT_DOUBLE_EQ(s->oblique, std::numbers::pi / 6);
  EXPECT_EQ(s->height, 0.25);
  EXPECT_EQ(s->width_factor, 1.0);
  EXPECT_TRUE(s->backwards);
  EXPECT_FALSE(s->vertical);
  // 100 and 0 are the edges still accepted for width factor and height. The padded font name in
  // mixed case is recognised as the stroke font.
  EXPECT_FALSE(ok("style", {{"name", "S"}, {"font", "  QUODRA stroke "}, {"bigFont", ""}, {"widthFactor", 100},
                             {"height", 0}})
                   .contains("ignored"));
  s = style("S");
  EXPECT_EQ(s->font, "Vantel Stroke");
  EXPECT_EQ(s->big_font, "");
  EXPECT_EQ(s->width_factor, 100);
  EXPECT_EQ(s->height, 0);
  EXPECT_EQ(ok("style.list", Json::object())["styles"].back()["trueType"], false);
}

TEST_F(TextStyles, RefusalsChangeNothing) {
  // Notes is current, Used is referred to by a text and Free is neither, so each refusal below
  // meets the check it is meant for.
  ok("style", {{"name", "Notes"}});
  ok("style", {{"name", "Used"}, {"current", false}});
  ok("style", {{"name", "Free"}, {"current", false}});
  text("used");
  struct Case {
    std::string_view id;
    Json args;
    std::string_view text;
  };
  // Messages quote the name in the caller's spelling, with `to` already trimmed: " notes " is
  // reported as `notes`. A name of 256 bytes is the shortest that is too long.
  const Case cases[] = {
      {"style", Json::array(), "invalid parameters for `style`: `name` is required"},
      {"style", {{"name", "  "}}, "invalid parameters for `style`: bad style name"},
      {"style", {{"name", std::string(256, 'n')}}, "invalid parameters for `style`: bad style name"},
      {"style.rename", {{"to", "X"}}, "invalid parameters for `style.rename`: `from` is required"},
      {"style.rename", {{"from", "Free"}, {"to", " "}}, "invalid parameters for `style.rename`: `to` is required"},
      {"style.rename", {{"from", "standard"}, {"to", "X"}},
       "invalid parameters for `style.rename`: the Standard style cannot be renamed"},
      {"style.rename", {{"from", "Free"}, {"to", " notes "}},
       "invalid parameters for `style.rename`: a text style `notes` already exists"},
      {"style.rename", {{"from", "Gone"}, {"to", "X"}}, "invalid parameters for `style.rename`: no such style"},
      {"style.delete", {{"name", "STANDARD"}},
       "invalid parameters for `style.delete`: the Standard style cannot be deleted"},
      {"style.delete", {{"name", "notes"}},
       "invalid parameters for `style.delete`: the current text style cannot be deleted"},
      {"style.delete", {{"name", "USED"}}, "invalid parameters for `style.delete`: text style `USED` is in use"},
      {"style.delete", {{"name", "Gone"}}, "invalid parameters for `style.delete`: no text style `Gone`"},
      {"style.current", {{"name", "Gone"}}, "invalid parameters for `style.current`: no text style `Gone`"},
  };
  for (const Case& c : cases) {
    const doc::SharedDrawing before = doc().drawing;
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r) << c.id << " " << c.args.dump();
    EXPECT_EQ(r.error().text(), c.text);
    // Compares the shared pointers, not the contents, so a refused call must leave the very same
    // drawing object in the slot.
    EXPECT_EQ(doc().drawing, before) << c.id << " " << c.args.dump();
  }
  // A style that is neither current nor used can be deleted, in any letter case.
  ok("style.delete", {{"name", "free"}});
  EXPECT_FALSE(style("Free"));
}

// Each reference is taken out again before the next is added, so every refusal can come only from
// the kind under test.
TEST_F(TextStyles, DeleteSeesEveryKindOfReference) {
  ok("style", {{"name", "Notes"}, {"current", false}});
  auto expect_in_use = [&](std::string_view what) {
    auto r = call("style.delete", {{"name", "Notes"}});
    ASSERT_FALSE(r) << what;
    EXPECT_EQ(r.error().text(), "invalid parameters for `style.delete`: text style `Notes` is in use") << what;
  };
  doc::DimStyle arch = doc::standard_dim_style();
  arch.name = "Arch";
  arch.text_style = "notes";
  edit().dim_styles.push_back(arch);
  expect_in_use("dimension style");
  edit().dim_styles.pop_back();

  doc::TableStyle grid;
  grid.name = "Grid";
  grid.cell_styles.emplace_back().text_style = "Notes";
  edit().table_styles.push_back(grid);
  expect_in_use("cell style of a table style");
  edit().table_styles.pop_back();

  // The first element has no text, so the search has to go past it to the second.
  doc::Linetype gas{"Gas", "Gas line", {{.length = 0.5}, {.text = "G", .style = "NOTES", .length = -0.2}}};
  edit().linetypes.push_back(gas);
  expect_in_use("text element of a linetype");
  edit().linetypes.pop_back();

  // Two levels down: the attribute belongs to a reference that itself sits in a block definition.
  doc::Insert ref;
  ref.attribs.emplace_back().text.style = "NOTES";
  put_in_block("Outer", doc::EntityKind(ref));
  expect_in_use("attribute of a reference inside a block");
  edit().blocks.erase("Outer");

  add(dimension("NOTES"));
  expect_in_use("dimension override");
}

// Where one object holds a name with blanks around it beside a real reference, only the
// real one follows a rename: the padded name resolves to no style.
TEST_F(TextStyles, ARenameLeavesAPaddedNameBesideARealOne) {
  ok("style", {{"name", "Notes"}, {"current", false}});
  doc::Insert ref;
  // Both names sit on one object, so the object is changed by the rename while its second
  // attribute must stay as it was.
  ref.attribs.emplace_back().text.style = "notes";
  ref.attribs.emplace_back().text.style = " NOTES ";
  const doc::Handle both = add(ref);
  const doc::Handle dim = add(dimension("NOTES "));
  ok("style.rename", {{"from", "notes"}, {"to", "Labels"}});
  const auto& attribs = entity(both)->kind.get_if<doc::Insert>()->attribs;
  EXPECT_EQ(attribs[0].text.style, "Labels");
  EXPECT_EQ(attribs[1].text.style, " NOTES ");
  EXPECT_EQ(entity(dim)->kind.get_if<doc::Dimension>()->overrides->at("DIMTXSTY").get(), "NOTES ");
}

TEST_F(TextStyles, RenameFollowsEveryReferenceAndTheCurrentStyle) {
  // Becomes current by default, so the rename has to carry TEXTSTYLE along as well.
  ok("style", {{"name", "Notes"}});
  const doc::Handle t = text("notes");
  const doc::Handle dim = add(dimension("NOTES"));
  doc::MLeaderStyle ml = edit().mleader_styles.front();
  ml.name = "Callout";
  ml.text_style = "Notes";
  edit().mleader_styles.push_back(ml);
  doc::AttDef def;
  def.text.style = "Notes";
  put_in_block("Tag", doc::EntityKind(def));
  edit().linetypes.push_back(doc::Linetype{"Gas", "Gas line", {{.text = "G", .style = "notes", .length = -0.2}}});

  // A name with blanks around it resolves to no style, so it does not follow the rename.
  const doc::Handle padded = text(" Notes ");

  // `from` differs in letter case from the list and `to` has blanks around it; the references must
  // get the trimmed "Labels".
  ok("style.rename", {{"from", "notes"}, {"to", " Labels "}});
  EXPECT_EQ(entity(padded)->kind.get_if<doc::Text>()->style, " Notes ");
  EXPECT_EQ(textstyle(), "Labels");
  EXPECT_EQ(style("Labels")->name, "Labels");
  EXPECT_EQ(entity(t)->kind.get_if<doc::Text>()->style, "Labels");
  EXPECT_EQ(entity(dim)->kind.get_if<doc::Dimension>()->overrides->at("DIMTXSTY").get(), "Labels");
  EXPECT_EQ(drawing().mleader_styles.back().text_style, "Labels");
  const doc::Entity* inner = drawing().blocks.at("Tag")->entities.find(doc::Handle{0x900})->get();
  EXPECT_EQ(inner->kind.get_if<doc::AttDef>()->text.style, "Labels");
  EXPECT_EQ(drawing().linetypes.back().elements.front().style, "Labels");

  ok("style.rename", {{"from", "Labels"}, {"to", "LABELS"}});  // letter case only
  // The lookup ignores letter case, so only comparing the name shows that the spelling changed.
  EXPECT_EQ(style("labels")->name, "LABELS");
}

TEST(TextStyleUsers, ModelSpaceFirstThenEachLayoutAndOnlyWhatTheObjectNames) {
  doc::Drawing d;
  doc::MText note;
  note.style = "NOTES";
  doc::DrawingLayout sheet;
  sheet.name = "A1";
  // The layout is filled before model space and has the lower handle, 0x20 against 0x30, so the
  // expected order can come neither from insertion nor from handles.
  doc::store_upsert_entity(sheet.entities, doc::Entity{doc::Handle{0x20}, doc::default_common(), note});
  d.layouts.push_back(std::move(sheet));
  doc::Text label;
  label.style = "Notes";
  doc::store_upsert_entity(d.model, doc::Entity{doc::Handle{0x30}, doc::default_common(), label});
  // Set in the style only through its dimension style: the dimension itself names none.
  doc::Dimension dim;
  // `style` on a dimension names a dimension style, so the same letters here are no use of the
  // text style.
  dim.style = "Notes";
  doc::store_upsert_entity(d.model, doc::Entity{doc::Handle{0x31}, doc::default_common(), dim});
  EXPECT_EQ(entities_using_text_style(d, "notes"), (std::vector<doc::Handle>{doc::Handle{0x30}, doc::Handle{0x20}}));
  EXPECT_TRUE(entities_using_text_style(d, " notes").empty());
}

TEST_F(TextStyles, ChangedStyleRebuildsTheDimensionsSetInIt) {
  ok("style", {{"name", "Notes"}, {"current", false}});
  doc::DimStyle arch = doc::standard_dim_style();
  arch.name = "Arch";
  arch.text_style = "Notes";
  edit().dim_styles.push_back(arch);
  // Three cases: `a` gets the text style through its dimension style, `b` through its own
  // override, and `other` does not use it.
  doc::Dimension by_style = dimension(std::nullopt);
  by_style.style = "Arch";
  const doc::Handle a = add(by_style);
  const doc::Handle b = add(dimension("notes"));
  const doc::Handle other = add(dimension(std::nullopt));
  // A refresh is visible as the loss of the dimension's block.
  auto built = [&](doc::Handle h) { return entity(h)->kind.get_if<doc::Dimension>()->block.has_value(); };

  // Height 0 is what the style already has, so it compares equal and no dimension may be touched.
  ok("style", {{"name", "Notes"}, {"height", 0}, {"current", false}});  // changes nothing
  EXPECT_TRUE(built(a) && built(b));
  ok("style", {{"name", "Notes"}, {"height", 0.2}, {"current", false}});
  EXPECT_FALSE(built(a));
  EXPECT_FALSE(built(b));
  EXPECT_TRUE(built(other));
}

}  // namespace
}  // namespace quodra::engine
