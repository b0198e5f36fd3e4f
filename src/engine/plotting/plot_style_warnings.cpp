/*
 * Warns about plot style tables that a page setup names but that cannot be found, and refuses a
 * table whose kind clashes with the drawing's plot style mode. A missing table is not a failure:
 * its warning is returned as text, or echoed and put in the answer. The mode check stands apart
 * from this and reports a clash as an error, reading the drawing without changing it.
 */
#include "engine/plotting/plot_style_warnings.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_lookup.h"
#include "doc/plot_style_mode.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "engine/plotting/plot_args.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {

// Sheets after the first 256 are not looked at, which bounds the work for a long list.
constexpr std::size_t kMaxWarnedSheets = 256;

}  // namespace

std::string missing_plot_style_warning(std::string_view table) {
  return fmt::format("Plot style table `{}` was not found: the sheet plots with the objects' own colours and lineweights",
                     table);
}

std::vector<std::string> plot_style_warnings(const doc::Drawing& drawing, const SheetName& current,
                                             std::optional<std::span<const SheetName>> sheets,
                                             const nlohmann::json& args) {
  // An explicit list wins, then a call with a pages key is judged by one entry without a sheet
  // name, then comes the current sheet. An empty list gives no warnings.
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
    // The call's own values replace those of the page setup in this local copy, so the drawing is
    // untouched. They apply to each sheet in turn: one missing table named for five sheets gives
    // the same text five times, of which one is kept.
    if (args.is_object()) {
      if (auto t = args.find("plotStyleTable"); t != args.end() && t->is_string())
        ps->plot_style_table =
            std::string(base::first_chars(t->get_ref<const std::string&>(), kMaxPlotStyleTableNameChars));
      if (auto f = args.find("plotWithPlotStyles"); f != args.end() && f->is_boolean())
        ps->plot_with_plot_styles = f->get<bool>();
    }
    // Tested after the override, so the call can switch the check on or off against the page
    // setup.
    if (!ps->plot_with_plot_styles) continue;
    if (auto missing = doc::unresolved_plot_style_table(*ps, drawing)) {
      std::string text = missing_plot_style_warning(*missing);
      if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
  }
  return out;
}

std::expected<void, CommandError> report_missing_plot_style(Session& session, const doc::PlotSettings& settings,
                                                            nlohmann::json& result) {
  // A missing document is an error even when the settings plot without styles.
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  if (!settings.plot_with_plot_styles) return {};
  if (auto missing = doc::unresolved_plot_style_table(settings, *slot->drawing)) {
    std::string text = missing_plot_style_warning(*missing);
    // Echoed first, since the text is moved into the result afterwards.
    session_echo(session, text);
    if (result.is_object()) result["warning"] = std::move(text);
  }
  return {};
}

std::expected<void, CommandError> check_plot_style_table_mode(std::string_view command, const doc::Drawing& drawing,
                                                              std::optional<std::string_view> space,
                                                              std::string_view previous, std::string_view next) {
  std::string_view was = base::trim_unicode(previous), now = base::trim_unicode(next);
  // Keeping the same table passes without a look at its kind.
  if (base::ascii_iequal(was, now)) return {};
  const std::optional<doc::PlotStyleKind> kind = doc::plot_style_table_kind(drawing, now);
  // A table whose kind is not known cannot be judged and is let through.
  if (!kind) return {};
  // PSTYLEMODE decides; without it, the other sheets' tables, then the plot styles the
  // drawing's objects and layers name. The sheet being changed does not count: its own
  // table is what is being replaced.
  PlotStyleMode mode = doc::explicit_plot_style_mode(drawing);
  if (mode == PlotStyleMode::Undecided) mode = doc::page_setup_plot_style_mode(drawing, space);
  if (mode == PlotStyleMode::Undecided && doc::has_named_plot_style_refs(drawing)) mode = PlotStyleMode::Named;
  // A mode still undecided here passes both tests, so a drawing with no sign of either mode
  // accepts a table of either kind.
  if (kind == doc::PlotStyleKind::ColorDependent && mode == PlotStyleMode::Named)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        fmt::format("`{}` is a colour-dependent table, but this drawing uses named plot styles: pick a named (.stb) "
                    "table (CONVERTPSTYLES converts the drawing to colour-dependent plot styles)",
                    now)));
  if (kind == doc::PlotStyleKind::Named && mode == PlotStyleMode::ColorDependent)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        fmt::format("`{}` is a named table, but this drawing uses colour-dependent plot styles: pick a colour-dependent "
                    "(.ctb) table (CONVERTPSTYLES converts the drawing to named plot styles)",
                    now)));
  return {};
}

}  // namespace quodra::engine
