// The element readers of list arguments and the lists with their limits.
#include "engine/args/list_arg_readers.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/handle_text.h"
#include "engine/args/call_args.h"

namespace quodra::engine {

namespace {

using nlohmann::json;

// Used by both pagesetup and plot, so they refuse a bad element in the same words.
constexpr std::string_view kLayoutsOrAll = "`layouts` must be a list of layout names or \"all\"";

// The shared walk: the reader applied to each element in order, stopping at the first failure.
template <class T, class Read>
std::expected<std::vector<T>, CommandError> read_each(const json& list, std::size_t limit, Read&& read) {
  std::vector<T> out;
  // Elements past limit are neither read nor checked, and no error tells of them. A caller that
  // wants long lists refused must test the size first, as lineweights_arg does.
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
    auto v = read(list[i]);
    if (!v) return std::unexpected(v.error());
    out.push_back(std::move(*v));
  }
  return out;
}

std::optional<double> number_of(const json& v) {
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

// The plot handlers' layout reading; `trim_model` lets blanks stand around model.
std::expected<std::string, CommandError> layout_element(std::string_view command, const json& element,
                                                        const doc::Drawing& drawing, std::string_view not_text,
                                                        bool trim_model) {
  if (!element.is_string()) return std::unexpected(invalid_params(command, std::string(not_text)));
  const std::string& text = element.get_ref<const std::string&>();
  // The model name is settled before the lookup, in any letter case and whether or not the drawing
  // lists it. Blanks are trimmed for this test only: " model " is Model when trim_model is set,
  // but " A1 " is looked up with its blanks.
  if (base::ascii_iequal(trim_model ? base::trim_unicode(text) : std::string_view(text), "model")) return "Model";
  return resolve_layout_name(command, drawing, text);
}

}  // namespace

std::expected<std::string, CommandError> resolve_layout_name(std::string_view command, const doc::Drawing& drawing,
                                                             std::string_view name) {
  // Returns the drawing's own spelling rather than the caller's, taking the first match. Only
  // ASCII letters are compared without case; other letters must match exactly.
  for (const doc::DrawingLayout& l : drawing.layouts)
    if (base::ascii_iequal(l.name, name)) return l.name;
  return std::unexpected(invalid_params(command, fmt::format("no layout `{}`", name)));
}

std::expected<std::string, CommandError> pagesetup_layout_element(const json& element, const doc::Drawing& drawing) {
  return layout_element("pagesetup", element, drawing, kLayoutsOrAll, true);
}

std::expected<std::string, CommandError> plot_layout_element(std::string_view command, const json& element,
                                                             const doc::Drawing& drawing) {
  return layout_element(command, element, drawing, kLayoutsOrAll, false);
}

std::expected<std::string, CommandError> publish_layout_element(const json& element, const doc::Drawing& drawing) {
  return layout_element("publish", element, drawing, "`layouts` must be a list of layout names", false);
}

std::expected<std::string, CommandError> page_setup_name_element(const json& element) {
  if (!element.is_string()) return std::unexpected(invalid_params("psetupin", "`names` must be page setup names"));
  return element.get<std::string>();
}

std::expected<std::pair<std::string, std::string>, CommandError> publish_page_setup_entry(const std::string& key,
                                                                                           const json& value) {
  if (!value.is_string())
    return std::unexpected(invalid_params("publish", "`pageSetups` maps sheet names to page setup names"));
  return std::pair{key, value.get<std::string>()};
}

std::expected<double, CommandError> bulge_element(std::string_view command, const json& element) {
  const std::optional<double> v = number_of(element);
  // A magnitude of exactly 1000000 passes. A larger one gets the same message as a value that is
  // not a number.
  if (!v || !std::isfinite(*v) || std::abs(*v) > 1000000)
    return std::unexpected(invalid_params(command, "`bulges` must be finite numbers"));
  return *v;
}

std::expected<double, CommandError> lineweight_element(const json& element) {
  const std::optional<double> v = number_of(element);
  // The negated form also refuses NaN, which fails both comparisons.
  if (!v || !(*v >= 0 && *v <= 100))
    return std::unexpected(invalid_params(
        "stylesmanager",
        fmt::format("`lineweights` must be a list of at most {} lineweights, 0 to 100 mm", kMaxLineweights)));
  return *v;
}

// Gives the position in table.styles, so the result fits only this table and only while its styles
// keep their order.
std::expected<std::size_t, CommandError> plot_style_index_element(const json& element, const doc::PlotStyleTable& table,
                                                                  std::string_view table_name) {
  // A non-text element gets the message for a bad list as a whole; plot_style_indexes_arg relies
  // on this.
  if (!element.is_string()) return std::unexpected(too_many_styles_error("stylesmanager"));
  const std::string_view name = base::trim_unicode(element.get_ref<const std::string&>());
  for (std::size_t i = 0; i < table.styles.size(); ++i)
    if (base::ascii_iequal(table.styles[i].name, name)) return i;
  return std::unexpected(invalid_params("stylesmanager", fmt::format("`{}` has no style `{}`", table_name, name)));
}

// Bad text falls out of the chain to the error at the end, like a negative or fractional number.
std::expected<doc::Handle, CommandError> region_handle_element(const json& element, std::string_view key) {
  if (element.is_string()) {
    // Trimmed hexadecimal with one optional '+': "2A" and "+2a" name one region.
    if (std::optional<doc::Handle> h = doc::parse_hex_handle_plus(element.get_ref<const std::string&>())) return *h;
  } else if (element.is_number_unsigned()) {
    return doc::Handle{element.get<std::uint64_t>()};
  } else if (element.is_number_integer() && element.get<std::int64_t>() >= 0) {
    return doc::Handle{std::uint64_t(element.get<std::int64_t>())};
  }
  return std::unexpected(invalid_params("subtract", fmt::format("`{}`: {} is not a handle", key, element.dump())));
}

std::expected<std::vector<double>, CommandError> lineweights_arg(const json& list) {
  // The JSON null passed here is no number, so the element reader must fail and lends its message
  // to the whole list. Should that reader ever accept null, error() would be called on a success,
  // which is undefined.
  if (!list.is_array() || list.size() > kMaxLineweights) return std::unexpected(lineweight_element(json()).error());
  return read_each<double>(list, list.size(), [](const json& e) { return lineweight_element(e); });
}

std::expected<std::vector<std::size_t>, CommandError> plot_style_indexes_arg(const json& list,
                                                                             const doc::PlotStyleTable& table,
                                                                             std::string_view table_name) {
  // The word all, in any case and with blanks around it, stands for each index in order: a table
  // of three styles gives 0, 1, 2. It is not held to kMaxListedStyles.
  if (list.is_string() && base::ascii_iequal(base::trim_unicode(list.get_ref<const std::string&>()), "all")) {
    std::vector<std::size_t> all(table.styles.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
  }
  if (!list.is_array() || list.size() > kMaxListedStyles)
    return std::unexpected(plot_style_index_element(json(), table, table_name).error());
  return read_each<std::size_t>(list, list.size(),
                                [&](const json& e) { return plot_style_index_element(e, table, table_name); });
}

std::expected<std::vector<double>, CommandError> bulges_arg(std::string_view command, const json& list) {
  if (!list.is_array()) return std::unexpected(invalid_params(command, "`bulges` must be an array of numbers"));
  // Unlike lineweights, a list that is too long is cut at kMaxBulges without an error, and a bad
  // element beyond that is not noticed.
  return read_each<double>(list, kMaxBulges, [&](const json& e) { return bulge_element(command, e); });
}

std::expected<std::vector<doc::Handle>, CommandError> region_handles_arg(const json& list, std::string_view key) {
  if (!list.is_array())
    return std::unexpected(invalid_params("subtract", fmt::format("`{}` (array of handles) is required", key)));
  return read_each<doc::Handle>(list, list.size(), [&](const json& e) { return region_handle_element(e, key); });
}

std::expected<std::vector<std::pair<std::string, std::string>>, CommandError> publish_page_setups_arg(const json& map) {
  // A null value makes the entry reader fail, and its message also serves when the map itself is
  // not an object.
  if (!map.is_object()) return std::unexpected(publish_page_setup_entry("", json()).error());
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, value] : map.items()) {  // keys in ascending byte order
    auto entry = publish_page_setup_entry(key, value);
    if (!entry) return std::unexpected(entry.error());
    out.push_back(std::move(*entry));
  }
  return out;
}

