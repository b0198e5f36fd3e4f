// RENAME of text styles, dimension styles and plot styles: the refusals that leave the
// drawing as it was, and every reference following the new name.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_value.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// A drawing in which one name is spelled differently at each place that uses it: the text style is
// stored as `Notes` but referred to as `notes` and `NOTES`. A rename that compared names exactly
// would miss most of these references.
struct RenameFixture {
  Session s = new_session();
  doc::Handle text, dim, viewport, plotted, in_block;
  RenameFixture() {
    new_drawing_document(s, false);
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    doc::TextStyle notes = doc::standard_text_style();
    notes.name = "Notes";
    d.text_styles.push_back(notes);
    doc::DimStyle arch = doc::standard_dim_style();
    arch.name = "Arch";
    arch.text_style = "notes";
    d.dim_styles.push_back(arch);
    doc::MLeaderStyle callout = doc::standard_mleader_style();
    callout.name = "Callout";
    callout.text_style = "NOTES";
    d.mleader_styles.push_back(callout);
    doc::set_header_text(d.header, "TEXTSTYLE", "notes");
    doc::set_header_text(d.header, "DIMSTYLE", "Arch");
    // `Pen2` is not in this list; the line added below is the only thing that names it. It still
    // counts as an existing plot style, both as a name to rename from and as a name already taken.
    d.plot_style_names = {"Normal", "Pen1"};

    doc::Text t;
    t.style = "NOTES";
    text = *doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
    doc::Dimension dimension;
    dimension.style = "arch";
    // This text style name sits inside a JSON value under the key `textStyle`, not in a field of
    // its own, so a rename has to look into the overrides as well.
    dimension.overrides = doc::DimOverrides{{"textStyle", base::JsonValue(nlohmann::json("NOTES"))}};
    dim = *doc::add_entity(d, doc::Space::model(), doc::Common{}, dimension);
    doc::Common used;
    used.set_plot_style("Pen2");  // only an entity names it
    plotted = *doc::add_entity(d, doc::Space::model(), used, doc::Line{{0, 0, 0}, {1, 0, 0}});
    d.layers[0].plot_style = "pen1";

    doc::DrawingLayout layout;
    layout.name = "Sheet";
    d.layouts.push_back(std::move(layout));
    doc::Viewport vp;
    vp.layer_plot_styles = {{"0", "PEN1"}};
    viewport = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);

    auto block = std::make_shared<doc::BlockDefinition>();
    block->name = "Tag";
    doc::MText m;
    m.style = "Notes";
    // The handle comes from the drawing's own supply although the text is stored in the block, so
    // it differs from the handles given to the entities above.
    in_block = *doc::take_handle(d);
    doc::store_upsert_entity(block->entities, doc::Entity{in_block, doc::Common{}, m});
    d.blocks["Tag"] = block;
  }
  const doc::Drawing& d() const { return *s.current_document()->drawing; }
  // There is no check for a missing handle, so pass only handles that the drawing holds.
  const doc::Entity& entity(doc::Handle h) const { return **doc::entity_by_handle(d(), h); }
  // Success and failure both come back as one string, so a test needs a single comparison. A
  // successful rename returns JSON null, which reads `null`; a refusal starts with `error: `.
  std::string call(const Json& args) {
    auto r = run_command_handler(s, "rename", args);
    return r ? r->dump() : "error: " + r.error().text();
  }
};

TEST(Rename, StyleRefusalsLeaveTheDrawingAsItWas) {
  RenameFixture f;
  // Kept through all the refused calls below, so that the last check can tell whether any of them
  // put another drawing in its place.
  const doc::SharedDrawing before = f.s.current_document()->drawing;
  // Text and dimension styles are renamed by their own style commands, whose refusals
  // come back as they are, under those commands' names.
  const std::string delegated[][5] = {
      {"style", "Standard", "X", "style.rename", "the Standard style cannot be renamed"},
      {"style", "Notes", "  ", "style.rename", "`to` is required"},
      {"style", "Notes", "standard", "style.rename", "a text style `standard` already exists"},
      {"textstyle", "Nowhere", "Labels", "style.rename", "no such style"},
      {"dimstyle", "STANDARD", "X", "dimstyle.rename", "the Standard style cannot be renamed"},
      {"dimstyle", "Arch", "Standard", "dimstyle.rename", "a dimension style `Standard` already exists"},
      {"dimstyle", "Nowhere", "Free", "dimstyle.rename", "no such dimension style"},
      {"dimstyle", "Arch", std::string(256, 'x'), "dimstyle.rename", "bad style name"},
      {"dimstyle", "Arch", " a,b ", "dimstyle.rename", "bad style name"},
  };
  for (const auto& [table, from, to, id, message] : delegated)
    EXPECT_EQ(f.call({{"table", table}, {"from", from}, {"to", to}}),
              fmt::format("error: invalid parameters for `{}`: {}", id, message))
        << table << " " << from << " -> " << to;
  // The linetype rows also fix the order of the checks. `Nowhere` to `A<B` reports the bad new
  // name and `Nowhere` to `Continuous` reports the taken one, so both come before the search for
  // the old name. `continuous` to `*X` shows that the new name is checked before the protected
  // linetype is refused.
  const std::string cases[][4] = {
      {"plotstyle", "NORMAL", "Ink", "the Normal plot style cannot be renamed"},
      {"plotstyle", "Pen1", "bycolor", "invalid plot style name"},
      {"plotstyle", "Pen1", "*Ink", "invalid plot style name"},
      {"plotstyle", "Pen9", "Ink", "no plot style `Pen9`"},
      {"plotstyle", "Pen1", "pen2", "a plot style `pen2` already exists"},
      {"LTYPE", "continuous", "Solid", "the continuous linetype cannot be renamed"},
      {"linetype", "continuous", "*X", "`*X` is not a valid linetype name"},
      {"linetype", "Nowhere", " A<B ", "`A<B` is not a valid linetype name"},
      {"linetype", "Nowhere", "Continuous", "a linetype `Continuous` already exists"},
      {"linetype", "Nowhere", "Other", "no such linetype"},
  };
  // Unlike the rows above, these refusals carry the id `rename`, because the command answers for
  // these tables itself.
  for (const auto& [table, from, to, message] : cases)
    EXPECT_EQ(f.call({{"table", table}, {"from", from}, {"to", to}}),
              std::string("error: invalid parameters for `rename`: ") + message)
        << table << " " << from << " -> " << to;
  EXPECT_EQ(f.s.current_document()->drawing, before);
}

