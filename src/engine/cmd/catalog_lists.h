// The catalog's lists in their fixed order, each kept by the engine core or by the library
// above it that makes it, and the hooks those libraries hand the core. The programs take
// every library (families.cpp); a family's test program takes the libraries it links
// (testing/linked_families.cpp). Only those two include this header.
#pragma once

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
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

/// The ids of the modify group in catalog order.
inline constexpr std::string_view MODIFY_GROUP[] = {
    "erase", "move", "copy", "rotate", "scale", "mirror", "stretch", "offset",
    "trim", "extend", "fillet", "chamfer", "explode", "break", "breakatpoint", "join"};

/// The ids of the layout, viewport, page setup and plot run in catalog order.
inline constexpr std::string_view LAYOUT_GROUP[] = {
    "layout", "layout.new", "layout.delete", "layout.rename", "layout.copy", "layout.list", "layout.saveas",
    "mview", "mview.polygonal", "mview.object", "vpclip", "vports", "vports.1", "vports.2", "vports.3",
    "vports.4", "viewport.set", "viewport.lock", "vplayer", "pagesetup", "plot", "exportpdf", "mspace",
    "pspace", "pagesetup.new", "pagesetup.rename", "pagesetup.delete", "pagesetup.list", "psetupin",
    "plotstyle", "stylesmanager", "convertctb", "convertpstyles", "plotwindow", "plottermanager",
    "-plottermanager"};

/// Moves the entries named in `run` out of `entries` and puts them back as one run, in the
/// order of `run`, where the first entry of `from` on stood; the rest keep their order.
inline void gather_run(std::vector<CommandSpec>& entries, std::size_t from, std::span<const std::string_view> run) {
  std::vector<CommandSpec> kept, found;
  std::size_t place = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == from) place = kept.size();
    (std::ranges::find(run, entries[i].id) != run.end() ? found : kept).push_back(std::move(entries[i]));
  }
  if (from >= entries.size()) place = kept.size();
  std::vector<CommandSpec> ordered;
  for (std::string_view id : run)
    for (CommandSpec& e : found)
      if (e.id == id) ordered.push_back(std::move(e));
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(place), std::make_move_iterator(ordered.begin()),
              std::make_move_iterator(ordered.end()));
  entries = std::move(kept);
}

