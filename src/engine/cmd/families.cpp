// The families' lists joined in the catalog's order.
#include "engine/cmd/families.h"

#include "engine/cmd/annoscale/annoscale_family.h"
#include "engine/cmd/array/array_family.h"
#include "engine/cmd/block/block_family.h"
#include "engine/cmd/blockdata/blockdata_family.h"
#include "engine/cmd/dynblock/dynblock_family.h"
#include "engine/cmd/attrib/attrib_family.h"
#include "engine/cmd/bedit/bedit_family.h"
#include "engine/cmd/compare/compare_family.h"
#include "engine/cmd/constraint/constraint_family.h"
#include "engine/cmd/constraint/constraint_upkeep_pass.h"
#include "engine/cmd/curve/curve_family.h"
#include "engine/cmd/dim/dim_family.h"
#include "engine/cmd/dimedit/dimedit_family.h"
#include "engine/cmd/dimstyle/dimstyle_family.h"
#include "engine/cmd/draw/draw_family.h"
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
#include "engine/cmd/mline/mline_family.h"
#include "engine/cmd/layout/layout_family.h"
#include "engine/cmd/mleader/mleader_family.h"
#include "engine/cmd/modify/modify_family.h"
#include "engine/cmd/pagesetup/pagesetup_family.h"
#include "engine/cmd/plot/plot_family.h"
#include "engine/cmd/order/order_family.h"
#include "engine/cmd/splinedit/splinedit_family.h"
#include "engine/cmd/styles/styles_family.h"
#include "engine/cmd/survey/survey_family.h"
#include "engine/cmd/pedit/pedit_family.h"
#include "engine/cmd/props/props_family.h"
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

// A family that is not built yet has no function here; adding one keeps the order of
// those before and after it.
std::vector<CommandSpec> all_command_specs() {
  std::vector<CommandSpec> entries;
  auto append = [&](std::vector<CommandSpec> family) {
    for (CommandSpec& e : family) entries.push_back(std::move(e));
  };
  append(file_command_specs());
  append(alias_command_specs());
  append(audit_command_specs());
  append(edit_command_specs());
  append(modify_command_specs());
  append(fillet_command_specs());
  append(trim_command_specs());
  append(array_command_specs());
  append(curve_command_specs());
  append(splinedit_command_specs());
  append(pedit_command_specs());
  append(view_command_specs());
  append(layout_command_specs());
  append(pagesetup_command_specs());
  append(plotter_command_specs());
  append(draw_command_specs());
  append(draw_variant_specs());
  append(mline_command_specs());
  append(dim_command_specs());
  append(dimension_edit_command_specs());
  append(mleader_command_specs());
  append(annoscale_command_entries());
  append(hatch_command_specs());
  append(wipeout_command_specs());
  append(bedit_command_specs());
  append(overkill_command_specs());
  append(grip_command_specs());
  append(compare_command_specs());
  append(exchange_command_specs());
  append(inquiry_command_specs());
  append(text_command_specs());
  append(attrib_command_specs());
  append(table_command_specs());
  append(blockdata_command_specs());
  append(layer_command_specs());
  append(dimstyle_command_specs());
  append(property_command_specs());
  append(styles_command_specs());
  append(group_command_specs());
  append(block_command_specs());
  append(xref_command_specs());
  append(dynblock_command_specs());
  append(order_command_specs());
  append(constraint_command_specs());
  append(lisp::lisp_command_specs());
  append(survey_command_specs());
  // Drafting settings family: the drafting aids, then the system-variable commands.
  append(drafting_toggle_command_specs());
  append(sysvar_command_specs());
  append(assistant_command_specs());
  // The "options" entry follows the drafting settings family.
  append(options_command_specs());
  return entries;
}

void install_command_families() {
  install_command_list(&all_command_specs);
  lisp::install_lisp();
  install_hatch_follow_pass(&update_associative_hatches);
  install_constraint_upkeep(&constraint_upkeep);
  install_constraint_queries(constraint_model_queries());
  install_layout_hooks();
}

}  // namespace quodra::engine
