// JSON text of the project's own: reals in their shortest round-trip form (always with
// a fraction or an exponent, non-finite ones as null), compact output, and the strict
// equality under which an integer and a real are different values.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::base {

/// Appends the shortest decimal text that reads back to the same double: 1.0, 0.1,
/// 1e16, 1.5e-7, -0.0; NaN and infinities as null.
void append_json_real(std::string& out, double v);
std::string json_real_text(double v);

/// Appends a JSON string literal with the usual escapes; bytes that are not valid
/// UTF-8 are written as U+FFFD so that the output is always valid JSON text.
void append_json_string(std::string& out, std::string_view s);

/// Compact JSON text (no blanks). Objects of a json value come out in byte order of
/// their keys, those of an ordered_json in insertion order. Reals follow
/// append_json_real, so a stored NaN prints as null.
void append_json_text(std::string& out, const nlohmann::json& v);
void append_json_text(std::string& out, const nlohmann::ordered_json& v);
std::string json_text(const nlohmann::json& v);
std::string json_text(const nlohmann::ordered_json& v);
/// The same text laid out for people: every member and element on a line of its own,
/// indented by `indent` blanks per level (at least one), no line feed after the last
/// bracket; empty arrays and objects stay "[]" and "{}".
std::string json_pretty_text(const nlohmann::json& v, int indent);

/// Same JSON type and content, recursively: integers compare by value whatever their
/// sign kind, but an integer never equals a real (2 and 2.0 differ); reals compare
/// exactly.
bool json_strict_equal(const nlohmann::json& a, const nlohmann::json& b);

/// A deep copy in which every non-finite real has become null.
nlohmann::json json_finite_copy(const nlohmann::json& v);

}  // namespace quodra::base
