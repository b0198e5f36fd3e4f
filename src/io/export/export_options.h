// Reading the options of a plot or export request from its JSON arguments, and the two
// checks that refuse a request (plot offset, export window).
#pragma once

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "io/export/export.h"

namespace quodra::io {

/// Largest plot offset, in millimetres either way.
inline constexpr double kMaxPlotOffsetMm = 100000.0;
/// Entries of `links` examined, and links one document holds.
inline constexpr std::size_t kMaxPdfLinks = 10000;

/// Never fails: members that are missing, of the wrong type or out of bounds take their
/// defaults; arguments that are not an object give all defaults.
ExportOptions parse_export_options(const nlohmann::json& args);
/// Two corners, normalised; none unless both sides are positive.
std::optional<ExportWindow> parse_export_window(const nlohmann::json* value);
/// An object with `handle` (hex text or non-negative integer) and a non-blank `url`.
std::optional<PdfLink> parse_pdf_link(const nlohmann::json& value);
/// Exactly four numbers among the first five entries, each 0 to 1000.
std::optional<ExportMargins> parse_export_margins(const nlohmann::json* value);
/// Success unless `offset` is present and is not two finite numbers within ±100000.
std::expected<void, std::string> parse_plot_offset(const nlohmann::json& args);

/// The member `key` of an object; null when `args` is not an object or has no such member.
const nlohmann::json* json_member(const nlohmann::json& args, const char* key);

/// The shortest decimal text of a real that reads back the same, without an exponent.
std::string message_number(double v);
/// True for an offset both of whose values are finite and within ±100000 mm.
bool offset_is_valid(const std::array<double, 2>& offset);

}  // namespace quodra::io
