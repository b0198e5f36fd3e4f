// The structured fillet and chamfer: arguments read and defaulted, then the same cores
// as the typed command.
#include "engine/cmd/fillet/fillet_calls.h"

#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Reads the JSON arguments of fillet and chamfer, fills gaps from the drawing's header variables
// and hands the result to the shared editing functions. Both handlers have two modes: a polyline
// given by one handle, or a pair of objects with a pick on each. The small readers return none for
// a missing value as well as an unreadable one, so both get the same message. chamfer_settings and
// trim_mode read header variables for other callers; the two handlers do not use them.
constexpr double kDegree = 0.017453292519943295;

// Text is read as a hexadecimal handle after leading white space and a plus are dropped, so " +2a"
// and "2a" name the same object. Other JSON values go through json_value_as_handle.
std::optional<doc::Handle> handle_member(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  if (!it->is_string()) return json_value_as_handle(*it);
  // Callers write handles as they see them, white space and a leading plus included.
  std::string_view text = it->get_ref<const std::string&>();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // One plus sign is dropped, and white space after it is left for the parser to judge.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return doc::parse_hex_handle(text);
}

// A missing or unreadable pick becomes the origin instead of an error, so the call still runs and
// the kept sides are chosen as if (0, 0) had been picked.
geom::Vec2 point_member(const Json& args, std::string_view key) {
  return arg_point(args, key).value_or(geom::Vec2{0, 0});
}

// Only the JSON value true selects this mode; the text "true" or the number 1 leaves the call in
// two-object mode.
bool polyline_mode(const Json& args) {
  auto it = args.find("polyline");
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

bool has_number(const Json& args, std::string_view key) {
  auto it = args.find(key);
  return it != args.end() && it->is_number();
}

// The pointer leads into the current drawing and is not owned. Read what is needed from it before
// any edit, as the callers here do.
const doc::HeaderMap* header_of(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? &slot->drawing->header : nullptr;
}

// An unreadable `handle` is treated like a missing one, so `h1` is tried next before the call is
// refused.
std::expected<doc::Handle, CommandError> polyline_handle(std::string_view name, const Json& args) {
  if (auto h = handle_member(args, "handle")) return *h;
  if (auto h = handle_member(args, "h1")) return *h;
  return std::unexpected(invalid_params_str(name, "`handle` (polyline) is required"));
}

std::expected<std::pair<doc::Handle, doc::Handle>, CommandError> pair_handles(std::string_view name, const Json& args) {
  auto h1 = handle_member(args, "h1");
  if (!h1) return std::unexpected(invalid_params_str(name, "`h1` is required"));
  auto h2 = handle_member(args, "h2");
  if (!h2) return std::unexpected(invalid_params_str(name, "`h2` is required"));
  return std::pair{*h1, *h2};
}

Json handle_or_null(const std::optional<doc::Handle>& h) { return h ? Json(doc::handle_hex(*h)) : Json(nullptr); }

}  // namespace

// The stored numbers are handed on without conversion. chamfer_api fills the same angle field in
// radians, so second is taken as radians too.
ChamferSpec ChamferSettings::setting() const {
  if (mode == 1) return {ChamferSpec::LengthAngle{first, second}};
  return {ChamferSpec::Distances{first, second}};
}

std::expected<ChamferSettings, CommandError> chamfer_settings(const Session& session) {
  const doc::HeaderMap* header = header_of(session);
  if (!header) return std::unexpected(CommandError::no_active_document());
  // Any value other than 1 selects distances, so a CHAMMODE of 2 reads CHAMFERA and CHAMFERB.
  const bool angle = doc::header_int_or(*header, "CHAMMODE", 0) == 1;
  ChamferSettings s;
  s.mode = angle ? 1 : 0;
  s.first = doc::header_real_or(*header, angle ? "CHAMFERC" : "CHAMFERA", 0);
  s.second = doc::header_real_or(*header, angle ? "CHAMFERD" : "CHAMFERB", 0);
  return s;
}

// Trimming is the default: no document, no variable or a value that is not an integer all give
// true.
bool trim_mode(const Session& session) {
  const doc::HeaderMap* header = header_of(session);
  if (!header) return true;
  const doc::HeaderValue* v = doc::header_var(*header, "TRIMMODE");
  if (!v) return true;
  std::optional<std::int64_t> i = doc::header_value_as_int(*v);
  return !i || *i != 0;
}

