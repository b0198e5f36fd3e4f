// The two print forms of LISP values: the readable form of PRIN1 (strings quoted and
// escaped so that the reader reads them back) and the display form of PRINC.
#pragma once

#include <string>

#include "engine/lisp/value.h"

namespace quodra::lisp {

/// Appends the printed form; shortens values nested deeper than 2000, lists longer
/// than 1,000,000 elements and buffers fuller than 8 MiB instead of failing.
void lisp_write_value(std::string& buffer, const LispValue& v, bool readable, int depth = 0);
/// The printed form, cut to at most 8 MiB at a character boundary.
std::string lisp_value_to_text(const LispValue& v, bool readable);
/// Cuts a text to at most 8 MiB at a character boundary.
std::string lisp_cut_text(std::string text);
/// Six significant digits, fixed notation for exponents -5 to 5, else "1.23457e+006".
std::string lisp_format_real(double x);
/// The shortest plain decimal that reads back as the same real, without an exponent
/// and without a fractional part when it is whole (3.0 gives "3"); "NaN", "inf".
std::string lisp_plain_real_text(double x);
/// "100.000" -> "100.0", "1.50000" -> "1.5"; texts without a point unchanged.
std::string lisp_trim_zeros(std::string text);

}  // namespace quodra::lisp
