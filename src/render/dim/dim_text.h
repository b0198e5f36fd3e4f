// Dimension text: measured values in a style's unit formats, with rounding, zero
// suppression, limits, tolerances, alternate units, overrides and inspection labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "doc/dim_style.h"
#include "doc/entity/annotation_kinds.h"

namespace quodra::render {

/// The options of one formatted number, built from a dimension style for each use.
struct DimNumberFormat {
  std::string decimal_separator = ".";
  double round = 0.0;          // rounding step, used when positive and finite
  std::uint8_t unit = 2;       // 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional
  std::uint8_t decimals = 4;   // above 8 counts as 8
  std::uint8_t zero_suppression = 0;
  std::uint8_t fraction_format = 0;  // 0 horizontal stack, 1 diagonal stack, 2 not stacked
};

/// One number in two forms: `plain` without codes, `mtext` with stacking codes. Only
/// fractions make them differ.
struct DimNumberText {
  std::string plain;
  std::string mtext;
  friend bool operator==(const DimNumberText&, const DimNumberText&) = default;
};

struct FractionText {
  std::string plain;
  std::string mtext;
  std::int64_t whole = 0;
  bool is_zero = false;  // the value became exactly zero at the chosen denominator
};

/// The primary number format of a style.
DimNumberFormat primary_number_format(const doc::DimStyle& style);

/// Fixed-point text with `precision` decimals (at most 8), no negative zero, flag 4
/// dropping a leading zero and flag 8 trailing zeros.
std::string format_dim_decimal(double value, std::uint8_t precision, std::uint8_t flags, std::string_view separator);
FractionText format_dim_fraction(double value, std::uint8_t precision, std::uint8_t fraction_format);
DimNumberText feet_inches_text(bool negative, std::int64_t feet, const DimNumberText& inches, bool inches_zero,
                               std::uint8_t zero_suppression);
DimNumberText format_dim_number(double value, const DimNumberFormat& format);
/// An angle in radians: unit 1 degrees-minutes-seconds, 2 grads, 3 radians, otherwise
/// decimal degrees.
std::string format_dim_angle(double radians, std::uint8_t unit, std::uint8_t precision, std::uint8_t flags,
                             std::string_view separator);
/// The plain primary form of value × linear factor, without prefix, suffix or tolerance.
std::string format_dim_measurement_plain(double value, const doc::DimStyle& style);
/// An angle (radians) in the style's angular unit, decimals, angular zero suppression
/// and decimal separator.
std::string format_dim_angle_plain(double radians, const doc::DimStyle& style);

/// The measurement in the style's prefix-and-suffix text ("<>" marks its place).
std::string apply_dim_post(std::string_view post, std::string_view measurement);
/// Every "<>" of the template replaced by the measurement.
std::string substitute_measurement(std::string_view templ, std::string_view measurement);
/// The sign in front unless the text holds only "0", "." and ",".
std::string signed_unless_zero(std::string_view number, char sign);
/// With an inspection record: its label, the text and its rate, the non-empty ones
/// joined by two blanks.
std::string add_inspection_texts(std::string_view text, const doc::Dimension& dim);

/// The complete display text (MText form) of a measured value before the linear factor;
/// `prefix` goes before the number ("R", "%%c", the arc sign or nothing).
std::string format_dimension_text(double value, const doc::Dimension& dim, const doc::DimStyle& style,
                                  std::string_view prefix);

/// A display text in drawing-file form: "⌀" as "%%c", and a "%" before "%" or "⌀" as
/// "%%%" so that a reader does not take it for a code.
std::string text_to_dxf_percent_codes(std::string_view text);

}  // namespace quodra::render