HandlerResult fillet_api(Session& session, const Json& args) {
  // Covers arguments that are not an object as well, so the readers below can look up keys.
  if (!args.is_object() || args.empty()) return std::unexpected(invalid_params_str("fillet", "`h1` is required"));
  const bool polyline = polyline_mode(args);
  std::optional<doc::Handle> poly;
  std::optional<std::pair<doc::Handle, doc::Handle>> pair;
  if (polyline) {
    auto h = polyline_handle("fillet", args);
    if (!h) return std::unexpected(h.error());
    poly = *h;
  } else {
    auto hs = pair_handles("fillet", args);
    if (!hs) return std::unexpected(hs.error());
    pair = *hs;
  }
  const doc::HeaderMap* header = header_of(session);
  if (!header) return std::unexpected(CommandError::no_active_document());
  // The radius argument wins when it is a number; otherwise FILLETRAD is used, and 0 when that is
  // missing too.
  const double radius = json_arg_f64_or(args, "radius", doc::header_real_or(*header, "FILLETRAD", 0));
  if (polyline) {
    auto n = fillet_polyline(session, *poly, radius);
    if (!n) return std::unexpected(n.error());
    return Json{{"filleted", *n}};
  }
  // Trimming defaults to on whatever TRIMMODE holds; only the `trim` argument changes it.
  auto made = fillet_or_chamfer_pair(session, pair->first, point_member(args, "p1"), pair->second,
                                     point_member(args, "p2"), radius, std::nullopt, arg_bool(args, "trim", true));
  if (!made) return std::unexpected(made.error());
  return Json{{"arc", handle_or_null(*made)}};
}

HandlerResult chamfer_api(Session& session, const Json& args) {
  std::optional<ChamferSpec> setting;
  // Either number alone selects length and angle, and the call is then refused for lack of the
  // other. In this mode `d1` and `d2` are not looked at.
  if (args.is_object() && (has_number(args, "length") || has_number(args, "angle"))) {
    const CommandError together =
        invalid_params_str("chamfer", "`length` (>= 0) and `angle` (degrees, 0 to 180) go together");
    if (!has_number(args, "length") || !has_number(args, "angle")) return std::unexpected(together);
    const double length = args.at("length").get<double>(), angle = args.at("angle").get<double>();
    if (!std::isfinite(length) || length < 0 || !std::isfinite(angle) || angle < 0 || angle >= 180)
      return std::unexpected(together);
    // The argument is in degrees and the setting in radians: 45 becomes about 0.785.
    setting = ChamferSpec{ChamferSpec::LengthAngle{length, angle * kDegree}};
  } else {
    const doc::HeaderMap* header = header_of(session);
    if (!header) return std::unexpected(CommandError::no_active_document());
    const double d1 = json_arg_f64_or(args, "d1", doc::header_real_or(*header, "CHAMFERA", 0));
    // The second distance follows the first, not CHAMFERB: `d1` 2 alone gives 2 and 2.
    const double d2 = json_arg_f64_or(args, "d2", d1);
    if (d1 < 0 || d2 < 0) return std::unexpected(invalid_params_str("chamfer", "`d1` and `d2` must be >= 0"));
    setting = ChamferSpec{ChamferSpec::Distances{d1, d2}};
  }
  // The setting is worked out first, so a wrong distance or a missing document is reported before
  // a missing `h1`.
  if (!args.is_object() || args.empty()) return std::unexpected(invalid_params_str("chamfer", "`h1` is required"));
  if (polyline_mode(args)) {
    auto h = polyline_handle("chamfer", args);
    if (!h) return std::unexpected(h.error());
    auto n = chamfer_polyline(session, *h, *setting);
    if (!n) return std::unexpected(n.error());
    return Json{{"chamfered", *n}};
  }
  auto hs = pair_handles("chamfer", args);
  if (!hs) return std::unexpected(hs.error());
  // The radius of 0 is only a filler here; the setting that follows it makes this a chamfer.
  auto made = fillet_or_chamfer_pair(session, hs->first, point_member(args, "p1"), hs->second, point_member(args, "p2"),
                                     0.0, setting, arg_bool(args, "trim", true));
  if (!made) return std::unexpected(made.error());
  return Json{{"line", handle_or_null(*made)}};
}

}  // namespace quodra::engine
