// The LISP reader: source text into values, one datum at a time, with an explicit
// stack of open lists and quotes (at most 2000), so nested input never recurses.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "engine/lisp/value.h"

namespace quodra::lisp {

struct LispReader {
  std::string_view text;
  std::size_t pos = 0;
};

struct LispEndOfInput {};
/// The next datum, the end of the input, or the reader's error.
std::variant<LispValue, LispEndOfInput, LispError> lisp_read_datum(LispReader& reader);
/// Every datum of the text in order, or the first error.
std::expected<std::vector<LispValue>, LispError> lisp_read_all(std::string_view text);
/// The first datum; nil for a text without one.
LispResult lisp_read_one(std::string_view text);

}  // namespace quodra::lisp
