/*
 * Filters each tool call by method name before handing it to the wrapped target, and answers the
 * rest with the refusal text. Picture, inspect and execute calls first go through a function that
 * copies the parameters and bounds the copy, so the caller's object is never changed. Malformed
 * values are not reported as errors: they fall back to a default or are dropped. The helpers at
 * the top return nothing for a value of the wrong type, which is what selects those fallbacks.
 */
#include "assistant/tool_guard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/session.h"

namespace quodra::assistant {

namespace {

std::optional<double> number_of(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

std::optional<double> member_number(const Json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? std::nullopt : number_of(*it);
}

// Whole, finite and not negative; past the 64-bit range it counts as the largest value.
std::optional<std::uint64_t> whole_number(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    return i < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(i));
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return std::nullopt;
    // The literal rounds to 2^64 as a double, so only values that fit reach the cast below;
    // converting a larger one would be undefined.
    if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

// Width over height of the window given as two opposite corners, in either order. [[0,0],[100,50]]
// gives 2.
std::optional<double> window_aspect(const Json& p) {
  auto w = p.find("window");
  if (w == p.end() || !w->is_array() || w->size() != 2) return std::nullopt;
  double c[2][2];
  for (int i = 0; i < 2; ++i) {
    const Json& corner = (*w)[i];
    if (!corner.is_array() || corner.size() != 2) return std::nullopt;
    for (int k = 0; k < 2; ++k) {
      auto n = number_of(corner[k]);
      if (!n) return std::nullopt;
      c[i][k] = *n;
    }
  }
  double dx = std::fabs(c[1][0] - c[0][0]);
  double dy = std::fabs(c[1][1] - c[0][1]);
  // Written as a negation so that NaN fails too; finite corners far apart can still overflow to
  // infinity, and a flat window would divide by zero.
  if (!(dx > 0 && std::isfinite(dx) && dy > 0 && std::isfinite(dy))) return std::nullopt;
  return std::clamp(dx / dy, 1.0 / 8192.0, 8192.0);
}

// Clamps before the cast, so the conversion is always in range.
std::uint64_t side(double v) {
  double r = std::round(v);
  if (std::isnan(r)) return 16;
  return static_cast<std::uint64_t>(std::clamp(r, 16.0, 1280.0));
}

}  // namespace

// Two given sides are used as they are; one given side gets the other from the aspect, or from
// 1280 by 960 without one. A width or height that is zero, negative or not a number counts as
// absent.
Json render_params(const Json& params) {
  Json p = params.is_object() ? params : Json::object();
  p.erase("path");
  std::optional<double> aspect = window_aspect(p);
  auto valid = [](std::optional<double> v) { return v && *v > 0 && std::isfinite(*v) ? v : std::nullopt; };
  std::optional<double> W = valid(member_number(p, "width"));
  std::optional<double> H = valid(member_number(p, "height"));
  double w = 1280, h = 960;
  if (W && H) {
    w = *W, h = *H;
  } else if (W) {
    w = *W, h = aspect ? *W / *aspect : 960;
  } else if (H) {
    h = *H, w = aspect ? *H * *aspect : 1280;
  } else if (aspect) {
    if (*aspect >= 1) w = 1280, h = 1280 / *aspect;
    else w = 1280 * *aspect, h = 1280;
  }
  // Dividing by a tiny aspect can reach infinity, and scaling that down would give NaN; the cap
  // keeps both sides finite.
  w = std::min(w, 1e12), h = std::min(h, 1e12);
  double larger = std::max(w, h);
  // Shrinks both sides by one factor: 4000 by 1000 becomes 1280 by 320. The minimum of 16 is
  // applied to each side afterwards, so very thin pictures lose their proportions.
  if (larger > 1280) w *= 1280 / larger, h *= 1280 / larger;
  p["width"] = side(w);
  p["height"] = side(h);
  return p;
}

Json paging_params(PagingKind kind, const Json& params) {
  Json p = params.is_object() ? params : Json::object();
  const std::uint64_t fallback = kind == PagingKind::Inspect ? 40 : kind == PagingKind::Entities ? 500 : 200;
  bool entities = false;
  if (kind == PagingKind::Inspect) {
    auto e = p.find("entities");
    entities = e != p.end() && e->is_boolean() && e->get<bool>();
    p["entities"] = entities;
  }
  auto limit = p.find("limit");
  if (limit != p.end() && !limit->is_null()) {
    auto n = whole_number(*limit);
    // A limit such as 2.5 or -1 takes the default, while 9999 is cut to 500 and 0 stays 0.
    p["limit"] = n ? std::min<std::uint64_t>(*n, 500) : fallback;
  } else if (kind != PagingKind::Inspect || entities) {
    p["limit"] = fallback;
  } else {
    // Without entities to list, a null limit is removed instead of replaced by a default.
    p.erase("limit");
  }
  auto offset = p.find("offset");
  if (offset != p.end()) {
    auto n = whole_number(*offset);
    if (n) *offset = *n;
    else p.erase("offset");
  }
  return p;
}

// A string `command` wins over `id`. Letter case is ignored for the match only, and the name is
// passed on as written.
Json execute_params(const Json& params) {
  if (!params.is_object()) return params;
  std::string name;
  if (auto c = params.find("command"); c != params.end() && c->is_string()) name = c->get<std::string>();
  else if (auto i = params.find("id"); i != params.end() && i->is_string()) name = i->get<std::string>();
  else return params;
  name = base::ascii_to_lower(name);
  PagingKind kind;
  if (name == "texts") kind = PagingKind::Texts;
  else if (name == "entities") kind = PagingKind::Entities;
  else if (name == "drawing.inspect") kind = PagingKind::Inspect;
  else return params;
  Json p = params;
  // Missing parameters become null, which the paging step turns into an object holding the
  // defaults.
  Json inner = p.contains("params") ? p["params"] : Json();
  p["params"] = paging_params(kind, inner);
  return p;
}

// Method names must match exactly, including case.
mcp::CallResult AssistantTarget::call(std::string_view method, const Json& params) {
  // Work done here is the assistant's: the engine then runs only ordinary commands and
  // refuses files, whichever thread the handle hands the call to.
  engine::AssistantScope scope(true);
  if (method == "ui.render") return handle_.call(method, render_params(params));
  if (method == "cmdline.key") {
    if (params.is_object()) {
      auto k = params.find("key");
      if (k != params.end() && k->is_string() &&
          (base::ascii_iequal(k->get_ref<const std::string&>(), "esc") ||
           base::ascii_iequal(k->get_ref<const std::string&>(), "escape")))
        return handle_.call(method, Json{{"key", "escape"}});
    }
    return std::unexpected(std::string(kGuardRefusal));
  }
  if (method == "cmdline.input" || method == "cmdline.script" || method == "engine.commands")
    return handle_.call(method, params);
  if (method == "engine.execute") return handle_.call(method, execute_params(params));
  if (method == "drawing.inspect") return handle_.call(method, paging_params(PagingKind::Inspect, params));
  return std::unexpected(std::string(kGuardRefusal));
}

}  // namespace quodra::assistant
