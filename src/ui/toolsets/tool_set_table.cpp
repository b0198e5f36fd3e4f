/*
 * Holds the fixed tables of drawing tools and the few operations the panel needs on them. Each
 * category in TOOL_SETS views one or two of the constant arrays above it, and the lists of hidden
 * tools and collapsed categories refer to these entries by id and by name. While drawing, the
 * panel asks which tools can be clicked and how the small ones fall into rows. Once drawing is
 * done, apply_tool_set_reports writes the frame's changes into the two lists and hands back the
 * command to start.
 */
#include "ui/toolsets/tool_set_table.h"

#include <algorithm>

#include "engine/session/catalog.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// These arrays need static storage: ToolSet keeps spans over them, and small_tool_rows hands out
// pointers to their elements. Within an array the order is the order of the buttons.
constexpr Tool kDrawLargeTools[] = {{"line", 22, "Line"}, {"pline", 23, "Polyline"}, {"circle", 24, "Circle"},
                                    {"rectang", 26, "Rectangle"}};
constexpr Tool kDrawSmallTools[] = {
    {"arc", 25, "Arc"},          {"spline", 29, "Spline"},   {"xline", 31, "Construction Line"},
    {"ray", 32, "Ray"},          {"ellipse", 28, "Ellipse"}, {"polygon", 27, "Polygon"},
    {"point.multiple", 30, "Multiple Point"}, {"donut", 33, "Donut"}, {"revcloud", 34, "Revision Cloud"},
    {"region", 38, "Region"},    {"wipeout", 39, "Wipeout"}};
constexpr Tool kHatchLargeTools[] = {{"hatch", 35, "Hatch"}, {"gradient", 36, "Gradient"},
                                     {"boundary", 37, "Boundary"}};
constexpr Tool kBlockLargeTools[] = {{"block", 76, "Create Block"}, {"insert", 77, "Insert Block"},
                                     {"bedit", 78, "Block Editor"}, {"attdef", 79, "Define Attributes"}};
constexpr Tool kModifyLargeTools[] = {{"move", 43, "Move"}};
constexpr Tool kModifySmallTools[] = {
    {"copy", 44, "Copy"},         {"rotate", 45, "Rotate"},   {"trim", 49, "Trim"},
    {"fillet", 51, "Fillet"},     {"arrayrect", 56, "Rectangular Array"}, {"mirror", 47, "Mirror"},
    {"scale", 46, "Scale"},       {"extend", 50, "Extend"},   {"offset", 48, "Offset"},
    {"arraypolar", 57, "Polar Array"}, {"stretch", 55, "Stretch"}, {"chamfer", 52, "Chamfer"},
    {"explode", 53, "Explode"},   {"break", 58, "Break"},     {"join", 59, "Join"},
    {"erase", 54, "Erase"},       {"lengthen", 60, "Lengthen"}, {"matchprop", 61, "Match Properties"}};
constexpr Tool kTextLargeTools[] = {{"text", 41, "Single Line Text"}, {"mtext", 42, "Multiline Text"}};
constexpr Tool kTextSmallTools[] = {{"table", 40, "Table"}, {"find", 115, "Find and Replace"}};
constexpr Tool kDimensionLargeTools[] = {{"dimlinear", 62, "Linear"}, {"dimaligned", 63, "Aligned"}};
constexpr Tool kDimensionSmallTools[] = {
    {"dimradius", 64, "Radius"},       {"dimdiameter", 65, "Diameter"}, {"dimangular", 66, "Angular"},
    {"dimarc", 67, "Arc Length"},      {"dimordinate", 68, "Ordinate"}, {"dimbaseline", 69, "Baseline"},
    {"dimcontinue", 70, "Continue"},   {"qdim", 71, "Quick Dimension"}};
constexpr Tool kLeaderLargeTools[] = {{"mleader", 72, "Multileader"}};
constexpr Tool kLeaderSmallTools[] = {{"mleaderedit", 73, "Add Leader"},
                                      {"mleaderedit.remove", 74, "Remove Leader"},
                                      {"mleaderalign", 75, "Align"}};
