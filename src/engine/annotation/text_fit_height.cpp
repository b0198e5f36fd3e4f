// Preferred text heights and fitting a multiline text to a box.
#include "engine/annotation/text_fit_height.h"

#include <array>
#include <cmath>

#include "engine/detail/numbers.h"
#include "render/text_boxes.h"

namespace quodra::engine {

namespace {

// Ten times the series, so 1.2 and 2.5 stay exact integers; value() takes the factor back with
// exponent - 1. Index 2 with exponent 0 is 15 × 0.1 = 1.5.
constexpr std::array<int, 13> kTenths = {10, 12, 15, 18, 20, 25, 30, 35, 40, 50, 60, 70, 80};

// One step down the series. Below index 0 it goes on at index 12 of the decade beneath: 1 is
// followed by 80 × 0.01 = 0.8.
NiceValue lower(NiceValue v) { return v.index > 0 ? NiceValue{v.index - 1, v.exponent} : NiceValue{12, v.exponent - 1}; }

}  // namespace

// An index outside 0 to 12 throws from at(); a negative one becomes a huge size_t and throws too.
double NiceValue::value() const { return static_cast<double>(kTenths.at(static_cast<std::size_t>(index))) * std::pow(10.0, exponent - 1); }

std::optional<NiceValue> nice_floor(double x) {
  if (!positive_finite(x)) return std::nullopt;
  int k = static_cast<int>(std::floor(std::log10(x)));
  // log10 can round across a power of ten, so k is checked against the powers themselves until
  // 10^k <= x < 10^(k+1).
  if (std::pow(10.0, k) > x) --k;
  if (std::pow(10.0, k + 1) <= x) ++k;
  std::optional<NiceValue> best;
  for (int i = 0; i < 13; ++i) {
    const NiceValue v{i, k};
    // The series ascends, so the last value that passes is the largest: 7.5 passes 7 and stops
    // short of 8.
    if (v.value() <= x) best = v;
  }
  // Near the smallest doubles the series value can underflow to 0, which is no usable height.
  if (!best || !positive_finite(best->value())) return std::nullopt;
  return best;
}

std::optional<double> fit_text_height(double width, double height, double line_spacing, const TextMeasure& measure) {
  if (!positive_finite(width) || !positive_finite(height)) return std::nullopt;
  const std::optional<NiceValue> minimum = nice_floor(height / 100);
  // The search runs from 0.75 of the box height down to a hundredth of it; a box 10 high starts at
  // 7 and ends at 0.1.
  std::optional<NiceValue> candidate = nice_floor(0.75 * height);
  if (!minimum || !candidate) return std::nullopt;
  const double pitch = 5.0 / 3.0 * (positive_finite(line_spacing) ? line_spacing : 1.0);
  // One part in 10^9 of slack, so that rounding does not turn away a text that fits exactly.
  const double w_limit = width * 1.000000001, h_limit = height * 1.000000001;
  auto below = [](NiceValue a, NiceValue b) { return a.exponent != b.exponent ? a.exponent < b.exponent : a.index < b.index; };
  // The range spans a ratio of about 75, less than two decades of 13 values, so the minimum is
  // reached well within 40 tries.
  for (int tries = 0; tries < 40; ++tries, candidate = lower(*candidate)) {
    if (below(*candidate, *minimum)) return minimum->value();
    const double h = candidate->value();
    if (!positive_finite(h)) return minimum->value();
    const auto [lines, widest] = measure(h);
    const double rows = lines > 0 ? static_cast<double>(lines - 1) : 0.0;
    if (widest <= w_limit && (rows * pitch + 4.0 / 3.0) * h <= h_limit) return h;
  }
  return minimum->value();
}

double mtext_width_probe(const doc::Drawing& drawing, doc::MText& text, double width) {
  text.width = width;
  return render::mtext_max_line_width(drawing, text).second;
}

std::optional<double> mtext_fit_width(const doc::Drawing& drawing, const doc::MText& text) {
  doc::MText copy = doc::clone_mtext(text);
  const double natural = mtext_width_probe(drawing, copy, 0.0);
  if (!positive_finite(natural)) return std::nullopt;
  // Laid out at a width that holds it, the widest line comes back whole; a line broken
  // there comes back narrower.
  double width = natural, step = natural * 1e-12;
  // The first try is the natural width itself; the later ones add 1e-12 of it, then 16 times more
  // each time, up to about 1.7e-5 of it.
  for (int tries = 0; tries < 8; ++tries, width = natural + step, step *= 16)
    if (mtext_width_probe(drawing, copy, width) >= natural) return width;
  return std::nullopt;
}

std::optional<double> fit_mtext_height(const doc::Drawing& drawing, const doc::MText& text, double width, double height) {
  doc::MText copy = doc::clone_mtext(text);
  copy.width = width;
  const double spacing = positive_finite(text.line_spacing) ? text.line_spacing : 1.0;
  return fit_text_height(width, height, spacing, [&](double h) {
    copy.height = h;
    auto [lines, widest] = render::mtext_max_line_width(drawing, copy);
    // A layout that reports no lines is counted as one.
    return std::pair{std::max<std::size_t>(lines, 1), widest};
  });
}

}  // namespace quodra::engine
