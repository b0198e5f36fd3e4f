// Catalog list of the inquiry commands: distances and points, what a drawing holds, its
// entities, shapes and texts, regions, hiding and selecting objects, the calculator and FIND.
#include "engine/cmd/inquiry/inquiry_family.h"
#include "engine/cmd/inquiry/area_inquiry.h"
#include "engine/cmd/inquiry/block_count.h"
#include "engine/cmd/inquiry/calculator_commands.h"
#include "engine/cmd/inquiry/count_table.h"
#include "engine/cmd/inquiry/drawing_status.h"
#include "engine/cmd/inquiry/drawing_summary.h"
#include "engine/cmd/inquiry/entity_query.h"
#include "engine/cmd/inquiry/find_replace.h"
#include "engine/cmd/inquiry/hide_objects.h"
#include "engine/cmd/inquiry/measure_geometry.h"
#include "engine/cmd/inquiry/object_listing.h"
#include "engine/cmd/inquiry/point_inquiry.h"
#include "engine/cmd/inquiry/regions.h"
#include "engine/cmd/inquiry/select_similar_command.h"
#include "engine/cmd/inquiry/shape_analysis.h"
#include "engine/cmd/inquiry/implied_loops.h"
#include "engine/cmd/inquiry/text_query.h"
#include "engine/cmd/inquiry/usage_report.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

QUODRA_CATALOG_LIST std::vector<CommandSpec> selection_tool_command_specs() {
  return {selectsimilar_entry(), isolateobjects_entry(), hideobjects_entry(), unisolateobjects_entry()};
}

// The region commands follow COUNT.
QUODRA_CATALOG_LIST std::vector<CommandSpec> inquiry_command_specs() {
  std::vector<CommandSpec> entries{dist_entry(), id_entry(), list_entry(), area_entry(), time_entry(),
                                   status_entry(), drawing_inspect_entry(), entities_entry(), shapes_entry(),
                                   usage_entry(), loops_entry(), texts_entry(), countlist_entry(),
                                   counttable_entry(), count_entry()};
  for (CommandSpec& s : region_command_specs()) entries.push_back(std::move(s));
  return entries;
}

// The calculator, FIND and the measures.
QUODRA_CATALOG_LIST std::vector<CommandSpec> utility_command_specs() {
  std::vector<CommandSpec> entries{cal_entry(), razivoduz_pick_entry(), find_entry()};
  for (CommandSpec& s : measure_command_specs()) entries.push_back(std::move(s));
  return entries;
}

}  // namespace quodra::engine
