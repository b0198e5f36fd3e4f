/*
 * Reads a scale as a quotient around the first ":" or "/", or as one number with its trailing x
 * letters dropped.
 */
#include "ui/cmdline/scale_text.h"

#include <cmath>

#include "base/number_syntax.h"
#include "base/utf8.h"

namespace quodra::ui {

std::optional<double> parse_scale_text(std::string_view text) {
  const std::string_view t = base::trim_unicode(text);
  std::optional<double> factor;
  // Only the first separator cuts, so "1:2:3" leaves "2:3", which is no number.
  if (const std::size_t cut = t.find_first_of(":/"); cut != std::string_view::npos) {
    const std::optional<double> a = base::parse_real(base::trim_unicode(t.substr(0, cut)));
    const std::optional<double> b = base::parse_real(base::trim_unicode(t.substr(cut + 1)));
    if (!a || !b) return std::nullopt;
    factor = *a / *b;
  } else {
    std::string_view number = t;
    while (number.ends_with('x') || number.ends_with('X')) number.remove_suffix(1);
    factor = base::parse_real(number);
  }
  // "1:0" gets this far as infinity and is refused here.
  if (!factor || !std::isfinite(*factor) || !(*factor > 0)) return std::nullopt;
  return factor;
}

}  // namespace quodra::ui
