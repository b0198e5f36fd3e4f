#include "engine/plotting/plot_style_warnings.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_lookup.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "engine/plotting/plot_args.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {

constexpr std::size_t kMaxWarnedSheets = 256;

bool names_no_table(std::string_view trimmed) { return trimmed.empty() || base::ascii_iequal(trimmed, "none"); }

bool has_suffix(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && base::ascii_iequal(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

const doc::PlotStyleTable* find_plot_style_table(const doc::Drawing& drawing, std::string_view name) {
  std::string_view want = base::trim_unicode(name);
  if (names_no_table(want)) return nullptr;
  for (const doc::PlotStyleTable& t : drawing.plot_style_tables)
    if (base::ascii_iequal(base::trim_unicode(t.name), want)) return &t;
  // The built-in tables live as long as the program, so a pointer to one stays good.
  static const std::vector<doc::PlotStyleTable> builtins = [] {
    std::vector<doc::PlotStyleTable> out;
    for (std::string_view n : doc::BUILTIN_PLOT_STYLE_TABLES) out.push_back(*doc::builtin_plot_style_table(n));
    return out;
  }();
  if (auto b = doc::builtin_plot_style_table(want))
    for (const doc::PlotStyleTable& t : builtins)
      if (t.name == b->name) return &t;
  return nullptr;
}

std::optional<std::string> missing_plot_style_table(const doc::PlotSettings& settings, const doc::Drawing& drawing) {
  std::string_view name = base::trim_unicode(settings.plot_style_table);
  if (names_no_table(name) || doc::resolve_plot_style_table(drawing, name)) return std::nullopt;
  return std::string(name);
}

std::string missing_plot_style_warning(std::string_view table) {
  return fmt::format("Plot style table `{}` was not found: the sheet plots with the objects' own colours and lineweights",
                     table);
}

std::vector<std::string> plot_style_warnings(const doc::Drawing& drawing, const SheetName& current,
                                             std::optional<std::span<const SheetName>> sheets,
                                             const nlohmann::json& args) {
  std::vector<SheetName> chosen;
  if (sheets)
    chosen.assign(sheets->begin(), sheets->begin() + std::min(sheets->size(), kMaxWarnedSheets));
  else if (args.is_object() && args.contains("pages"))
    chosen.push_back(std::nullopt);
  else
    chosen.push_back(current);
  std::vector<std::string> out;
  for (const SheetName& sheet : chosen) {
    std::optional<doc::PlotSettings> ps =
        doc::page_setup_of(drawing, sheet ? std::optional<std::string_view>(*sheet) : std::nullopt);
    if (!ps) continue;
    if (args.is_object()) {
      if (auto t = args.find("plotStyleTable"); t != args.end() && t->is_string())
        ps->plot_style_table =
            std::string(base::first_chars(t->get_ref<const std::string&>(), kMaxPlotStyleTableNameChars));
      if (auto f = args.find("plotWithPlotStyles"); f != args.end() && f->is_boolean())
        ps->plot_with_plot_styles = f->get<bool>();
    }
    if (!ps->plot_with_plot_styles) continue;
    if (auto missing = missing_plot_style_table(*ps, drawing)) {
      std::string text = missing_plot_style_warning(*missing);
      if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
  }
  return out;
}

std::expected<void, CommandError> report_missing_plot_style(Session& session, const doc::PlotSettings& settings,
                                                            nlohmann::json& result) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  if (!settings.plot_with_plot_styles) return {};
  if (auto missing = missing_plot_style_table(settings, *slot->drawing)) {
    std::string text = missing_plot_style_warning(*missing);
    session_echo(session, text);
    if (result.is_object()) result["warning"] = std::move(text);
  }
  return {};
}

std::vector<std::string> plot_style_table_names(const doc::Drawing& drawing) {
  std::vector<std::string> out;
  for (std::string& name : doc::all_plot_style_table_names(drawing)) {
    bool seen = std::any_of(out.begin(), out.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); });
    if (!seen) out.push_back(std::move(name));
  }
  return out;
}

