/*
 * Decides whether a drawing plots by named or colour-dependent styles by asking three sources in
 * falling order of authority: the PSTYLEMODE header variable, the tables its page setups name, and
 * the style names its layers and entities refer to. A source that settles nothing answers
 * Undecided and passes control on, so the cheap header lookup comes first and the scan of the
 * entity stores last. Table names are turned into a kind in one place, which the page setup walk
 * relies on. The search for a layout's named table stands apart from that decision and reads only
 * the layouts.
 */
#include "doc/plot_style_mode.h"

#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "doc/plot_style_lookup.h"
#include "doc/store_walks.h"

namespace quodra::doc {

namespace {

// Trimming comes first, so " normal " counts as Normal and is no sign of a named-style drawing.
bool is_named_reference(std::string_view name) {
  const std::string_view t = base::trim_unicode(name);
  return !is_special_plot_style_name(t) && !base::ascii_iequal(t, "Normal");
}

// The walk over the page setups: the first named table decides, else any
// colour-dependent one.
template <class Skip>
PlotStyleMode page_setups_mode(const Drawing& d, bool skip_model, Skip&& skip_layout) {
  bool color = false;
  auto named = [&](const PlotSettings& s) {
    const std::optional<PlotStyleKind> k = plot_style_table_kind(d, s.plot_style_table);
    // A colour-dependent table is only remembered, because a later layout may still name a named
    // one: a.ctb, office.stb, c.ctb gives Named at the second layout.
    if (k == PlotStyleKind::ColorDependent) color = true;
    return k == PlotStyleKind::Named;
  };
  for (const DrawingLayout& l : d.layouts)
    if (!skip_layout(l) && named(l.plot_settings)) return PlotStyleMode::Named;
  if (d.model_page_setup && !skip_model && named(*d.model_page_setup)) return PlotStyleMode::Named;
  return color ? PlotStyleMode::ColorDependent : PlotStyleMode::Undecided;
}

}  // namespace

PlotStyleMode explicit_plot_style_mode(const Drawing& d) {
  if (const HeaderValue* v = header_var(d.header, "PSTYLEMODE")) {
    // The value goes through a conversion, so the text " 1 " decides here although
    // header_plot_style_mode ignores it.
    const std::optional<std::int64_t> i = header_value_as_int(*v);
    if (i == 0) return PlotStyleMode::Named;
    if (i == 1) return PlotStyleMode::ColorDependent;
  }
  return PlotStyleMode::Undecided;
}

PlotStyleMode header_plot_style_mode(const Drawing& d) {
  const HeaderValue* v = header_var(d.header, "PSTYLEMODE");
  const std::int64_t* i = v ? std::get_if<std::int64_t>(v) : nullptr;
  if (i && *i == 0) return PlotStyleMode::Named;
  if (i && *i == 1) return PlotStyleMode::ColorDependent;
  return PlotStyleMode::Undecided;
}

PlotStyleMode plot_style_mode(const Drawing& d) {
  if (const PlotStyleMode m = explicit_plot_style_mode(d); m != PlotStyleMode::Undecided) return m;
  if (const PlotStyleMode m = page_setup_plot_style_mode(d, std::nullopt); m != PlotStyleMode::Undecided) return m;
  return has_named_plot_style_refs(d) ? PlotStyleMode::Named : PlotStyleMode::Undecided;
}

PlotStyleMode page_setup_plot_style_mode(const Drawing& d, std::optional<std::string_view> left_out) {
  const std::string_view name = left_out ? base::trim_unicode(*left_out) : std::string_view();
  // An absent left_out skips nothing, since both tests check the optional before comparing names.
  const bool skip_model = left_out && base::ascii_iequal(name, "model");
  return page_setups_mode(d, skip_model,
                          [&](const DrawingLayout& l) { return left_out && base::ascii_iequal(l.name, name); });
}

std::optional<PlotStyleKind> plot_style_table_kind(const Drawing& d, std::string_view name) {
  if (is_no_plot_style_table(name)) return std::nullopt;
  if (const std::optional<PlotStyleTable> t = find_plot_style_table(d, name)) return t->kind;
  const std::string_view trimmed = base::trim_unicode(name);
  // Without this check size() - 4 would wrap for a shorter name and substr would throw.
  if (trimmed.size() < 4) return std::nullopt;
  const std::string_view ending = trimmed.substr(trimmed.size() - 4);
  if (base::ascii_iequal(ending, ".stb")) return PlotStyleKind::Named;
  if (base::ascii_iequal(ending, ".ctb")) return PlotStyleKind::ColorDependent;
  return std::nullopt;
}

bool has_named_plot_style_refs(const Drawing& d) {
  if (const HeaderValue* v = header_var(d.header, "CPLOTSTYLE"))
    if (const auto* text = std::get_if<std::string>(v); text && is_named_reference(*text)) return true;
  for (const Layer& layer : d.layers)
    if (is_named_reference(layer.plot_style)) return true;
  auto scan = [](const EntityStore& store) { return any_entity_in_chunks(store.chunks(), entity_uses_named_plot_style); };
  if (scan(d.model)) return true;
  for (const DrawingLayout& l : d.layouts)
    if (scan(l.entities)) return true;
  // A block entry may hold a null pointer, hence the test before its entities are scanned.
  for (const auto& [name, block] : d.blocks)
    if (block && scan(block->entities)) return true;
  return false;
}

std::optional<PlotStyleTable> layout_plot_style_table(const Drawing& d, std::optional<std::string_view> layout) {
  auto named_table = [&](const DrawingLayout& l) -> std::optional<PlotStyleTable> {
    std::optional<PlotStyleTable> t = find_plot_style_table(d, l.plot_settings.plot_style_table);
    if (t && t->kind == PlotStyleKind::Named) return t;
    return std::nullopt;
  };
  if (layout) {
    auto it = std::find_if(d.layouts.begin(), d.layouts.end(),
                           [&](const DrawingLayout& l) { return base::ascii_iequal(l.name, *layout); });
    // An unknown layout, or one without a named table, falls through to the tab order search.
    if (it != d.layouts.end())
      if (auto t = named_table(*it)) return t;
  }
  std::vector<const DrawingLayout*> order;
  order.reserve(d.layouts.size());
  for (const DrawingLayout& l : d.layouts) order.push_back(&l);
  // The sort works on pointers because the drawing is const; being stable, it lets layouts with
  // equal tab_order keep their stored order.
  std::stable_sort(order.begin(), order.end(),
                   [](const DrawingLayout* a, const DrawingLayout* b) { return a->tab_order < b->tab_order; });
  for (const DrawingLayout* l : order)
    if (auto t = named_table(*l)) return t;
  return std::nullopt;
}

}  // namespace quodra::doc
