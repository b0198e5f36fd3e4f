// The catalog's lists in their fixed order, each kept by the engine core or by the library
// above it that makes it, and the hooks those libraries hand the core. The programs take
// every library (families.cpp); a family's test program takes the libraries it links
// (testing/linked_families.cpp). Only those two include this header.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/cmd/annoscale/annoscale_family.h"
#include "engine/cmd/array/array_family.h"
#include "engine/cmd/attrib/attrib_family.h"
#include "engine/cmd/bedit/bedit_family.h"
#include "engine/cmd/block/block_family.h"
#include "engine/cmd/blockdata/blockdata_family.h"
#include "engine/cmd/compare/compare_family.h"
#include "engine/cmd/constraint/constraint_family.h"
#include "engine/cmd/constraint/constraint_upkeep_pass.h"
#include "engine/cmd/curve/curve_family.h"
#include "engine/cmd/dim/dim_family.h"
#include "engine/cmd/dimedit/dimedit_family.h"
#include "engine/cmd/dimstyle/dimstyle_family.h"
#include "engine/cmd/draw/draw_family.h"
#include "engine/cmd/dynblock/dynblock_family.h"
#include "engine/cmd/edit/edit_family.h"
#include "engine/cmd/exchange/exchange_family.h"
#include "engine/cmd/file/file_family.h"
#include "engine/cmd/fillet/fillet_family.h"
#include "engine/cmd/grip/grip_family.h"
#include "engine/cmd/group/group_family.h"
#include "engine/cmd/hatch/hatch_family.h"
#include "engine/cmd/hatch/hatch_follow.h"
#include "engine/cmd/inquiry/inquiry_family.h"
#include "engine/cmd/layer/layer_family.h"
#include "engine/cmd/layout/layout_family.h"
#include "engine/cmd/mleader/mleader_family.h"
#include "engine/cmd/mline/mline_family.h"
#include "engine/cmd/modify/modify_family.h"
#include "engine/cmd/order/order_family.h"
#include "engine/cmd/pagesetup/pagesetup_family.h"
#include "engine/cmd/pedit/pedit_family.h"
#include "engine/cmd/plot/plot_family.h"
#include "engine/cmd/props/props_family.h"
#include "engine/cmd/splinedit/splinedit_family.h"
#include "engine/cmd/styles/styles_family.h"
#include "engine/cmd/survey/survey_family.h"
#include "engine/cmd/table/table_family.h"
#include "engine/cmd/text/text_family.h"
#include "engine/cmd/trim/trim_family.h"
#include "engine/cmd/view/view_family.h"
#include "engine/cmd/wipeout/wipeout_family.h"
#include "engine/cmd/xref/xref_family.h"
#include "engine/lisp/session_lisp.h"
#include "engine/session/alias_file.h"
#include "engine/session/associative_update.h"
#include "engine/session/catalog.h"
#include "engine/session/constraint_upkeep.h"
#include "engine/sysvars/assistant_turn.h"
#include "engine/sysvars/drafting_commands.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/sysvar_commands.h"

