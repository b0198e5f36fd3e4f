/*
 * Checks the plot style table that a page setup names: whether it can be found, and whether its
 * kind suits the drawing. In these checks a blank name or "none" means no table and raises
 * nothing. plot_style_warnings gathers the texts for several sheets, with the call's own arguments
 * laid over each setup, while report_missing_plot_style handles one setup, echoes the text to the
 * session and adds it to the result. Both rely on missing_plot_style_table and share one wording.
 * A missing table is only a warning; a table of the wrong kind is an error from
 * check_plot_style_table_mode.
 */
#include "engine/helpers/plot_style_warnings.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_lookup.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {

constexpr std::size_t kMaxWarnedSheets = 256;
constexpr std::size_t kMaxTableNameChars = 260;

bool names_no_table(std::string_view trimmed) { return trimmed.empty() || base::ascii_iequal(trimmed, "none"); }

bool has_suffix(std::string_view name, std::string_view suffix) {
  // The size test must come first: for a name shorter than the suffix the unsigned difference
  // would wrap and substr would throw.
  return name.size() >= suffix.size() && base::ascii_iequal(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

const doc::PlotStyleTable* find_plot_style_table(const doc::Drawing& drawing, std::string_view name) {
  std::string_view want = base::trim_unicode(name);
  if (names_no_table(want)) return nullptr;
  // The drawing's own tables are searched first, so one of them hides a built-in table of the same
  // name. A pointer found here refers into the drawing's list and lasts only as long as that list
  // is unchanged.
  for (const doc::PlotStyleTable& t : drawing.plot_style_tables)
    if (base::ascii_iequal(base::trim_unicode(t.name), want)) return &t;
  // The built-in tables live as long as the program, so a pointer to one stays good.
  static const std::vector<doc::PlotStyleTable> builtins = [] {
    std::vector<doc::PlotStyleTable> out;
    for (std::string_view n : doc::BUILTIN_PLOT_STYLE_TABLES) out.push_back(*doc::builtin_plot_style_table(n));
    return out;
  }();
  // The lookup only supplies the table's stored name; the pointer returned is to the static copy
  // with that name, which outlives the call.
  if (auto b = doc::builtin_plot_style_table(want))
    for (const doc::PlotStyleTable& t : builtins)
      if (t.name == b->name) return &t;
  return nullptr;
}

std::optional<std::string> missing_plot_style_table(const doc::PlotSettings& settings, const doc::Drawing& drawing) {
  std::string_view name = base::trim_unicode(settings.plot_style_table);
  if (names_no_table(name) || doc::resolve_plot_style_table(drawing, name)) return std::nullopt;
  // `name` is a view into the settings, so the result is copied out, trimmed as the warning shows
  // it.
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
  // Sheets that are given win, cut to the first 256, and an empty list yields no warnings.
  // Otherwise a `pages` member selects the setup looked up without a sheet name, and only without
  // that member is the current sheet used.
  if (sheets)
    chosen.assign(sheets->begin(), sheets->begin() + std::min(sheets->size(), kMaxWarnedSheets));
  else if (args.is_object() && args.contains("pages"))
    chosen.push_back(std::nullopt);
  else
    chosen.push_back(current);
  std::vector<std::string> out;
  for (const SheetName& sheet : chosen) {
    // `ps` is a copy, so the overrides below never reach the drawing.
    std::optional<doc::PlotSettings> ps =
        doc::page_setup_of(drawing, sheet ? std::optional<std::string_view>(*sheet) : std::nullopt);
    if (!ps) continue;
    if (args.is_object()) {
      // An override of the wrong type is passed over and the sheet's own value stays. The name is
      // cut to 260 characters, which also bounds the warning text.
      if (auto t = args.find("plotStyleTable"); t != args.end() && t->is_string())
        ps->plot_style_table = std::string(base::first_chars(t->get_ref<const std::string&>(), kMaxTableNameChars));
      if (auto f = args.find("plotWithPlotStyles"); f != args.end() && f->is_boolean())
        ps->plot_with_plot_styles = f->get<bool>();
    }
    // Tested after the overrides, so a call that turns plot styles off silences a sheet that has
    // them on, and the reverse.
    if (!ps->plot_with_plot_styles) continue;
    if (auto missing = missing_plot_style_table(*ps, drawing)) {
      std::string text = missing_plot_style_warning(*missing);
      // The text depends only on the table name, so three sheets that lack the same table give one
      // warning.
      if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
  }
  return out;
}

std::expected<void, CommandError> report_missing_plot_style(Session& session, const doc::PlotSettings& settings,
                                                            nlohmann::json& result) {
  const DocumentSlot* slot = session.current_document();
  // The missing document is reported even when the setup does not use plot styles, because this
  // check comes first.
  if (!slot) return std::unexpected(CommandError::no_active_document());
  if (!settings.plot_with_plot_styles) return {};
  if (auto missing = missing_plot_style_table(settings, *slot->drawing)) {
    std::string text = missing_plot_style_warning(*missing);
    // The echo has to come before the text is moved into the result. A result that is not an
    // object is left alone, and the echo is then the only sign.
    session_echo(session, text);
    if (result.is_object()) result["warning"] = std::move(text);
  }
  return {};
}

std::vector<std::string> plot_style_table_names(const doc::Drawing& drawing) {
  std::vector<std::string> out;
  for (std::string& name : doc::all_plot_style_table_names(drawing)) {
    // Names that differ only in ASCII case count as one and the first spelling stays: "A.ctb"
    // followed by "a.ctb" gives just "A.ctb".
    bool seen = std::any_of(out.begin(), out.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); });
    if (!seen) out.push_back(std::move(name));
  }
  return out;
}

std::expected<void, CommandError> check_plot_style_table_mode(std::string_view command, const doc::Drawing& drawing,
                                                              std::string_view previous, std::string_view next) {
  std::string_view was = base::trim_unicode(previous), now = base::trim_unicode(next);
  // Keeping the same table or choosing none passes in either mode, so a setup that already holds a
  // table of the wrong kind can still be changed in other ways.
  if (base::ascii_iequal(was, now) || names_no_table(now)) return {};
  // The table's own kind when the drawing holds it, else what its file name says.
  bool named = false, color = false;
  if (const doc::PlotStyleTable* t = find_plot_style_table(drawing, now)) {
    named = t->kind == doc::PlotStyleKind::Named;
    color = !named;
  } else {
    // A name that is not found and has neither ending leaves both flags false, so it is accepted
    // here in either mode.
    named = has_suffix(now, ".stb");
    color = has_suffix(now, ".ctb");
  }
  PlotStyleMode mode = plot_style_mode(drawing);
  if (color && mode == PlotStyleMode::Named)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        fmt::format("`{}` is a colour-dependent table, but this drawing uses named plot styles: pick a named (.stb) "
                    "table (CONVERTPSTYLES converts the drawing to colour-dependent plot styles)",
                    now)));
  if (named && mode == PlotStyleMode::ColorDependent)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        fmt::format("`{}` is a named table, but this drawing uses colour-dependent plot styles: pick a colour-dependent "
                    "(.ctb) table (CONVERTPSTYLES converts the drawing to named plot styles)",
                    now)));
  return {};
}

}  // namespace quodra::engine
