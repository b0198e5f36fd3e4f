// The text height at which a multiline text fits a box, chosen from the preferred
// series 1, 1.2, 1.5, 1.8, 2, 2.5, 3, 3.5, 4, 5, 6, 7, 8 times a power of ten.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "doc/drawing.h"

namespace quodra::engine {

/// A value of the series: its index (0 to 12) and power of ten.
struct NiceValue {
  int index = 0;
  int exponent = 0;
  double value() const;
  friend bool operator==(const NiceValue&, const NiceValue&) = default;
};

/// The largest series value at most x; none unless x is positive and finite.
std::optional<NiceValue> nice_floor(double x);

/// measure(h) gives the number of lines and the widest line at height h.
using TextMeasure = std::function<std::pair<std::size_t, double>(double height)>;
std::optional<double> fit_text_height(double width, double height, double line_spacing, const TextMeasure& measure);

/// Sets the multiline text's width and answers the width of its widest line laid out
/// at that width (the drawing gives its style's font); what a width-fitting search
/// calls at each step.
double mtext_width_probe(const doc::Drawing& drawing, doc::MText& text, double width);

/// The width of a multiline text that grows with what is typed: its widest paragraph
/// unwrapped, widened a hair where laying the text out at that width still breaks the
/// line (the layout sums the runs of a line in another order); none for a text that
/// shows nothing, or when a few such steps do not settle it.
std::optional<double> mtext_fit_width(const doc::Drawing& drawing, const doc::MText& text);

/// The text laid out at the box's width, each candidate height measured.
std::optional<double> fit_mtext_height(const doc::Drawing& drawing, const doc::MText& text, double width, double height);

}  // namespace quodra::engine