/// The engine core's lists and those of the libraries `links` names, in catalog order. A
/// family that is not built yet has no list here; adding one keeps the order of those
/// before and after it.
template <LinksLibrary links>
std::vector<CommandSpec> catalog_lists() {
  std::vector<CommandSpec> entries;
  auto append = [&](std::vector<CommandSpec> list) {
    for (CommandSpec& e : list) entries.push_back(std::move(e));
  };
  if constexpr (links("file")) append(file_command_specs());
  append(alias_command_specs());
  if constexpr (links("file")) append(audit_command_specs());
  if constexpr (links("edit")) append(edit_command_specs());
  {
    // The modify group is made by four libraries but listed as one run in its own order,
    // which the Modify menu shows; the other entries of those libraries keep their places.
    std::vector<CommandSpec> group;
    auto take_group = [&](std::vector<CommandSpec> list) {
      std::vector<CommandSpec> rest;
      for (CommandSpec& e : list)
        (std::ranges::find(MODIFY_GROUP, e.id) != std::end(MODIFY_GROUP) ? group : rest).push_back(std::move(e));
      return rest;
    };
    std::vector<CommandSpec> modify_rest, fillet_rest, trim_rest, curve_rest;
    if constexpr (links("modify")) modify_rest = take_group(modify_command_specs());
    if constexpr (links("fillet")) fillet_rest = take_group(fillet_command_specs());
    if constexpr (links("trim")) trim_rest = take_group(trim_command_specs());
    if constexpr (links("curve")) curve_rest = take_group(curve_command_specs());
    for (std::string_view id : MODIFY_GROUP)
      for (CommandSpec& e : group)
        if (e.id == id) entries.push_back(std::move(e));
    append(std::move(modify_rest));
    append(std::move(fillet_rest));
    append(std::move(trim_rest));
    if constexpr (links("array")) append(array_command_specs());
    append(std::move(curve_rest));
  }
  if constexpr (links("splinedit")) append(splinedit_command_specs());
  if constexpr (links("pedit")) append(pedit_command_specs());
  if constexpr (links("view")) append(view_command_specs());
  {
    // The layout run is made by the layout, page setup, plot and file libraries but listed
    // as one run in its own order where the layout list stands.
    const std::size_t from = entries.size();
    if constexpr (links("layout")) append(layout_command_specs());
    if constexpr (links("pagesetup")) append(pagesetup_command_specs());
    if constexpr (links("plot")) append(plotter_command_specs());
    gather_run(entries, from, LAYOUT_GROUP);
  }
  if constexpr (links("draw")) append(draw_command_specs());
  if constexpr (links("draw")) append(draw_variant_specs());
  if constexpr (links("mline")) append(mline_command_specs());
  if constexpr (links("dim")) append(dim_command_specs());
  if constexpr (links("dimedit")) {
    // The edit group lists the dimension family's jogged radius after its oblique entry.
    for (CommandSpec& e : dimension_edit_command_specs()) {
      const bool oblique = e.id == "dimedit.oblique";
      entries.push_back(std::move(e));
      if constexpr (links("dim"))
        if (oblique) append(dim_jogged_command_specs());
    }
  } else if constexpr (links("dim")) {
    append(dim_jogged_command_specs());
  }
  if constexpr (links("mleader")) append(mleader_command_specs());
  if constexpr (links("annoscale")) append(annoscale_command_entries());
  if constexpr (links("hatch")) append(hatch_command_specs());
  if constexpr (links("wipeout")) {
    append(wipeout_command_specs());
    if constexpr (!links("survey")) entries.push_back(scalebar_command_spec());
  }
  if constexpr (links("bedit")) append(bedit_command_specs());
  if constexpr (links("file")) append(overkill_command_specs());
  if constexpr (links("grip")) append(grip_command_specs());
  if constexpr (links("compare")) append(compare_command_specs());
  if constexpr (links("exchange")) append(exchange_command_specs());
  if constexpr (links("inquiry")) append(inquiry_command_specs());
  if constexpr (links("text")) append(text_command_specs());
  if constexpr (links("attrib")) append(attrib_command_specs());
  if constexpr (links("table")) append(table_command_specs());
  if constexpr (links("blockdata")) append(blockdata_command_specs());
  if constexpr (links("layer")) append(layer_command_specs());
  if constexpr (links("dimstyle")) append(dimstyle_command_specs());
  if constexpr (links("props")) append(property_command_specs());
  if constexpr (links("styles")) append(styles_command_specs());
  if constexpr (links("group")) append(group_command_specs());
  if constexpr (links("block")) append(block_command_specs());
  if constexpr (links("xref")) append(xref_command_specs());
  if constexpr (links("dynblock")) append(dynblock_command_specs());
  if constexpr (links("order")) append(order_command_specs());
  if constexpr (links("constraint")) append(constraint_command_specs());
  if constexpr (links("lisp")) append(lisp::lisp_command_specs());
  if constexpr (links("survey")) {
    // The scale bar's entry is listed with the survey commands, after the lot table.
    for (CommandSpec& e : survey_command_specs()) {
      [[maybe_unused]] const bool area_table = e.id == "areatable";
      entries.push_back(std::move(e));
      if constexpr (links("wipeout"))
        if (area_table) entries.push_back(scalebar_command_spec());
    }
  }
  // Drafting settings family: the drafting aids, then the system-variable commands.
  append(drafting_toggle_command_specs());
  append(sysvar_command_specs());
  append(assistant_command_specs());
  // The "options" entry follows the drafting settings family.
  append(options_command_specs());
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
