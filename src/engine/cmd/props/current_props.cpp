/*
 * Checks the arguments of one call and stores the result in the header of the session's current
 * drawing. A handler first reads and tests whatever it may refuse, then hands a small callback to
 * write_header, the one place that fetches the drawing and makes it writable. A refused argument
 * therefore leaves the header untouched, and it is the error reported even when no drawing is
 * open.
 */
#include "engine/cmd/props/current_props.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/args/property_values.h"
#include "engine/cmd/props/props_internal.h"
#include "engine/session/session.h"
#include "engine/sysvars/header_real_rules.h"

namespace quodra::engine {

namespace {

using props_detail::kStandardLineweights;
using props_detail::member;

// Arguments are checked before the drawing is looked at; then the drawing is written.
template <class Write>
HandlerResult write_header(Session& session, Json result, Write&& write) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  write(doc::drawing_make_mut(slot->drawing));
  return result;
}

// The number as a plain decimal (never with an exponent), in the fewest digits that read
// back as the same number.
std::string shortest(double v) {
  // Fixed notation can be long: the largest double has 309 digits before the point, and the
  // smallest ones need about 327 characters with sign, zeros and digits. 400 bytes hold any finite
  // value.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : fmt::format("{}", v);
}

}  // namespace

HandlerResult color_api(Session& session, const Json& args) {
  const Json* v = member(args, "color");
  std::optional<doc::Color> color = v ? parse_color_value(*v) : std::nullopt;
  if (!color) return std::unexpected(invalid_params_str("color", "`color` is required"));
  return write_header(session, Json(nullptr), [&](doc::Drawing& d) { set_current_color(d, *color); });
}

HandlerResult lweight_api(Session& session, const Json& args) {
  const Json* v = member(args, "lineweight");
  if (!v) return std::unexpected(invalid_params_str("lweight", "`lineweight` is required"));
  // Kept in hundredths of a millimetre, with negative codes for the three names, so 0.25 mm is
  // stored as 25 and ByLayer as -1.
  std::int64_t value = 0;
  if (v->is_string()) {
    const std::string s = base::ascii_to_lower(v->get_ref<const std::string&>());
    if (s == "bylayer") value = -1;
    else if (s == "byblock") value = -2;
    else if (s == "default") value = -3;
    else return std::unexpected(invalid_params_str("lweight", "bad lineweight"));
  } else if (v->is_number()) {
    const double mm = v->get<double>();
    const double hundredths = mm * 100.0;
    // The product carries rounding noise (0.29 * 100 gives 28.999999999999996), so it is compared
    // with the nearest whole number within 1e-6. 0.255 mm gives 25.5, half a unit from its rounded
    // value, and is refused. The finiteness test keeps NaN and infinity away from the cast below.
    const double n = std::round(hundredths);
    const bool standard = std::isfinite(hundredths) && std::fabs(hundredths - n) <= 1e-6 &&
                          std::find(kStandardLineweights.begin(), kStandardLineweights.end(), n) !=
                              kStandardLineweights.end();
    if (!standard)
      return std::unexpected(invalid_params("lweight", fmt::format("{} mm is not a standard lineweight", shortest(mm))));
    value = static_cast<std::int64_t>(n);
  } else {
    return std::unexpected(invalid_params_str("lweight", "bad lineweight"));
  }
  return write_header(session, Json(nullptr), [&](doc::Drawing& d) { doc::set_header_var(d.header, "CELWEIGHT", value); });
}

HandlerResult ltscale_api(Session& session, const Json& args) {
  // Arguments that are not an object become an empty one, so the reader below meets an object
  // without the key.
  const Json object = args.is_object() ? args : Json::object();
  std::expected<double, CommandError> scale = require_number_arg(object, "scale", "ltscale");
  if (!scale) return std::unexpected(scale.error());
  if (!header_real_accepted("LTSCALE", *scale)) return std::unexpected(invalid_params_str("ltscale", "scale must be positive"));
  return write_header(session, Json{{"message", "Regenerating model."}},
                      [&](doc::Drawing& d) { doc::set_header_var(d.header, "LTSCALE", *scale); });
}

HandlerResult thickness_api(Session& session, const Json& args) {
  const Json object = args.is_object() ? args : Json::object();
  std::expected<double, CommandError> t = require_number_arg(object, "thickness", "thickness");
  if (!t) return std::unexpected(t.error());
  if (!header_real_accepted("THICKNESS", *t))
    return std::unexpected(invalid_params_str("thickness", "thickness is out of range (-1e12 to 1e12)"));
  return write_header(session, Json{{"thickness", *t}},
                      [&](doc::Drawing& d) { doc::set_header_var(d.header, "THICKNESS", *t); });
}

HandlerResult ddptype_api(Session& session, const Json& args) {
  std::optional<std::int64_t> mode;
  if (const Json* m = member(args, "pdmode"); m && !m->is_null()) {
    const bool integer = m->is_number_integer() && (m->is_number_unsigned() || m->get<std::int64_t>() >= 0);
    // The upper limit is tested on the unsigned reading, so a huge number cannot wrap into the
    // range. 100 is the largest mode allowed, 64 + 32 + 4; -1 marks a refusal.
    const std::int64_t v = integer && m->get<std::uint64_t>() <= 100 ? m->get<std::int64_t>() : -1;
    // Clearing bits 32 and 64 leaves the base figure, which must be 0 to 4: 66 leaves 2 and
    // passes, 37 leaves 5 and is refused.
    if (v < 0 || (v & ~std::int64_t{96}) > 4)
      return std::unexpected(invalid_params_str("ddptype", "`pdmode` must be 0..4, plus 32 and/or 64"));
    mode = v;
  }
  return write_header(session, Json(nullptr), [&](doc::Drawing& d) {
    if (mode) doc::set_header_var(d.header, "PDMODE", *mode);
    if (const Json* s = member(args, "pdsize"); s && s->is_number())
      doc::set_header_var(d.header, "PDSIZE", s->get<double>());
  });
}

HandlerResult limits_api(Session& session, const Json& args) {
  const Json object = args.is_object() ? args : Json::object();
  std::expected<geom::Vec2, CommandError> lo = require_point_arg(object, "min", "limits");
  if (!lo) return std::unexpected(lo.error());
  // Both corners are read before either is written, so a bad `max` cannot leave a new LIMMIN
  // beside the old LIMMAX.
  std::expected<geom::Vec2, CommandError> hi = require_point_arg(object, "max", "limits");
  if (!hi) return std::unexpected(hi.error());
  return write_header(session, Json(nullptr), [&](doc::Drawing& d) {
    doc::set_header_var(d.header, "LIMMIN", geom::Vec3{lo->x, lo->y, 0});
    doc::set_header_var(d.header, "LIMMAX", geom::Vec3{hi->x, hi->y, 0});
  });
}

}  // namespace quodra::engine