TEST(Rename, EveryReferenceFollowsTheNewName) {
  RenameFixture f;
  // The spaces around ` Labels ` are dropped before the name is stored, as the checks below for
  // plain `Labels` show.
  ASSERT_EQ(f.call({{"table", "style"}, {"from", "notes"}, {"to", " Labels "}}), "null");
  ASSERT_EQ(f.call({{"table", "dimstyle"}, {"from", "ARCH"}, {"to", "Architectural"}}), "null");
  ASSERT_EQ(f.call({{"table", "plotstyle"}, {"from", " pen1 "}, {"to", "Ink"}}), "null");
  ASSERT_EQ(f.call({{"table", "plotstyle"}, {"from", "pen2"}, {"to", "Wash"}}), "null");
  // Taken after the last rename, since an edit may leave the document with a different drawing
  // object; a reference taken earlier could show the old names.
  const doc::Drawing& d = f.d();
  EXPECT_NE(doc::text_style_by_name(d, "Labels"), nullptr);
  EXPECT_EQ(doc::header_text_or(d.header, "TEXTSTYLE", ""), "Labels");
  EXPECT_EQ(doc::header_text_or(d.header, "DIMSTYLE", ""), "Architectural");
  EXPECT_EQ(d.dim_styles.back().name, "Architectural");
  // Two renames meet in this style: its own name came from the dimstyle call, its text style from
  // the style call before it.
  EXPECT_EQ(d.dim_styles.back().text_style, "Labels");
  EXPECT_EQ(d.mleader_styles.back().text_style, "Labels");
  EXPECT_EQ(f.entity(f.text).kind.get_if<doc::Text>()->style, "Labels");
  const auto& dimension = *f.entity(f.dim).kind.get_if<doc::Dimension>();
  EXPECT_EQ(dimension.style, "Architectural");
  EXPECT_EQ(dimension.overrides->at("textStyle").get(), "Labels");
  // The text lies in the block's own entity store, so it is looked up there and not through the
  // fixture's `entity`.
  const doc::Entity& in_block = **d.blocks.at("Tag")->entities.find(f.in_block);
  EXPECT_EQ(in_block.kind.get_if<doc::MText>()->style, "Labels");
  // Stored names are renamed in place; one only an entity used is not added.
  EXPECT_EQ(d.plot_style_names, (std::vector<std::string>{"Normal", "Ink"}));
  EXPECT_EQ(d.layers[0].plot_style, "Ink");
  EXPECT_EQ(f.entity(f.plotted).common.plot_style(), "Wash");
  EXPECT_EQ(f.entity(f.viewport).kind.get_if<doc::Viewport>()->layer_plot_styles[0].second, "Ink");
}

// With no `table` given, the call is taken as a layer rename, which depends on another command,
// `layer.set`. The session holds only a pointer to its catalog, so `only_rename` has to stay alive
// for as long as the call uses it.
TEST(Rename, ALayerRenameNeedsLayerSetInTheSessionsCatalog) {
  RenameFixture f;
  const Catalog only_rename = make_catalog({*find_command(command_catalog(), "rename")});
  f.s.catalog = &only_rename;
  EXPECT_EQ(f.call({{"from", "0"}, {"to", "Walls"}}), "error: invalid parameters for `rename`: no layer.set command");
}

// Each script line answers one prompt: the kind (`p` or `s`), the old name, then the new one. The
// single `u` brings back `Notes` but leaves `Wash` in place, so it took back the second rename
// alone.
TEST(Rename, TypedStyleAndPlotStyleRenames) {
  RenameFixture f;
  // A plot style only an entity uses passes the old-name check; a case-only rename is allowed.
  ASSERT_TRUE(run_script(f.s, "-rename\np\npen2\nWash\n-rename\ns\n notes \nNOTES\n"));
  EXPECT_EQ(f.entity(f.plotted).common.plot_style(), "Wash");
  EXPECT_EQ(f.d().text_styles.back().name, "NOTES");
  // Each rename is one undo step.
  ASSERT_TRUE(run_script(f.s, "u\n"));
  EXPECT_EQ(f.d().text_styles.back().name, "Notes");
  EXPECT_EQ(f.entity(f.plotted).common.plot_style(), "Wash");
}

}  // namespace
}  // namespace quodra::engine