namespace {

enum class TableKind : std::uint8_t { Unknown, Named, ColorDependent };

// The table's own kind when it can be found (the drawing's tables, the built-in ones,
// the plot styles folder), else what its file name says.
TableKind table_kind(const doc::Drawing& drawing, std::string_view name) {
  const std::string_view trimmed = base::trim_unicode(name);
  if (names_no_table(trimmed)) return TableKind::Unknown;
  if (const auto t = doc::resolve_plot_style_table(drawing, name))
    return t->kind == doc::PlotStyleKind::Named ? TableKind::Named : TableKind::ColorDependent;
  if (is_named_plot_style_file(trimmed)) return TableKind::Named;
  if (has_suffix(trimmed, ".ctb")) return TableKind::ColorDependent;
  return TableKind::Unknown;
}

bool names_a_plot_style(std::string_view style) {
  const std::string_view t = base::trim_unicode(style);
  return !doc::is_special_plot_style_name(t) && !base::ascii_iequal(t, "Normal");
}

}  // namespace

PlotStyleMode page_setup_plot_style_mode(const doc::Drawing& drawing, std::optional<std::string_view> space) {
  const std::string_view left_out = space ? base::trim_unicode(*space) : std::string_view();
  const bool model_left_out = space && base::ascii_iequal(left_out, "model");
  bool color = false;
  auto named = [&](const std::string& table) {
    const TableKind k = table_kind(drawing, table);
    if (k == TableKind::ColorDependent) color = true;
    return k == TableKind::Named;
  };
  if (drawing.model_page_setup && !model_left_out && named(drawing.model_page_setup->plot_style_table))
    return PlotStyleMode::Named;
  for (const doc::DrawingLayout& l : drawing.layouts) {
    if (space && !model_left_out && base::ascii_iequal(l.name, left_out)) continue;
    if (named(l.plot_settings.plot_style_table)) return PlotStyleMode::Named;
  }
  return color ? PlotStyleMode::ColorDependent : PlotStyleMode::Undecided;
}

bool has_named_plot_style_refs(const doc::Drawing& drawing) {
  if (const doc::HeaderValue* v = doc::header_var(drawing.header, "CPLOTSTYLE"))
    if (const auto* text = std::get_if<std::string>(v); text && names_a_plot_style(*text)) return true;
  for (const doc::Layer& layer : drawing.layers)
    if (names_a_plot_style(layer.plot_style)) return true;
  auto scan = [](const doc::EntityStore& store) {
    return doc::any_entity_in_chunks(store.chunks(), doc::entity_uses_named_plot_style);
  };
  if (scan(drawing.model)) return true;
  for (const doc::DrawingLayout& l : drawing.layouts)
    if (scan(l.entities)) return true;
  for (const auto& [name, block] : drawing.blocks)
    if (block && scan(block->entities)) return true;
  return false;
}

std::expected<void, CommandError> check_plot_style_table_mode(std::string_view command, const doc::Drawing& drawing,
                                                              std::optional<std::string_view> space,
                                                              std::string_view previous, std::string_view next) {
  std::string_view was = base::trim_unicode(previous), now = base::trim_unicode(next);
  if (base::ascii_iequal(was, now)) return {};
  const TableKind kind = table_kind(drawing, now);
  if (kind == TableKind::Unknown) return {};
  // PSTYLEMODE decides; without it, the other sheets' tables, then the plot styles the
  // drawing's objects and layers name. The sheet being changed does not count: its own
  // table is what is being replaced.
  PlotStyleMode mode = PlotStyleMode::Undecided;
  if (const doc::HeaderValue* v = doc::header_var(drawing.header, "PSTYLEMODE")) {
    const auto i = doc::header_value_as_int(*v);
    if (i == 0) mode = PlotStyleMode::Named;
    if (i == 1) mode = PlotStyleMode::ColorDependent;
  }
  if (mode == PlotStyleMode::Undecided) mode = page_setup_plot_style_mode(drawing, space);
  if (mode == PlotStyleMode::Undecided && has_named_plot_style_refs(drawing)) mode = PlotStyleMode::Named;
  if (kind == TableKind::ColorDependent && mode == PlotStyleMode::Named)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        fmt::format("`{}` is a colour-dependent table, but this drawing uses named plot styles: pick a named (.stb) "
                    "table (CONVERTPSTYLES converts the drawing to colour-dependent plot styles)",
                    now)));
  if (kind == TableKind::Named && mode == PlotStyleMode::ColorDependent)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        fmt::format("`{}` is a named table, but this drawing uses colour-dependent plot styles: pick a colour-dependent "
                    "(.ctb) table (CONVERTPSTYLES converts the drawing to named plot styles)",
                    now)));
  return {};
}

}  // namespace quodra::engine
