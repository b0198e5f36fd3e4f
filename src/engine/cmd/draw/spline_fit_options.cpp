// Reading a spline's fitting options from call arguments and from the drawing.
#include "engine/cmd/draw/spline_fit_options.h"

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"
#include "geom/spline_fit_knots.h"

namespace quodra::engine {

namespace {

// Gathers the options of a fitted spline from a call's arguments, falling back on the drawing's
// SPLKNOTS when no knot spacing is given. Wrong values for knots, a negative tolerance or an
// unusable tangent stop the reading with an error, and options are returned only once every
// argument has passed.
std::expected<std::optional<geom::Vec2>, CommandError> tangent_arg(const nlohmann::json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  std::optional<geom::Vec2> v = json_point2(*it);
  // Written as a negation so that a NaN length is refused too. A direction such as [3, 4] is kept
  // as (0.6, 0.8).
  if (!v || !(geom::length(*v) > 1e-12))
    return std::unexpected(invalid_params("spline", "`" + std::string(key) + "` must be a non-zero direction [dx, dy]"));
  return geom::unit_or_zero(*v);
}

}  // namespace

geom::KnotSpacing current_knot_spacing(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return geom::KnotSpacing::Chord;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "SPLKNOTS");
  std::optional<std::int64_t> n = v ? doc::header_value_as_int(*v) : std::nullopt;
  // The number goes through text because parse_knot_spacing reads digits as well as words; a
  // variable that is absent or not an integer counts as 0.
  return geom::parse_knot_spacing(std::to_string(n.value_or(0))).value_or(geom::KnotSpacing::Chord);
}

std::string_view knot_spacing_display_name(geom::KnotSpacing spacing) {
  switch (spacing) {
    case geom::KnotSpacing::SqrtChord: return "Square root";
    case geom::KnotSpacing::Uniform: return "Uniform";
    case geom::KnotSpacing::Chord: break;
  }
  return "Chord";
}

std::expected<geom::FitOptions, CommandError> spline_fit_options_arg(const Session& session,
                                                                     const nlohmann::json& args) {
  geom::FitOptions opts;
  // Stands in for arguments that are not an object, and has to live as long as the reference `a`
  // bound to it below.
  const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json& a = args.is_object() ? args : empty;
  auto knots = a.find("knots");
  if (knots == a.end() || knots->is_null()) {
    opts.knots = current_knot_spacing(session);
  } else {
    std::optional<geom::KnotSpacing> k;
    if (knots->is_string()) k = geom::parse_knot_spacing(knots->get_ref<const std::string&>());
    else if (knots->is_number_unsigned()) k = geom::parse_knot_spacing(std::to_string(knots->get<std::uint64_t>()));
    // Also reached by -1, 1.5 or true, which are neither a string nor an unsigned number and leave
    // `k` empty.
    if (!k) return std::unexpected(invalid_params("spline", "`knots` must be \"chord\", \"sqrt\" or \"uniform\""));
    opts.knots = *k;
  }
  if (auto tol = a.find("tolerance"); tol != a.end() && tol->is_number()) {
    const double t = tol->get<double>();
    if (std::isfinite(t)) {
      if (t < 0) return std::unexpected(invalid_params("spline", "`tolerance` must be zero or positive"));
      // Negative zero passes the test above; adding 0.0 makes it plain zero.
      opts.tolerance = t + 0.0;
    }
  }
  auto start = tangent_arg(a, "startTangent");
  if (!start) return std::unexpected(start.error());
  auto end = tangent_arg(a, "endTangent");
  if (!end) return std::unexpected(end.error());
  opts.start_tangent = *start;
  opts.end_tangent = *end;
  return opts;
}

}  // namespace quodra::engine
