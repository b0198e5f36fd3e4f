// Structured-call argument readers and their fixed wording.
#include "engine/args/call_args.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/json_value.h"
#include "doc/handle_text.h"
#include "engine/args/arg_helpers.h"
#include "engine/session/session.h"
#include "engine/session/typed_point.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

// Points into args, so the result is good only while args lives unchanged. A member holding JSON
// null gives a pointer to that null value, not nullptr; readers that treat null as absent test
// is_null() themselves.
const json* member(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end()) return nullptr;
  return &*it;
}

// Integers convert too, but text does not: "5" is no number here. Points and number arguments
// share this reader, so NaN and infinity are refused in both.
std::optional<double> finite_number(const json& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::string quoted_key(std::string_view key) { return "`" + std::string(key) + "`"; }

}  // namespace

CommandError invalid_params(std::string_view name, std::string message) {
  return CommandError::invalid_params(std::string(name), std::move(message));
}

CommandError invalid_params_str(std::string_view name, std::string_view message) {
  return CommandError::invalid_params(std::string(name), std::string(message));
}

// Tries the array, object and text forms in turn. Members past the second are ignored, so [1, 2,
// 3] reads as (1, 2), while {"x": 1} gives none.
std::optional<geom::Vec2> json_point2(const json& value) {
  if (value.is_array()) {
    if (value.size() < 2) return std::nullopt;
    auto x = finite_number(value[0]);
    auto y = finite_number(value[1]);
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
  }
  if (value.is_object()) {
    auto xi = value.find("x");
    auto yi = value.find("y");
    if (xi == value.end() || yi == value.end()) return std::nullopt;
    auto x = finite_number(*xi);
    auto y = finite_number(*yi);
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
  }
  if (value.is_string()) {
    // With the origin as base, relative text such as "@1,2" reads as (1, 2). Only x and y are
    // checked, as z is dropped.
    auto p = parse_point_text(value.get_ref<const std::string&>(), geom::Vec3{0, 0, 0});
    if (!p || !std::isfinite(p->x) || !std::isfinite(p->y)) return std::nullopt;
    return geom::Vec2{p->x, p->y};
  }
  return std::nullopt;
}

json free_arguments(const json& args, std::initializer_list<std::string_view> excluded) {
  json out = json::object();
  if (!args.is_object()) return out;
  for (auto it = args.begin(); it != args.end(); ++it)
    if (std::ranges::find(excluded, std::string_view(it.key())) == excluded.end()) out[it.key()] = it.value();
  return out;
}

// The view borrows the string held by args and dangles once args is gone or that member changes.
std::optional<std::string_view> arg_str(const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_ref<const std::string&>());
}

std::optional<std::uint64_t> arg_unsigned(const json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  // The unsigned test comes first because is_number_integer() also holds for unsigned values: 2^63
  // read through int64_t would turn negative and be refused. The signed branch takes values built
  // from a C++ int, such as json(5).
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

// No conversion is tried: the text "true", the number 1 and null all give the fallback.
bool arg_bool(const json& args, std::string_view key, bool fallback) {
  const json* v = member(args, key);
  if (!v || !v->is_boolean()) return fallback;
  return v->get<bool>();
}

std::optional<geom::Vec2> arg_point(const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v) return std::nullopt;
  return json_point2(*v);
}

