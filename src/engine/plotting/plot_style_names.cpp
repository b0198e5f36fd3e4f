#include "engine/plotting/plot_style_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/plot_style_lookup.h"
#include "doc/store_walks.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

std::optional<std::vector<std::string>> available_plot_style_names(const doc::Drawing& d,
                                                                   std::optional<std::string_view> layout) {
  if (plot_style_mode(d) != PlotStyleMode::Named) return std::nullopt;
  auto named_table = [&](const doc::PlotSettings& settings) -> std::optional<doc::PlotStyleTable> {
    std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(d, settings.plot_style_table);
    if (t && t->kind == doc::PlotStyleKind::Named) return t;
    return std::nullopt;
  };
  // Only the paper layouts offer names, in their order; model space's page setup counts
  // for the plot style mode alone.
  std::vector<std::pair<std::string_view, std::optional<doc::PlotStyleTable>>> by_layout;
  for (const doc::DrawingLayout& l : d.layouts) by_layout.emplace_back(l.name, named_table(l.plot_settings));
  std::vector<const doc::PlotStyleTable*> tables;
  for (const auto& [name, t] : by_layout)
    if (t) tables.push_back(&*t);
  if (layout) {
    auto it = std::find_if(by_layout.begin(), by_layout.end(),
                           [&](const auto& entry) { return base::ascii_iequal(entry.first, *layout); });
    if (it != by_layout.end() && it->second) tables.assign(1, &*it->second);
  }
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (doc::is_special_plot_style_name(name)) return;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); }))
      names.push_back(name);
  };
  if (tables.empty()) {
    add("Normal");
    for (const std::string& n : d.plot_style_names) add(n);
  }
  for (const doc::PlotStyleTable* t : tables)
    for (const auto& s : t->styles) add(s.name);
  return names;
}

}  // namespace quodra::engine