namespace quodra::engine {

/// Whether the program links a library above the engine core, named as a family's folder
/// ("draw") or "lisp". Only the lists and hooks of linked libraries are referred to.
using LinksLibrary = bool (*)(std::string_view library);

/// The catalog's places in order, each a family's ids (space separated) in the family's own
/// order. The libraries split and join the families differently from these places (the
/// modify group comes from four libraries, the layout run from four, the plot library also
/// makes the exchange entries), so the catalog takes its order from here rather than from
/// the order the libraries are appended in. An entry named nowhere here follows the place
/// of the entry before it in its library's list, after that place's own entries.
inline constexpr std::string_view CATALOG_PLACES[] = {
    // file commands
    "new open close closeall qsave saveas document.switch document.bytes script",
    // the alias file's entries
    "aliasedit reinit",
    // audit and recovery
    "audit recover drawingrecovery",
    // undo, clipboard and selection
    "u undo redo mredo cutclip cutbase copyclip copybase pasteclip pasteblock pasteorig erase.selection "
    "selectall ai_deselect select",
    // quick select
    "qselect qselect.info",
    // selection tools
    "selectsimilar isolateobjects hideobjects unisolateobjects",
    // zoom, pan, regeneration and named views
    "zoom zoom.realtime zoom.dynamic zoom.previous zoom.window zoom.in zoom.out zoom.all zoom.extents "
    "zoom.object pan pan.left pan.right pan.up pan.down regen regenall redraw view.set view.get "
    "layout.set view",
    // model viewports
    "-vports vports.activate vports.named",
    // draw commands
    "line pline circle arc rectang polygon ellipse point point.multiple xline ray spline donut solid text "
    "mtext",
    // their variants, multilines and the break-line symbol
    "arc.sce arc.sca arc.scl arc.sea arc.sed arc.ser arc.cse arc.csa arc.csl arc.continue circle.cd "
    "circle.2p circle.3p circle.ttr circle.ttt ellipse.axis ellipse.arc divide measure revcloud "
    "revcloud.polygonal revcloud.freehand wipeout 3dpoly helix spline.cv centermark centerline mline "
    "mlstyle mledit breakline",
    // dimensions
    "dimlinear dimaligned dimradius dimdiameter dimangular dimarc dimordinate dimcontinue dimbaseline "
    "qdim dim mleader leader dimstyle.update dimoverride dimreassociate dimdisassociate dimtedit.home "
    "dimtedit.angle dimtedit.left dimtedit.center dimtedit.right dimtedit dimspace",
    // dimension edits, kept beside the dimensions
    "dimedit dimedit.oblique dimjogged dimjogline dimbreak diminspect",
    // dimension style overrides
    "dimoverride.clear dimstyle.saveas",
    // the dimension style tool
    "-dimstyle dimstyle.overrides",
    // multileader edits
    "mleaderedit mleaderedit.add mleaderedit.remove mleaderalign mleadercollect",
    // annotation scales
    "scalelistedit objectscale aiobjectscaleadd aiobjectscaleremove annoreset annoupdate "
    "annovisible.current annovisible.all annovisible.toggle",
    // hatches and boundaries
    "hatch gradient boundary region hatchedit hatchpick",
    // duplicate removal
    "overkill",
    // blocks, attributes, references and the block editor
    "block -block insert attdef attedit -attedit wblock base blocks.dynamic blocks.reference "
    "blocks.reference.set blocks.reference.grips blocks.reference.grip purge blocks.list battman "
    "battorder attdisp attsync burst blockreplace dataextraction eattext blocks.description "
    "attdisp.normal attdisp.on attdisp.off xattach xref -xref xbind xopen refedit refset refset.add "
    "refset.remove refclose refclose.save refclose.discard bedit bsave bsaveas bclose blocks.properties "
    "blocks.properties.set",
    // the modify group, which the Modify menu shows in this order
    "erase move copy rotate scale mirror stretch offset trim extend fillet chamfer explode break "
    "breakatpoint join",
    // draw order
    "draworder draworder.front draworder.back draworder.above draworder.under texttofront "
    "texttofront.text texttofront.dimensions texttofront.leaders texttofront.all hatchtoback",
    // arrays
    "array arrayrect arraypolar -array arrayedit arrayclose",
    // curve edits
    "pedit splinedit lengthen align blend reverse ncopy mocoro chspace flatten arraypath textedit",
    // groups
    "group ungroup groupedit groups.list -group pickstyle",
    // grips
    "grip.move grip.stretch grip.rotate grip.scale grip.mirror grip.option grip",
    // drawing compare
    "compare compare.next compare.previous compareclose compareexport",
    // layers and layer states
    "layer layer.new layer.set layer.current layer.delete laymcur laymch laycur layiso layuniso layfrz "
    "layoff laylck layulk layon laythw layerp layerstate.save layerstate.restore layerstate.list "
    "layerstate.delete layerstate.rename laymrg laydel",
    // layouts, viewports, page setups and plotting
    "layout layout.new layout.delete layout.rename layout.copy layout.list layout.saveas mview "
    "mview.polygonal mview.object vpclip vports vports.1 vports.2 vports.3 vports.4 viewport.set "
    "viewport.lock vplayer pagesetup plot exportpdf mspace pspace pagesetup.new pagesetup.rename "
    "pagesetup.delete pagesetup.list psetupin plotstyle stylesmanager convertctb convertpstyles "
    "plotwindow plottermanager -plottermanager",
    // import, export and publishing
    "import export preview publish pdfbook attach share 3dorbit",
    // properties, styles and units
    "properties properties.set chprop change properties.describe matchprop color linetype hatch.patterns "
    "-linetype lweight ltscale units -units thickness limits style style.list style.rename style.delete "
    "style.current dimstyle dimstyle.dimension dimstyle.list dimstyle.rename dimstyle.delete "
    "dimstyle.current dimstyle.override tablestyle mleaderstyle ddptype rename",
    // inquiry
    "dist id list area time status drawing.inspect entities shapes usage loops texts countlist counttable "
    "count union subtract intersect massprop",
    // drafting settings
    "ortho grid snap polar otrack dynmode lwdisplay isodraft isoplane transparencydisplay qpmode "
    "selectioncycling osnap dsettings setvar getvar sysvars",
    // options
    "options",
    // measuring and utilities
    "cal razivoduz.pick find measuregeom radius.measure angle.measure volume.measure",
    // tables
    "table table.set table.insertrow table.deleterow table.insertcol table.deletecol table.merge "
    "table.unmerge tablestyle.cellstyle table.cellstyle table.formula table.recalc tabledit tableexport "
    "table.break datalink datalinkupdate",
    // tolerance frames
    "tolerance",
    // text conversion
    "txt2mtxt",
    // constraints
    "geomconstraint gccoincident gcperpendicular gcparallel gctangent gchorizontal gcvertical gccollinear "
    "gcconcentric gcsmooth gcsymmetric gcequal gcfix autoconstrain constraintbar constraintbar.showall "
    "constraintbar.hideall dimconstraint dcaligned dchorizontal dcvertical dcangular dcradius dcdiameter "
    "dclinear dcdisplay dcdisplay.showall dcdisplay.hideall delconstraint parameters constraintsettings "
    "constraintinfer constraints.inspect constraints.dof",
    // LISP loading and evaluation
    "appload lisp",
    // routines
    "routine routine.keep routine.list routine.rename routine.delete routine.run",
    // survey
    "surveyimport levelpoints surveyexport tincreate levelat levelinterp surfacearea surveyvolume "
    "longsection crosssection lotarea areatable scalebar surveysymbols",
    // the assistant
    "assistant.begin assistant.end assistant.undo",
};

/// Puts `entries` (the libraries' lists, appended) in the order of CATALOG_PLACES. Entries
/// named there take their place; one named nowhere follows the place of the named entry
/// before it, and keeps its order among such entries; one with no named entry before it
/// comes first. Entries with the same id keep their order.
inline void order_by_places(std::vector<CommandSpec>& entries) {
  std::unordered_map<std::string_view, std::size_t> rank;  // id -> position in the places
  std::vector<std::size_t> place_end;                       // rank of each place's last id
  for (std::string_view place : CATALOG_PLACES) {
    for (std::size_t from = 0; from < place.size();) {
      const std::size_t to = std::min(place.find(' ', from), place.size());
      if (to > from) rank.emplace(place.substr(from, to - from), rank.size());
      from = to + 1;
    }
    place_end.push_back(rank.size() - 1);
  }
  struct Key {
    std::size_t rank;
    bool follows;  // an entry named nowhere, after its place's own entries
    std::size_t input;
    auto operator<=>(const Key&) const = default;
  };
  std::vector<std::pair<Key, std::size_t>> keys;
  keys.reserve(entries.size());
  std::optional<std::size_t> last_place_end;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (auto it = rank.find(entries[i].id); it != rank.end()) {
      keys.push_back({{it->second, false, i}, i});
      last_place_end = *std::ranges::lower_bound(place_end, it->second);
    } else {
      keys.push_back({last_place_end ? Key{*last_place_end, true, i} : Key{0, false, 0}, i});
    }
  }
  std::ranges::stable_sort(keys, {}, &std::pair<Key, std::size_t>::first);
  std::vector<CommandSpec> ordered;
  ordered.reserve(entries.size());
  for (const auto& [key, i] : keys) ordered.push_back(std::move(entries[i]));
  entries = std::move(ordered);
}

