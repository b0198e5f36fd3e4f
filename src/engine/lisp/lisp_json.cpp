/*
 * Converts JSON to LISP values and back, recursing into nested arrays and lists. The directions
 * are not exact inverses: a JSON object arrives as its own JSON text, a boolean as 1 or 0, and
 * LISP kinds with no JSON counterpart leave as the printer's display text. The outward walk
 * carries a depth and a shared budget, and exceeding either abandons the whole result.
 */
#include "engine/lisp/lisp_json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/lisp/printer.h"

namespace quodra::lisp {

LispValue json_to_lisp_value(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean:
      return LispValue::integer(j.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: {
      if (j.is_number_unsigned()) {
        std::uint64_t u = j.get<std::uint64_t>();
        // Integers here hold 32 bits: 2147483647 stays an integer, 2147483648 becomes a real, and
        // beyond 2^53 the real may be rounded.
        if (u <= INT32_MAX) return LispValue::integer(static_cast<std::int32_t>(u));
        return LispValue::real(static_cast<double>(u));
      }
      std::int64_t i = j.get<std::int64_t>();
      if (i >= INT32_MIN && i <= INT32_MAX) return LispValue::integer(static_cast<std::int32_t>(i));
      return LispValue::real(static_cast<double>(i));
    }
    case nlohmann::json::value_t::number_float:
      return LispValue::real(j.get<double>());
    case nlohmann::json::value_t::string:
      return lisp_string_value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      std::vector<LispValue> items;
      for (const nlohmann::json& e : j) items.push_back(json_to_lisp_value(e));
      return lisp_list_from_values(std::move(items));
    }
    case nlohmann::json::value_t::object:
      return lisp_string_value(j.dump());
    default:
      // JSON null ends up here and becomes nil.
      return {};
  }
}

namespace {
bool to_json(const LispValue& v, int depth, std::uint64_t& budget, nlohmann::json& out) {
  if (depth > 256 || budget == 0) return false;
  // The budget is shared by reference across the recursion and counts lists as well as their
  // elements: (1 (2)) spends 4.
  --budget;
  switch (v.tag()) {
    case LispTag::Nil: out = nullptr; return true;
    case LispTag::Int: out = v.as_int(); return true;
    // JSON has no notation for infinities or NaN, so they become null.
    case LispTag::Real: out = std::isfinite(v.as_real()) ? nlohmann::json(v.as_real()) : nlohmann::json(nullptr); return true;
    case LispTag::Str: out = std::string(v.text()); return true;
    case LispTag::List: {
      out = nlohmann::json::array();
      // Following cdr in a loop keeps long lists from recursing; only nesting through car raises
      // the depth.
      for (const LispValue* p = &v; p->is_list(); p = &p->cons().cdr) {
        nlohmann::json e;
        if (!to_json(p->cons().car, depth + 1, budget, e)) return false;
        out.push_back(std::move(e));
      }
      return true;
    }
    default: out = lisp_value_to_text(v, false); return true;
  }
}
}  // namespace

std::optional<nlohmann::json> lisp_to_json_value(const LispValue& v) {
  std::uint64_t budget = 2000000;
  nlohmann::json out;
  if (!to_json(v, 0, budget, out)) return std::nullopt;
  return out;
}

}  // namespace quodra::lisp
