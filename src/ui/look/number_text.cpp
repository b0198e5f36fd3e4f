#include "ui/look/number_text.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace quodra::ui {

std::string plain_number_text(double value) {
  if (!std::isfinite(value)) return fmt::format("{}", value);
  std::string text = fmt::format("{}", value);
  if (text.find_first_of("eE") != std::string::npos) {
    // Shortest round trip without an exponent: widen the fixed form until it reads back.
    for (int digits = 1; digits <= 340; ++digits) {
      text = fmt::format("{:.{}f}", value, digits);
      if (std::stod(text) == value) break;
    }
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace quodra::ui