/// The draw group's list of basic draw commands: the draw family's own, then TEXT and MTEXT.
inline std::vector<CommandSpec> draw_command_specs() {
  std::vector<CommandSpec> list = basic_draw_specs();
  for (CommandSpec& e : text_draw_specs()) list.push_back(std::move(e));
  return list;
}

/// The draw group's list of alternative constructions: the draw family's own with WIPEOUT
/// among them (before the 3D polyline), then the multiline entries, then the break-line
/// symbol.
inline std::vector<CommandSpec> draw_variant_command_specs() {
  std::vector<CommandSpec> list = draw_construction_specs();
  auto at = std::ranges::find(list, std::string_view("3dpoly"), &CommandSpec::id);
  std::vector<CommandSpec> wipeout = wipeout_command_specs();
  list.insert(at, std::make_move_iterator(wipeout.begin()), std::make_move_iterator(wipeout.end()));
  for (CommandSpec& e : mline_catalog_entries()) list.push_back(std::move(e));
  list.push_back(breakline_command_spec());
  return list;
}

/// The dimension group: the dimensions themselves, the leaders, DIMSTYLE's update and the
/// dimension edits kept with them (overrides, reassociation, text placement, spacing).
inline std::vector<CommandSpec> dimension_command_specs() {
  std::vector<CommandSpec> list = dim_command_specs();
  for (CommandSpec& e : leader_command_specs()) list.push_back(std::move(e));
  list.push_back(dimstyle_update_command_spec());
  for (CommandSpec& e : dimension_group_edit_specs()) list.push_back(std::move(e));
  return list;
}

