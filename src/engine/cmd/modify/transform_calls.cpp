// The structured modify commands.
#include "engine/cmd/modify/transform_calls.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/modify/modify_internal.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using modify_detail::kDegree;

Json handles_result(const std::vector<doc::Handle>& handles) {
  return Json{{"handles", doc::handles_as_text(handles)}};
}

// Shared ending for the edits that return handles: an error passes through unchanged, a list
// becomes the JSON result.
HandlerResult handles_or_error(std::expected<std::vector<doc::Handle>, CommandError> r) {
  if (!r) return std::unexpected(r.error());
  return handles_result(*r);
}

// A copy count is a plain JSON integer; 2.0, texts and null are refused like 0.
std::expected<std::uint64_t, CommandError> copy_count(const Json& args) {
  // Arguments that aren't an object, or have no `count`, mean a single copy. An explicit null does
  // not: it is found, fails both number tests below and is refused.
  if (!args.is_object()) return 1;
  auto it = args.find("count");
  if (it == args.end()) return 1;
  if (it->is_number_unsigned() && it->get<std::uint64_t>() >= 1 && it->get<std::uint64_t>() <= 10000)
    return it->get<std::uint64_t>();
  // nlohmann::json keeps signed and unsigned integers apart, and `is_number_integer` is true for
  // both. This branch takes the signed ones, such as a count built from a C++ int; -1 fails the
  // lower bound before the cast could turn it into a huge number.
  if (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() >= 1 &&
      it->get<std::int64_t>() <= 10000)
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::unexpected(invalid_params_str("copy", "`count` must be an integer from 1 to 10000"));
}

}  // namespace

HandlerResult erase_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto erased = erase_entities(session, *handles);
  if (!erased) return std::unexpected(erased.error());
  return Json{{"erased", *erased}};
}

HandlerResult move_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto d = displacement_arg("move", args);
  if (!d) return std::unexpected(d.error());
  auto moved = displace_entities(session, *handles, *d, false);
  if (!moved) return std::unexpected(moved.error());
  // Reports how many handles the edit returned, not how many were asked for.
  return Json{{"moved", moved->size()}};
}

HandlerResult copy_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto d = displacement_arg("copy", args);
  if (!d) return std::unexpected(d.error());
  // Checked before the first pass, so a refused count makes no copies.
  auto count = copy_count(args);
  if (!count) return std::unexpected(count.error());
  std::vector<doc::Handle> made;
  for (std::uint64_t i = 1; i <= *count; ++i) {
    const double k = static_cast<double>(i);
    // Copy number i is shifted by i times the displacement from the originals, not from the copy
    // before it. With d = (2, 0, 0) and a count of 3 the shifts are 2, 4 and 6, and rounding
    // doesn't build up from pass to pass.
    auto pass = displace_entities(session, *handles, geom::Vec3{d->x * k, d->y * k, d->z * k}, true);
    if (!pass) return std::unexpected(pass.error());
    made.insert(made.end(), pass->begin(), pass->end());
  }
  return handles_result(made);
}

HandlerResult rotate_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = require_point_arg(args, "base", "rotate");
  if (!base) return std::unexpected(base.error());
  auto angle = require_number_arg(args, "angle", "rotate");
  if (!angle) return std::unexpected(angle.error());
  // The angle is scaled by kDegree before the rotation is built. `copy` defaults to false, so a
  // plain call turns the objects in place.
  const geom::Affine2 t = geom::rotation_about_point(*base, *angle * kDegree);
  return handles_or_error(copy_entities_transformed(session, *handles, t, arg_bool(args, "copy", false)));
}

HandlerResult scale_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = require_point_arg(args, "base", "scale");
  if (!base) return std::unexpected(base.error());
  auto factor = require_number_arg(args, "factor", "scale");
  if (!factor) return std::unexpected(factor.error());
  // Zero would collapse the objects onto the base point and a negative factor would flip them
  // through it, so both are refused.
  if (*factor <= 0) return std::unexpected(invalid_params_str("scale", "factor must be positive"));
  // The point argument supplies only X and Y, so the base height starts from the session's
  // elevation. A third element in `base` overrides it: [1, 2, 5] scales about Z 5. A third element
  // that isn't a number is an error rather than a fall back to the elevation.
  double z0 = point_at_elevation(session, base->x, base->y).z;
  if (const Json& b = args.at("base"); b.is_array() && b.size() >= 3) {
    if (!b[2].is_number()) return std::unexpected(invalid_params_str("scale", "`base` Z must be a number"));
    z0 = b[2].get<double>();
  }
  return handles_or_error(scale_entities_3d(session, *handles, geom::Vec3{base->x, base->y, z0}, *factor,
                                            arg_bool(args, "copy", false)));
}

HandlerResult mirror_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto p1 = require_point_arg(args, "p1", "mirror");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = require_point_arg(args, "p2", "mirror");
  if (!p2) return std::unexpected(p2.error());
  // Points this close give no usable direction for the mirror line; (0, 0) with (0, 1e-10) is
  // refused.
  if (std::hypot(p2->x - p1->x, p2->y - p1->y) <= 1e-9)
    return std::unexpected(invalid_params_str("mirror", "mirror line points coincide"));
  // The flag is inverted for the call, so by default the sources stay and mirrored copies are
  // added, unlike rotate and scale, which edit in place unless `copy` is set.
  const bool erase = arg_bool(args, "erase", false);
  return handles_or_error(copy_entities_transformed(session, *handles, geom::mirror_transform(*p1, *p2), !erase));
}

}  // namespace quodra::engine
