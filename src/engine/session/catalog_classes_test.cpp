// The fixed class tables (sorted for the binary search, no id in two tables) and the
// catalog's system-variable and options entries, and its aliases.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/cmd/catalog_lists.h"
#include "engine/session/catalog.h"
#include "engine/session/command_class_tables.h"

namespace quodra::engine {
namespace {

TEST(CatalogClasses, TablesAreSortedAndDisjoint) {
  std::set<std::string_view> all;
  auto check = [&](const auto& table) {
    EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(), std::greater_equal<>()) == table.end());
    for (std::string_view id : table) EXPECT_TRUE(all.insert(id).second) << id;
  };
  check(detail::kOrdinaryIds);
  check(detail::kFileAccessIds);
  check(detail::kSessionControlIds);
  check(detail::kUndoRedoIds);
  EXPECT_EQ(all.size(), 490u);
  EXPECT_EQ(command_class("\xc3\x84RC"), std::nullopt);  // non-ASCII capitals are not folded
}

TEST(CatalogClasses, SystemVariableEntries) {
  for (const char* id : {"setvar", "getvar", "sysvars", "options"}) EXPECT_NE(find_command(command_catalog(), id), nullptr) << id;
  EXPECT_EQ(resolve_command_alias(command_catalog(), "SET"), "setvar");
  EXPECT_EQ(resolve_command_alias(command_catalog(), "preferences"), "options");
  EXPECT_EQ(command_class("SETVAR"), CommandClass::Ordinary);
  EXPECT_EQ(command_class("options"), CommandClass::SessionControl);
}

// Titles, menu entries and call texts that users and callers read as they stand.
TEST(CatalogClasses, EntriesReadAsWritten) {
  const Catalog& c = command_catalog();
  auto entry = [&](std::string_view id) -> const CommandSpec& {
    const CommandSpec* e = find_command(c, id);
    EXPECT_NE(e, nullptr) << id;
    static const CommandSpec none;
    return e ? *e : none;
  };
  EXPECT_EQ(entry("convertctb").title, "Convert Plot Style Table");
  EXPECT_EQ(entry("mtext").menu_path, (std::vector<std::string_view>{"Draw", "Text", "Multiline Text..."}));
  struct Text {
    std::string_view id, text;
  };
  for (const Text& t : {
           Text{"blocks.reference", "{handle (a block reference)} \u2192 {definition, values (by parameter graph id), "
                                    "properties: [{name, value, choices}]} | null (not a dynamic block reference)"},
           Text{"blocks.reference.set",
                "{handle (a dynamic block reference), name (a custom property as Properties names it: a visibility "
                "state, a lookup, a distance or \"Position1 X\"), value (lengths in drawing units)} \u2192 {properties}"},
           Text{"blocks.reference.grips", "{handle} \u2192 [{node, part: base|end|at, shape: linear|point|list, at: "
                                          "[x,y], dir: [x,y], property, choices?}] (empty: not a dynamic block reference)"},
           Text{"-attedit", "{find, replace?, block?, tag?, value? (wildcard specifications, default *), handles? "
                            "(default: every block reference in the current space)} \u2192 {changed}"},
       })
    EXPECT_EQ(entry(t.id).argument_text, t.text) << t.id;
  EXPECT_TRUE(entry("stylesmanager").argument_text.starts_with(
      "{action?: list (default; reads the plot styles folder again)|get|new|set|delete|rename|load|save, name?|table?"));
  // The dimension group closes with QDIM and then DIM.
  auto at = [&](std::string_view id) {
    return std::ranges::find_if(c.entries, [&](const CommandSpec& e) { return e.id == id; }) - c.entries.begin();
  };
  EXPECT_EQ(at("dim"), at("qdim") + 1);
  // The jogged radius dimension is listed with the dimension edits, after Oblique.
  EXPECT_EQ(at("dimjogged"), at("dimedit.oblique") + 1);
  EXPECT_EQ(at("dimjogline"), at("dimjogged") + 1);
  // The modify group, made by four libraries, is one run in the Modify menu's order.
  const std::string_view modify[] = {
      "erase", "move", "copy", "rotate", "scale", "mirror", "stretch", "offset",
      "trim", "extend", "fillet", "chamfer", "explode", "break", "breakatpoint", "join"};
  for (std::size_t i = 1; i < std::size(modify); ++i) EXPECT_EQ(at(modify[i]), at(modify[i - 1]) + 1) << modify[i];
  // So is the layout, viewport, page setup and plot run, though four libraries make it.
  const std::string_view layout[] = {
      "layout", "layout.new", "layout.delete", "layout.rename", "layout.copy", "layout.list", "layout.saveas",
      "mview", "mview.polygonal", "mview.object", "vpclip", "vports", "vports.1", "vports.2", "vports.3",
      "vports.4", "viewport.set", "viewport.lock", "vplayer", "pagesetup", "plot", "exportpdf", "mspace",
      "pspace", "pagesetup.new", "pagesetup.rename", "pagesetup.delete", "pagesetup.list", "psetupin",
      "plotstyle", "stylesmanager", "convertctb", "convertpstyles", "plotwindow", "plottermanager",
      "-plottermanager"};
  for (std::size_t i = 1; i < std::size(layout); ++i) EXPECT_EQ(at(layout[i]), at(layout[i - 1]) + 1) << layout[i];
}