/// The curve and polyline edits, in the Modify menu's order. They come from seven libraries,
/// whose pieces interleave, so the list is put in that order after it is joined.
inline std::vector<CommandSpec> curve_edit_command_specs() {
  static constexpr std::string_view order[] = {"pedit",  "splinedit", "lengthen", "align",   "blend",     "reverse",
                                               "ncopy",  "mocoro",    "chspace",  "flatten", "arraypath", "textedit"};
  std::vector<CommandSpec> list = pedit_command_specs();
  for (auto more : {splinedit_command_specs(), curve_shaping_specs(), modify_curve_edit_specs(),
                    object_list_command_specs()})
    for (CommandSpec& e : more) list.push_back(std::move(e));
  list.push_back(arraypath_command_spec());
  list.push_back(textedit_command_spec());
  std::ranges::stable_sort(list, {}, [](const CommandSpec& e) { return std::ranges::find(order, e.id) - order; });
  return list;
}

/// The plot style entries, from two libraries: PLOTSTYLE, the plot style manager and its
/// table conversion, then the switch of a drawing's plot style mode.
inline std::vector<CommandSpec> plotting_command_specs() {
  std::vector<CommandSpec> list = plot_style_assignment_specs();
  auto after = std::ranges::find(list, std::string_view("plotstyle"), &CommandSpec::id);
  if (after != list.end()) ++after;
  std::vector<CommandSpec> manager = plot_style_manager_specs();
  list.insert(after, std::make_move_iterator(manager.begin()), std::make_move_iterator(manager.end()));
  return list;
}

/// The exchange commands: import and export from the exchange library, then the preview,
/// publishing, sheet books and the three not available yet from the plot library.
inline std::vector<CommandSpec> exchange_command_specs() {
  std::vector<CommandSpec> list = import_export_command_specs();
  for (CommandSpec& e : plot_output_command_specs()) list.push_back(std::move(e));
  return list;
}

