// Shared helpers of the built-in families and the functions the built-in table names.
#pragma once

#include <numbers>
#include <string>
#include <vector>

#include "engine/lisp/interpreter.h"

namespace quodra::lisp {

using Args = std::vector<LispValue>;

inline constexpr double kDegToRad = std::numbers::pi / 180;
inline constexpr double kRadToDeg = 180 / std::numbers::pi;

inline std::unexpected<LispError> fail(std::string message) { return std::unexpected(LispError{std::move(message), false}); }
inline std::unexpected<LispError> bad_type(std::string_view predicate, const LispValue& v) {
  return std::unexpected(lisp_bad_argument_error(predicate, v));
}
/// Returns the arity error from the enclosing built-in.
#define LISP_ARITY(args, min, max) \
  if (auto arity_error = lisp_arity(args, min, max)) return std::unexpected(std::move(*arity_error))

inline LispValue arg_or_nil(const Args& a, std::size_t i) { return i < a.size() ? a[i] : LispValue(); }

}  // namespace quodra::lisp
