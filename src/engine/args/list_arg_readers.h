// Readers of structured-call arguments that are lists: each element is checked and
// converted in order, and the first bad element ends the read with its message (the
// elements before it count for nothing). Layout names, page setup names, the sheet to
// page setup map of a publish, clip bulges, plot style lineweights and styles, and the
// regions of a subtraction.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "doc/handle.h"
#include "doc/plot_style_table.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// The stored name of the layout whose name equals `name` ignoring ASCII case; "no
/// layout `name`" for `command` otherwise.
std::expected<std::string, CommandError> resolve_layout_name(std::string_view command, const doc::Drawing& drawing,
                                                             std::string_view name);

/// A layout of "pagesetup": "Model" for the text model (blanks around it and any case),
/// else the stored name of that layout.
std::expected<std::string, CommandError> pagesetup_layout_element(const nlohmann::json& element,
                                                                  const doc::Drawing& drawing);
/// A layout of a plot handler: as for "pagesetup", but model must stand without blanks.
std::expected<std::string, CommandError> plot_layout_element(std::string_view command, const nlohmann::json& element,
                                                             const doc::Drawing& drawing);
/// A layout of "publish", read as by the plot handlers.
std::expected<std::string, CommandError> publish_layout_element(const nlohmann::json& element,
                                                                const doc::Drawing& drawing);
/// The most names a `names` argument gives.
inline constexpr std::size_t kMaxNamesArgument = 1000;
/// The names of `names` (else `name`): a text split at commas or the texts of a list
/// (other elements ignored), trimmed of Unicode white space, empty ones dropped, at most
/// kMaxNamesArgument; any other value gives none.
std::vector<std::string> names_argument(const nlohmann::json& args);

/// A page setup name of "psetupin", kept as it stands (not trimmed).
std::expected<std::string, CommandError> page_setup_name_element(const nlohmann::json& element);
/// One entry of the `pageSetups` object of "publish": (sheet name, page setup name).
std::expected<std::pair<std::string, std::string>, CommandError> publish_page_setup_entry(const std::string& key,
                                                                                           const nlohmann::json& value);
/// A clip bulge: a finite number of at most 1000000 either way.
std::expected<double, CommandError> bulge_element(std::string_view command, const nlohmann::json& element);
/// A lineweight in millimetres, 0 to 100.
std::expected<double, CommandError> lineweight_element(const nlohmann::json& element);
/// The position in the table of the style named by the (trimmed) text, any case.
std::expected<std::size_t, CommandError> plot_style_index_element(const nlohmann::json& element,
                                                                  const doc::PlotStyleTable& table,
                                                                  std::string_view table_name);
/// A region of "subtract" (`key` is "from" or "remove"): hexadecimal text (trimmed, one
/// '+' allowed before the digits), or a non-negative whole number that is the handle itself.
std::expected<doc::Handle, CommandError> region_handle_element(const nlohmann::json& element, std::string_view key);

/// Whole lists with their callers' limits.
inline constexpr std::size_t kMaxLineweights = 256;
inline constexpr std::size_t kMaxBulges = 10000;

/// The most style names one call may list.
inline constexpr std::size_t kMaxListedStyles = 1024;
/// "`styles` must be \"all\" or a list of at most 1024 style names".
CommandError too_many_styles_error(std::string_view command);

/// `lineweights` of "stylesmanager": an array of at most 256 lineweights.
std::expected<std::vector<double>, CommandError> lineweights_arg(const nlohmann::json& list);
/// `styles` of "stylesmanager": "all" (trimmed, any case) for every style, else an
/// array of at most 1024 style names.
std::expected<std::vector<std::size_t>, CommandError> plot_style_indexes_arg(const nlohmann::json& list,
                                                                             const doc::PlotStyleTable& table,
                                                                             std::string_view table_name);
/// `bulges` of a viewport clip: an array of numbers, of which the first 10000 are read.
std::expected<std::vector<double>, CommandError> bulges_arg(std::string_view command, const nlohmann::json& list);
/// `from` or `remove` of "subtract": an array of handles.
std::expected<std::vector<doc::Handle>, CommandError> region_handles_arg(const nlohmann::json& list,
                                                                          std::string_view key);
/// `pageSetups` of "publish": an object mapping sheet names to page setup names, read
/// in key order.
std::expected<std::vector<std::pair<std::string, std::string>>, CommandError> publish_page_setups_arg(
    const nlohmann::json& map);

}  // namespace quodra::engine
