/*
 * Collects the plot style names on offer in a drawing that uses named plot styles. A layout's page
 * setup leads to a table, which counts only when it is of the named kind; the styles of the tables
 * found are then merged into one list. The first table to bring a name decides its place and its
 * spelling.
 */
#include "engine/plotting/plot_style_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/plot_style_lookup.h"
#include "doc/store_walks.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {
std::optional<doc::PlotStyleTable> named_table(const doc::Drawing& d, const doc::PlotSettings& settings) {
  std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(d, settings.plot_style_table);
  if (t && t->kind == doc::PlotStyleKind::Named) return t;
  return std::nullopt;
}
}  // namespace

// Layouts without a named table are skipped, so an index into the result is not a layout index.
std::vector<doc::PlotStyleTable> named_plot_style_tables(const doc::Drawing& d) {
  std::vector<doc::PlotStyleTable> tables;
  for (const doc::DrawingLayout& l : d.layouts)
    if (std::optional<doc::PlotStyleTable> t = named_table(d, l.plot_settings)) tables.push_back(std::move(*t));
  return tables;
}

std::optional<std::vector<std::string>> available_plot_style_names(const doc::Drawing& d,
                                                                   std::optional<std::string_view> layout) {
  if (plot_style_mode(d) != PlotStyleMode::Named) return std::nullopt;
  // Only the paper layouts offer names, in their order; model space's page setup counts
  // for the plot style mode alone.
  std::vector<doc::PlotStyleTable> tables = named_plot_style_tables(d);
  // Narrows the choice only when the layout exists and has a named table of its own; otherwise the
  // tables of all layouts stay in use.
  if (layout) {
    auto it = std::find_if(d.layouts.begin(), d.layouts.end(),
                           [&](const doc::DrawingLayout& l) { return base::ascii_iequal(l.name, *layout); });
    if (it != d.layouts.end())
      if (std::optional<doc::PlotStyleTable> own = named_table(d, it->plot_settings)) tables.assign(1, std::move(*own));
  }
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (doc::is_special_plot_style_name(name)) return;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); }))
      names.push_back(name);
  };
  // These names go through the same filter, so a "Normal" among the drawing's own names is not
  // added twice.
  if (tables.empty()) {
    add("Normal");
    for (const std::string& n : d.plot_style_names) add(n);
  }
  for (const doc::PlotStyleTable& t : tables)
    for (const auto& s : t.styles) add(s.name);
  return names;
}

}  // namespace quodra::engine