std::optional<std::vector<geom::Vec2>> collect_json_points(const base::JsonValue& array) {
  const json& a = array.get();
  if (!a.is_array()) return std::nullopt;
  std::vector<geom::Vec2> out;
  out.reserve(a.size());
  for (const auto& e : a) {
    auto p = json_point2(e);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

std::optional<std::vector<geom::Vec2>> arg_points(const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<geom::Vec2> points;
  points.reserve(v->size());
  for (const json& e : *v) {
    auto p = json_point2(e);
    if (!p) return std::nullopt;
    points.push_back(*p);
  }
  return points;
}

std::expected<geom::Vec2, CommandError> require_point_arg(const json& args, std::string_view key,
                                                          std::string_view name) {
  if (auto p = arg_point(args, key)) return *p;
  return std::unexpected(invalid_params(name, quoted_key(key) + " ([x, y]) is required"));
}

std::expected<double, CommandError> require_number_arg(const json& args, std::string_view key,
                                                       std::string_view name) {
  const json* v = member(args, key);
  if (v)
    if (auto d = finite_number(*v)) return *d;
  return std::unexpected(invalid_params(name, quoted_key(key) + " (number) is required"));
}

// Two layers tell three outcomes apart: an error for a bad value, an empty optional for nothing
// given, and a filled one for a usable number.
std::expected<std::optional<double>, CommandError> require_positive_number_arg(const json& args,
                                                                               std::string_view key,
                                                                               std::string_view name,
                                                                               bool zero_allowed) {
  const json* v = member(args, key);
  if (!v || v->is_null()) return std::optional<double>();
  auto d = finite_number(*v);
  // Since -0.0 == 0 holds, an allowed negative zero comes back as plain 0.0 and carries no sign
  // into later arithmetic or text.
  if (d && (*d > 0 || (zero_allowed && *d == 0))) return std::optional<double>(*d == 0 ? 0.0 : *d);
  return std::unexpected(
      invalid_params(name, quoted_key(key) + (zero_allowed ? " must be zero or positive" : " must be positive")));
}

// Text is read as hexadecimal but a number by its value: "1A" and 26 name the same handle, while
// "26" names 38.
std::optional<doc::Handle> json_value_as_handle(const json& value) {
  if (value.is_string()) return doc::parse_hex_handle(value.get_ref<const std::string&>());
  if (value.is_number_unsigned()) return doc::Handle{value.get<std::uint64_t>()};
  if (value.is_number_integer()) {
    std::int64_t i = value.get<std::int64_t>();
    if (i >= 0) return doc::Handle{static_cast<std::uint64_t>(i)};
  }
  return std::nullopt;
}

std::string display_json_value_ref(const json& value) { return value.dump(); }

namespace {

// The next handle of a `handles` array, advancing `it`; none at the end, or when the
// element is no handle, which leaves its message in `error`.
std::optional<doc::Handle> handle_list_element(json::const_iterator& it, json::const_iterator end,
                                               std::optional<CommandError>& error) {
  if (it == end) return std::nullopt;
  auto h = handle_arg_value("handles", *it++);
  if (h) return *h;
  // The filled error is what tells a bad element from the end of the array, as both return none.
  error = h.error();
  return std::nullopt;
}

}  // namespace

std::optional<doc::Handle> json_handle_plus(const json& value) {
  if (value.is_string()) return doc::parse_hex_handle_plus(value.get_ref<const std::string&>());
  return json_value_as_handle(value);
}

std::expected<std::vector<doc::Handle>, CommandError> args_handles(const Session& session, const json& args) {
  // A null handles falls through to handle, but an empty array is an answer in itself: it returns
  // no objects and never reaches the selection.
  if (const json* hs = member(args, "handles"); hs && !hs->is_null()) {
    if (!hs->is_array())
      return std::unexpected(
          CommandError::message("`handles` must be an array of object handles, got " + display_json_value_ref(*hs)));
    std::vector<doc::Handle> out;
    out.reserve(hs->size());
    std::optional<CommandError> error;
    auto it = hs->cbegin();
    while (auto h = handle_list_element(it, hs->cend(), error)) out.push_back(*h);
    // The loop ends alike at the last element and at a bad one, so error must be looked at before
    // out is returned; handles read before the bad one are dropped.
    if (error) return std::unexpected(*error);
    return out;
  }
  // A handle that is present but malformed is an error and does not fall back to the selection, so
  // a mistyped argument cannot act on other objects.
  if (const json* h = member(args, "handle"); h && !h->is_null()) {
    auto one = handle_arg_value("handle", *h);
    if (!one) return std::unexpected(one.error());
    return std::vector<doc::Handle>{*one};
  }
  return selection_handles(session);
}

}  // namespace quodra::engine