/// The engine core's lists and those of the libraries `links` names, in catalog order. A
/// family that is not built yet has no list here.
template <LinksLibrary links>
std::vector<CommandSpec> catalog_lists() {
  std::vector<CommandSpec> entries;
  auto append = [&](std::vector<CommandSpec> list) {
    for (CommandSpec& e : list) entries.push_back(std::move(e));
  };
  // The draw group's two lists draw on five families; a test program that links only some
  // of them takes their entries one family at a time.
  constexpr bool draw_group = links("draw") && links("text") && links("wipeout") && links("mline") && links("dimedit");
  if constexpr (links("file")) append(file_command_specs());
  append(alias_command_specs());
  if constexpr (links("file")) append(audit_command_specs());
  if constexpr (links("edit")) append(edit_command_specs());
  if constexpr (links("modify")) append(modify_command_specs());
  if constexpr (links("fillet")) append(fillet_command_specs());
  if constexpr (links("trim")) append(trim_command_specs());
  if constexpr (links("array")) append(array_command_specs());
  if constexpr (links("curve")) append(curve_command_specs());
  constexpr bool curve_edit_group = links("pedit") && links("splinedit") && links("curve") && links("modify") &&
                                    links("edit") && links("array") && links("text");
  if constexpr (curve_edit_group) {
    append(curve_edit_command_specs());
  } else {
    if constexpr (links("pedit")) append(pedit_command_specs());
    if constexpr (links("splinedit")) append(splinedit_command_specs());
    if constexpr (links("curve")) append(curve_shaping_specs());
    if constexpr (links("modify")) append(modify_curve_edit_specs());
    if constexpr (links("edit")) append(object_list_command_specs());
    if constexpr (links("array")) entries.push_back(arraypath_command_spec());
    if constexpr (links("text")) entries.push_back(textedit_command_spec());
  }
  if constexpr (links("view")) append(view_command_specs());
  if constexpr (links("layout")) append(layout_command_specs());
  if constexpr (links("pagesetup")) append(pagesetup_command_specs());
  if constexpr (links("pagesetup") && links("plot")) {
    append(plotting_command_specs());
  } else {
    if constexpr (links("pagesetup")) append(plot_style_assignment_specs());
    if constexpr (links("plot")) append(plot_style_manager_specs());
  }
  if constexpr (links("plot")) {
    append(plotter_command_specs());
    append(typed_plot_command_specs());
  }
  if constexpr (draw_group) {
    append(draw_command_specs());
    append(draw_variant_command_specs());
  } else {
    if constexpr (links("draw")) append(basic_draw_specs());
    if constexpr (links("text")) append(text_draw_specs());
    if constexpr (links("draw")) append(draw_construction_specs());
    if constexpr (links("wipeout")) append(wipeout_command_specs());
    if constexpr (links("mline")) append(mline_catalog_entries());
    if constexpr (links("dimedit")) entries.push_back(breakline_command_spec());
  }
  constexpr bool dimension_group = links("dim") && links("mleader") && links("dimstyle") && links("dimedit");
  if constexpr (dimension_group) {
    append(dimension_command_specs());
  } else {
    if constexpr (links("dim")) append(dim_command_specs());
    if constexpr (links("mleader")) append(leader_command_specs());
    if constexpr (links("dimstyle")) entries.push_back(dimstyle_update_command_spec());
    if constexpr (links("dimedit")) append(dimension_group_edit_specs());
  }
  if constexpr (links("dimedit")) append(dimension_edit_command_specs());
  if constexpr (links("dim")) append(dim_jogged_command_specs());
  if constexpr (links("mleader")) append(mleader_edit_command_specs());
  if constexpr (links("annoscale")) append(annotation_scale_command_specs());
  if constexpr (links("hatch")) append(hatch_command_specs());
  if constexpr (links("wipeout")) entries.push_back(scalebar_command_spec());
  if constexpr (links("bedit")) append(bedit_command_specs());
  if constexpr (links("file")) append(overkill_command_specs());
  if constexpr (links("grip")) append(grip_command_specs());
  if constexpr (links("compare")) append(compare_command_specs());
  if constexpr (links("exchange") && links("plot")) {
    append(exchange_command_specs());
  } else {
    if constexpr (links("exchange")) append(import_export_command_specs());
    if constexpr (links("plot")) append(plot_output_command_specs());
  }
  if constexpr (links("exchange")) append(purge_command_specs());
  if constexpr (links("inquiry")) {
    append(selection_tool_command_specs());
    append(inquiry_command_specs());
    append(utility_command_specs());
  }
  if constexpr (links("text")) append(text_command_specs());
  if constexpr (links("attrib")) append(attrib_command_specs());
  if constexpr (links("table")) append(table_command_specs());
  if constexpr (links("blockdata")) append(blockdata_command_specs());
  if constexpr (links("layer")) append(layer_command_specs());
  if constexpr (links("dimstyle")) append(dimstyle_command_specs());
  if constexpr (links("props")) append(property_command_specs());
  if constexpr (links("hatch")) entries.push_back(hatch_patterns_command_spec());
  if constexpr (links("styles")) append(styles_command_specs());
  if constexpr (links("group")) append(group_command_specs());
  if constexpr (links("block")) append(block_command_specs());
  if constexpr (links("xref")) append(xref_command_specs());
  if constexpr (links("dynblock")) append(dynblock_command_specs());
  if constexpr (links("order")) append(draworder_command_specs());
  if constexpr (links("constraint")) append(constraint_command_specs());
  if constexpr (links("lisp")) append(lisp::lisp_command_specs());
  if constexpr (links("survey")) append(survey_command_specs());
  append(drafting_settings_command_specs());
  append(sysvar_command_specs());
  append(assistant_command_specs());
  append(options_command_specs());
  order_by_places(entries);
  return entries;
}

/// Installs `catalog_lists<links>` as the catalog's list (`install_command_list`) and the
/// hooks of the libraries `links` names; call at start, before the first session is made.
template <LinksLibrary links>
void install_catalog() {
  install_command_list(&catalog_lists<links>);
  if constexpr (links("lisp")) lisp::install_lisp();
  if constexpr (links("hatch")) install_hatch_follow_pass(&update_associative_hatches);
  if constexpr (links("constraint")) {
    install_constraint_upkeep(&constraint_upkeep);
    install_constraint_queries(constraint_model_queries());
  }
  if constexpr (links("layout")) install_layout_hooks();
}

}  // namespace quodra::engine
