/*
 * Reads and checks the arguments of the style and plotter manager calls, and builds and compares
 * plot styles. The readers return either a usable value or an error carrying the command's name,
 * and treat arguments that are not an object like a missing key. The style helpers work on copies
 * and leave the styles they are given unchanged.
 */
#include "engine/plotting/plot_style_manager_args.h"

#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace quodra::engine {

namespace {

// A missing or non-string value gives none, while a blank string gives an empty text; the callers
// depend on that difference. Blanks are removed before the cut, so they do not use up the limit.
std::optional<std::string> trimmed_text(const nlohmann::json& args, std::string_view key, std::size_t max_chars) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  std::string_view t = base::trim_unicode(it->get_ref<const std::string&>());
  return std::string(base::first_chars(t, max_chars));
}

}  // namespace

std::expected<std::string, CommandError> plot_style_table_name_arg(const nlohmann::json& args) {
  std::optional<std::string> name = trimmed_text(args, "name", 255);
  // Only a missing or non-string name falls back to the table key; a blank name stays and is
  // refused below.
  if (!name) name = trimmed_text(args, "table", 255);
  if (!name || name->empty()) return std::unexpected(CommandError::invalid_params("stylesmanager", "`name` (the table) is required"));
  return *name;
}

std::expected<std::string, CommandError> plotter_name_arg(const nlohmann::json& args) {
  std::optional<std::string> name = trimmed_text(args, "name", 100);
  if (!name || name->empty())
    return std::unexpected(CommandError::invalid_params("plottermanager", "`name` (a plotter name) is required"));
  return *name;
}

std::expected<std::optional<doc::EndStyle>, CommandError> read_plot_style_end(const nlohmann::json& args) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find("end");
  if (it == args.end()) return std::nullopt;
  // The order has to follow doc::EndStyle, as the index found is cast to it: "round" is index 3.
  static constexpr std::string_view kNames[] = {"object", "butt", "square", "round", "diamond"};
  const std::string* name = nullptr;
  if (it->is_string()) name = &it->get_ref<const std::string&>();
  else if (it->is_object() && it->size() == 1 && it->begin().value().is_null()) name = &it->begin().key();
  if (name)
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (*name == kNames[i]) return static_cast<doc::EndStyle>(i);
  return std::unexpected(
      CommandError::invalid_params("stylesmanager", "`end` must be object, butt, square, round or diamond"));
}

std::vector<doc::PlotStyle> default_color_styles(int first, int last) {
  std::vector<doc::PlotStyle> out;
  // Both ends are included, and a first number above the last gives an empty list.
  for (int n = first; n <= last; ++n) {
    doc::PlotStyle s;
    s.name = "Color_" + std::to_string(n);
    out.push_back(std::move(s));
  }
  return out;
}

doc::PlotStyleTable new_color_dependent_table(std::string name, std::string description) {
  doc::PlotStyleTable t;
  t.name = std::move(name);
  t.description = std::move(description);
  t.kind = doc::PlotStyleKind::ColorDependent;
  t.styles = default_color_styles(1, 255);
  return t;
}

doc::PlotStyle style_settings_only(const doc::PlotStyle& style) {
  doc::PlotStyle out = style;
  out.name.clear();
  out.description.clear();
  return out;
}

bool plot_style_settings_equal(const doc::PlotStyle& a, const doc::PlotStyle& b) {
  return style_settings_only(a) == style_settings_only(b);
}

}  // namespace quodra::engine