CommandError too_many_styles_error(std::string_view command) {
  return CommandError::invalid_params(
      std::string(command), fmt::format("`styles` must be \"all\" or a list of at most {} style names", kMaxListedStyles));
}

// A present names wins over name even when it is null or empty; there is no second try. Anything
// but text or an array gives no names.
std::vector<std::string> names_argument(const nlohmann::json& args) {
  std::vector<std::string> out;
  if (!args.is_object()) return out;
  auto it = args.find("names");
  if (it == args.end()) it = args.find("name");
  if (it == args.end()) return out;
  // Blank pieces are dropped and the cap is kept here, so both forms below share these rules.
  auto add = [&](std::string_view piece) {
    piece = base::trim_unicode(piece);
    if (!piece.empty() && out.size() < kMaxNamesArgument) out.emplace_back(piece);
  };
  if (it->is_string()) {
    std::string_view s = it->get_ref<const std::string&>();
    while (out.size() < kMaxNamesArgument) {
      const std::size_t comma = s.find(',');
      // Without a further comma the count is npos and substr takes the rest. For "a, b" the first
      // pass adds a and leaves " b", the second adds b and breaks.
      add(s.substr(0, comma));
      if (comma == std::string_view::npos) break;
      s.remove_prefix(comma + 1);
    }
  } else if (it->is_array()) {
    // Array elements are not split: ["a,b"] is one name, while the text "a,b" is two. Elements
    // that are not text are skipped.
    for (const nlohmann::json& e : *it)
      if (e.is_string()) add(e.get_ref<const std::string&>());
  }
  return out;
}

}  // namespace quodra::engine