// The families come in their fixed places; each pair is the last entry of one place (or a
// family's own addition) and the entry that must follow it directly.
TEST(CatalogClasses, FamiliesComeInTheirPlaces) {
  const Catalog& c = command_catalog();
  auto at = [&](std::string_view id) {
    return std::ranges::find_if(c.entries, [&](const CommandSpec& e) { return e.id == id; }) - c.entries.begin();
  };
  ASSERT_FALSE(c.entries.empty());
  EXPECT_EQ(c.entries.front().id, "new");
  EXPECT_EQ(c.entries.back().id, "assistant.undo");
  struct Next {
    std::string_view last, next;
  };
  for (const Next& n : {
           Next{"script", "aliasedit"}, {"reinit", "audit"}, {"drawingrecovery", "u"}, {"select", "qselect"},
           {"qselect.info", "selectsimilar"}, {"unisolateobjects", "zoom"}, {"layout.set", "view"},
           {"view", "-vports"}, {"vports.named", "line"}, {"mtext", "arc.sce"}, {"breakline", "dimlinear"},
           {"dimspace", "dimedit"}, {"diminspect", "dimoverride.clear"}, {"dimstyle.saveas", "-dimstyle"},
           {"dimstyle.overrides", "mleaderedit"}, {"mleadercollect", "scalelistedit"}, {"annovisible.toggle", "hatch"},
           {"hatchpick", "overkill"}, {"overkill", "block"}, {"blocks.properties.set", "minsert"}, {"minsert", "erase"},
           {"join", "draworder"}, {"hatchtoback", "array"}, {"arrayclose", "pedit"}, {"textedit", "group"},
           {"pickstyle", "grip.move"}, {"grip", "compare"}, {"compareexport", "layer"},
           {"laydel", "layerstate.export"}, {"layerstate.import", "layout"}, {"-plottermanager", "-plot"},
           {"-plot", "import"}, {"share", "properties"}, {"rename", "dist"}, {"massprop", "ortho"},
           {"sysvars", "options"}, {"options", "cal"}, {"volume.measure", "table"}, {"datalinkupdate", "tolerance"},
           {"tolerance", "txt2mtxt"}, {"txt2mtxt", "geomconstraint"}, {"constraints.dof", "appload"},
           {"lisp", "routine"}, {"routine.run", "surveyimport"}, {"surveysymbols", "assistant.begin"}})
    EXPECT_EQ(at(n.next), at(n.last) + 1) << n.last << " -> " << n.next;
}

// The draw group's two lists gather entries from five families, each entry once.
TEST(CatalogClasses, DrawGroupLists) {
  auto ids = [](const std::vector<CommandSpec>& list) {
    std::vector<std::string_view> out;
    for (const CommandSpec& e : list) out.push_back(e.id);
    return out;
  };
  EXPECT_EQ(ids(draw_command_specs()),
            (std::vector<std::string_view>{"line", "pline", "circle", "arc", "rectang", "polygon", "ellipse", "point",
                                           "point.multiple", "xline", "ray", "spline", "donut", "solid", "text",
                                           "mtext"}));
  EXPECT_EQ(ids(draw_variant_command_specs()),
            (std::vector<std::string_view>{
                "arc.sce",    "arc.sca",    "arc.scl",    "arc.sea",         "arc.sed",           "arc.ser",
                "arc.cse",    "arc.csa",    "arc.csl",    "arc.continue",    "circle.cd",         "circle.2p",
                "circle.3p",  "circle.ttr", "circle.ttt", "ellipse.axis",    "ellipse.arc",       "divide",
                "measure",    "revcloud",   "revcloud.polygonal", "revcloud.freehand", "wipeout", "3dpoly",
                "helix",      "spline.cv",  "centermark", "centerline",      "mline",             "mlstyle",
                "mledit",     "breakline"}));
  std::set<std::string_view> seen;
  for (const CommandSpec& e : command_catalog().entries) EXPECT_TRUE(seen.insert(e.id).second) << e.id;
}

TEST(CatalogClasses, NoAliasIsSpeltLikeAnId) {
  // An id always wins over an alias spelt the same, so such an alias could never be reached.
  const Catalog& c = command_catalog();
  for (const CommandSpec& e : c.entries)
    for (std::string_view alias : e.aliases) EXPECT_EQ(find_command(c, alias), nullptr) << e.id << ": " << alias;
}

}  // namespace
}  // namespace quodra::engine