// The id table also stands in kTextSmallTools. The hidden list holds ids without a category, so
// hiding the tool in Text or in Table hides it in both.
constexpr Tool kTableLargeTools[] = {{"table", 40, "Table"}};
constexpr Tool kParametricLargeTools[] = {{"autoconstrain", 117, "Auto Constrain"},
                                          {"delconstraint", 130, "Delete Constraints"},
                                          {"parameters", 131, "Parameters Manager"}};
constexpr Tool kParametricSmallTools[] = {
    {"gccoincident", 118, "Coincident"}, {"gcparallel", 119, "Parallel"},   {"gcperpendicular", 120, "Perpendicular"},
    {"gchorizontal", 121, "Horizontal"}, {"gcvertical", 122, "Vertical"},   {"gctangent", 123, "Tangent"},
    {"gcconcentric", 124, "Concentric"}, {"gcequal", 125, "Equal"},         {"gccollinear", 127, "Collinear"},
    {"gcsmooth", 128, "Smooth"},         {"gcsymmetric", 129, "Symmetric"}, {"gcfix", 126, "Fix"},
    {"dclinear", 62, "Linear"},          {"dcaligned", 63, "Aligned"},      {"dcangular", 66, "Angular"},
    {"dcradius", 64, "Radius"},          {"dcdiameter", 65, "Diameter"}};

}  // namespace

// The count of 9 must match the declaration in the header. A name is also the key in the list of
// collapsed categories, so after a rename an entry stored under the old name no longer matches and
// the category shows open.
const std::array<ToolSet, 9> TOOL_SETS = {{
    {"Draw", kDrawLargeTools, kDrawSmallTools},
    {"Hatch", kHatchLargeTools, {}},
    {"Block", kBlockLargeTools, {}},
    {"Modify", kModifyLargeTools, kModifySmallTools},
    {"Text", kTextLargeTools, kTextSmallTools},
    {"Dimension", kDimensionLargeTools, kDimensionSmallTools},
    {"Leader", kLeaderLargeTools, kLeaderSmallTools},
    {"Table", kTableLargeTools, {}},
    {"Parametric", kParametricLargeTools, kParametricSmallTools},
}};

bool tool_enabled(std::string_view id) {
  return engine::find_command(engine::command_catalog(), id) != nullptr || find_ui_command(id) != nullptr;
}

// Compares whole names, case included, by walking the list; an empty list gives false.
bool names_hold(std::span<const std::string> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::vector<const Tool*>> small_tool_rows(const ToolSet& set, std::span<const std::string> hidden) {
  std::vector<std::vector<const Tool*>> rows;
  for (const Tool& t : set.small) {
    if (names_hold(hidden, t.id)) continue;
    // A new row starts only when a visible tool needs it, so no row is ever empty and hidden tools
    // leave no holes. The 18 small Modify tools make rows of 8, 8 and 2; with three of them hidden
    // the rest make 8 and 7.
    if (rows.empty() || rows.back().size() == kSmallToolsPerRow) rows.emplace_back();
    rows.back().push_back(&t);
  }
  return rows;
}

std::optional<std::string> apply_tool_set_reports(ToolSetReports reports, std::vector<std::string>& collapsed,
                                                  std::vector<std::string>& hidden) {
  if (reports.tool_visibility) {
    const auto& [name, show] = *reports.tool_visibility;
    if (show)
      std::erase(hidden, name);
    else if (!names_hold(hidden, name))
      hidden.push_back(name);
  }
  // Runs after the single change above, so a tool both hidden and named here in the same frame
  // ends up shown. Names that are not in the list are passed over.
  for (const std::string& name : reports.tools_to_show) std::erase(hidden, name);
  if (reports.toggled_group) {
    // Erasing removes every copy of the name, so a category listed twice still opens with one
    // click.
    if (names_hold(collapsed, *reports.toggled_group))
      std::erase(collapsed, *reports.toggled_group);
    else
      collapsed.push_back(*reports.toggled_group);
  }
  // A member of a parameter is not moved on return by itself, hence the explicit move. The result
  // is empty when no tool was clicked.
  return std::move(reports.command);
}

}  // namespace quodra::ui
