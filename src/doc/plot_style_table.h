// Plot style tables: how objects print (colour, screening, linetype, lineweight, line
// ends and joins, fill), in colour-dependent and named tables, with their JSON form.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"

namespace quodra::doc {

enum class PlotStyleKind : std::uint8_t { ColorDependent, Named };
enum class EndStyle : std::uint8_t { Object, Butt, Square, Round, Diamond };
enum class JoinStyle : std::uint8_t { Object, Miter, Bevel, Round, Diamond };
enum class FillStyle : std::uint8_t {
  Object, Solid, Checkerboard, Crosshatch, Diamonds, HorizontalBars, SlantLeft, SlantRight, SquareDots, VerticalBars,
};

/// Defaults change nothing about how an object prints ("object" = the object's own).
struct PlotStyle {
  std::string name;
  std::string description;
  std::optional<Rgb> color;
  bool grayscale = false;
  std::uint8_t screening = 100;  // percent
  std::optional<std::string> linetype;
  std::optional<std::uint16_t> lineweight;  // hundredths of a millimetre
  EndStyle end = EndStyle::Object;
  JoinStyle join = JoinStyle::Object;
  FillStyle fill = FillStyle::Object;
  bool adaptive = true;
  bool dither = true;
  std::uint8_t pen = 0;
  std::uint8_t virtual_pen = 0;
  friend bool operator==(const PlotStyle&, const PlotStyle&) = default;
};

/// After normalize_plot_style_table: a colour-dependent table holds exactly 255 styles
/// "Color_1" … "Color_255"; a named table 1 to 1024 styles with distinct non-empty
/// names, "Normal" first; screening ≤ 100, lineweight ≤ 211, pen ≤ 32; scale factor
/// finite in (0, 1e6]; at most 256 lineweights, each within [0, 100].
struct PlotStyleTable {
  std::string name;
  std::string description;
  PlotStyleKind kind = PlotStyleKind::ColorDependent;
  std::vector<PlotStyle> styles;
  double scale_factor = 1.0;
  bool apply_scale_factor = false;
  std::vector<double> lineweights;
  bool lineweights_in_inches = false;
  friend bool operator==(const PlotStyleTable&, const PlotStyleTable&) = default;
};

/// The style that changes nothing, named "Normal".
PlotStyle normal_plot_style();

/// The table as indented JSON text (keys sorted, defaults left out, with the format
/// version member); empty text if writing fails.
std::string plot_style_table_to_json(const PlotStyleTable& table);
/// The records read from JSON values, by key or by position, as they stand (the loader
/// normalises afterwards); the first refusal ends the read. The keys beside a table's
/// own, such as the format member, are skipped.
std::expected<PlotStyle, std::string> plot_style_from_value(const nlohmann::json& v);
std::expected<PlotStyleTable, std::string> plot_style_table_from_value(const nlohmann::json& v);
/// Reads the JSON text form (at most 4 MiB) and normalises the table, or the refusal.
std::expected<PlotStyleTable, std::string> parse_plot_style_table_json(std::string_view text);
/// Puts a table into range (see PlotStyleTable).
PlotStyleTable normalize_plot_style_table(PlotStyleTable table);

/// The 255 default styles of a colour-dependent table, "Color_1" … "Color_255".
std::vector<PlotStyle> default_color_styles();

/// The largest plot style table text that is read.
inline constexpr std::size_t kMaxPlotStyleTableBytes = 4 * 1024 * 1024;

}  // namespace quodra::doc
