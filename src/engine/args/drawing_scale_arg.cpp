// Reading a drawing scale 1:n.
#include "engine/args/drawing_scale_arg.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "engine/args/call_args.h"

namespace quodra::engine {

std::optional<double> read_scale_text(std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  // One prefix is removed at most: "1: 500" leaves 500, while "2:500" goes to the number parser
  // whole.
  if (t.starts_with("1:")) t = base::trim_ascii(t.substr(2));
  std::optional<double> v = base::parse_decimal_real(t);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::expected<double, CommandError> drawing_scale_arg(const nlohmann::json& args, std::string_view key,
                                                      std::string_view command, std::optional<double> fallback) {
  // The const operator[] needs the key to exist, hence contains() first.
  const nlohmann::json* v = args.is_object() && args.contains(std::string(key)) ? &args[std::string(key)] : nullptr;
  if (!v || v->is_null()) {
    // The fallback is returned without the range check below, so the caller must pass a usable
    // scale.
    if (fallback) return *fallback;
    return std::unexpected(invalid_params(command, fmt::format("`{}` (the drawing scale 1:n) is required", key)));
  }
  std::optional<double> n;
  if (v->is_number())
    n = v->get<double>();
  else if (v->is_string())
    n = read_scale_text(v->get_ref<const std::string&>());
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // Both ends count as valid.
  if (!n || !(*n >= 1 && *n <= 1000000))
    return std::unexpected(
        invalid_params(command, fmt::format("`{}` must be a scale 1:n with n from 1 to 1000000", key)));
  return *n;
}

}  // namespace quodra::engine
