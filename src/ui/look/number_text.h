// The text a number field of the interface shows for a number.
#pragma once

#include <string>

namespace quodra::ui {

/// A number as its shortest text, without exponent or a fraction for whole numbers.
std::string plain_number_text(double value);

}  // namespace quodra::ui
