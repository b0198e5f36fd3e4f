// The DIVIDE and MEASURE commands.
#include "engine/cmd/draw/divide_measure_command.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_references.h"
#include "engine/curves/segment_checks.h"
#include "engine/cmd/draw/tangent_circle_command.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

// The fraction along an arc of the point q on it, from its start in its own direction.
double arc_fraction(const geom::ArcSegment& a, geom::Vec2 q) {
  // Equal start and end angles come out as a sweep of 0 but stand for a full circle, so a tiny
  // sweep is read as a whole turn. This also keeps the division below from dividing by zero.
  double sweep = geom::normalize_angle(a.arc.end_angle - a.arc.start_angle);
  sweep = sweep <= 1e-14 ? geom::kTau : std::max(sweep, 1e-15);
  double f = geom::normalize_angle(std::atan2(q.y - a.arc.center.y, q.x - a.arc.center.x) - a.arc.start_angle) / sweep;
  f = std::clamp(f, 0.0, 1.0);
  // The angles run counter-clockwise from start_angle, so a clockwise segment counts from the
  // other end. On a half circle from 0 to 180 degrees, a point at 135 degrees is at 0.75, or at
  // 0.25 when ccw is false.
  return a.ccw ? f : 1 - f;
}

// The point of a segment nearest p, and the fraction along the segment where it lies.
std::pair<geom::Vec2, double> nearest_on_segment(const geom::Segment& s, geom::Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
    geom::Vec2 d = l->end - l->start;
    // A line of almost no length gives fraction 0 instead of dividing by its squared length. The
    // clamp keeps points beyond an end on that end: for (0, 0) to (10, 0), the point (2, -1) gives
    // 0.2 and (12, 3) gives 1.
    double f = geom::dot(d, d) <= 1e-18 ? 0.0 : std::clamp(geom::projection_ratio(p - l->start, d), 0.0, 1.0);
    return {l->start + d * f, f};
  }
  const auto& a = std::get<geom::ArcSegment>(s);
  geom::Vec2 q = geom::arc_closest_point(a.arc, p);
  return {q, arc_fraction(a, q)};
}

// A bulge for which no arc can be made falls back to the straight line between the two ends, so
// every span yields a segment.
geom::Segment span_segment(const BulgeSpan& s) {
  if (s.bulge != 0)
    if (auto arc = geom::arc_from_bulge(s.a, s.b, s.bulge)) return *arc;
  return geom::LineGeom{s.a, s.b};
}

// Shared by the plane and 3D overloads, which differ only in how plan turns two neighbouring
// vertices into a span. The index of a span is the index of its first vertex, and the callers that
// count in spans rely on this.
template <class Vertex, class Plan>
std::vector<BulgeSpan> spans_of(std::span<const Vertex> vertices, bool closed, Plan plan) {
  std::vector<BulgeSpan> out;
  const std::size_t count = vertices.size();
  // The test for an empty list comes first because count - 1 would wrap around to a huge number. A
  // single vertex gives one span back to itself when closed and none when open.
  const std::size_t last = count == 0 ? 0 : closed ? count : count - 1;
  out.reserve(last);
  // The remainder only matters for the last span of a closed polyline, where it leads from the
  // last vertex back to vertex 0.
  for (std::size_t i = 0; i < last; ++i) out.push_back(plan(vertices[i], vertices[(i + 1) % count]));
  return out;
}

}  // namespace

std::vector<BulgeSpan> polyline_spans(std::span<const geom::PolyVertex> vertices, bool closed) {
  return spans_of(vertices, closed,
                  [](const geom::PolyVertex& a, const geom::PolyVertex& b) { return BulgeSpan{a.p, b.p, a.bulge}; });
}

std::vector<BulgeSpan> polyline_spans(std::span<const geom::Vec3> vertices, bool closed) {
  return spans_of(vertices, closed,
                  [](const geom::Vec3& a, const geom::Vec3& b) { return BulgeSpan{{a.x, a.y}, {b.x, b.y}, 0.0}; });
}

double chain_parameter_at_point(const std::vector<BulgeSpan>& spans, geom::Vec2 p) {
  double best = std::numeric_limits<double>::infinity(), t = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // A skipped span still uses up its index, so positions stay in step with the stored vertices.
    // With spans (0,0)-(0,0) and (0,0)-(4,0), the point (0, 0) gives 1.0 and not 0.
    if (geom::length(spans[i].b - spans[i].a) <= 1e-9) continue;
    auto [q, f] = nearest_on_segment(span_segment(spans[i]), p);
    // The strict comparison lets the earlier span win a tie. At a corner shared by spans 0 and 1
    // both answers are 1.0, but where a closed chain meets itself the result is the start, 0.
    if (double d = geom::length(q - p); d < best) {
      best = d;
      t = double(i) + f;
    }
  }
  return t;
}

// Counts in the path's own segments and skips none, unlike the version for stored spans, so the
// two can give different numbers for the same polyline and must not be mixed.
double path_parameter_at_point(const CurvePath& path, geom::Vec2 p) {
  double best = std::numeric_limits<double>::infinity(), t = 0;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    auto [q, f] = nearest_on_segment(path.segments[i], p);
    if (double d = geom::length(q - p); d < best) {
      best = d;
      t = double(i) + f;
    }
  }
  return t;
}

std::vector<geom::PathPoint> divide_placements(const CurvePath& path, std::uint64_t n) {
  const double length = path_length(path);
  std::vector<geom::PathPoint> placements;
  // On an open path of length 10 with n = 5, i runs from 1 to 4 and gives 2, 4, 6 and 8; a closed
  // path also gets a mark at 0, its start. Each distance is worked out from i afresh, so rounding
  // errors do not add up along the path.
  for (std::uint64_t i = path.closed ? 0 : 1; i < n; ++i)
    if (auto p = geom::segments_point_at_length(path.segments, double(i) * length / double(n))) placements.push_back(*p);
  return placements;
}

namespace {

// Only the first handle counts if several are given. A failed lookup and an empty list both give
// nullopt, which the callers report as a missing `handle`.
std::optional<doc::Handle> first_handle(const Session& s, const Json& args) {
  auto hs = args_handles(s, args);
  if (!hs || hs->empty()) return std::nullopt;
  return hs->front();
}

std::expected<std::optional<std::string>, CommandError> block_arg(const Session& s, const Json& args) {
  std::optional<std::string_view> name = arg_str(args, "block");
  // This is a success that holds an empty optional: no block was asked for, and point marks will
  // be placed. An unknown name is an error instead.
  if (!name) return std::nullopt;
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::SharedBlock block = doc::block_by_name(*slot->drawing, *name);
  if (!block) return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", *name)));
  // Passes on the name as the definition spells it, not as the caller typed it, so "mark" can lead
  // to references to "MARK".
  return std::string(block->name);
}


// A block mark is a full reference of the block, with the attributes its definitions
// give; the marks placed before a failure stay.
HandlerResult place_marks(Session& session, const std::vector<geom::PathPoint>& placements,
                          const std::optional<std::string>& block, bool align) {
  std::vector<doc::Handle> handles;
  const Json no_values = Json::object();
  for (const geom::PathPoint& p : placements) {
    std::expected<doc::Handle, CommandError> h;
    if (block) {
      ReferencePlacement place;
      place.at = p.point;
      // The direction of travel becomes an angle: a path going straight down has direction (0,
      // -1), which atan2 turns into -90 degrees and normalising into 270. Without align the block
      // stays unrotated.
      place.rotation = align ? geom::normalize_angle(std::atan2(p.direction.y, p.direction.x)) : 0.0;
      h = build_block_reference(session, *block, place, no_values);
    } else {
      h = add_entity_to_current_space(session, doc::Point{{p.point.x, p.point.y, 0.0}, 0.0});
    }
    if (!h) return std::unexpected(h.error());
    handles.push_back(*h);
  }
  return created_handles_json(handles);
}

}  // namespace

// Keeps the closed flag, so a reversed closed path is still treated as closed when marks are
// placed on it.
CurvePath reversed_path(const CurvePath& path) {
  CurvePath out{{}, path.closed};
  reverse_segment_path(path.segments, out.segments);
  return out;
}

HandlerResult divide_api(Session& session, const Json& args) {
  std::optional<doc::Handle> handle = first_handle(session, args);
  if (!handle) return std::unexpected(invalid_params("divide", "`handle` is required"));
  // The key must be known to exist before the lookup, because operator[] on a const JSON object
  // does not allow a missing key. Only unsigned integers pass: 2.0 is stored as a float and -3 as
  // a signed integer, so both get this message and not the one about the range.
  if (!args.is_object() || !args.contains("segments") || !args["segments"].is_number_unsigned())
    return std::unexpected(invalid_params("divide", "`segments` (2..32767) is required"));
  std::uint64_t n = args["segments"].get<std::uint64_t>();
  if (n < 2 || n > 32767) return std::unexpected(invalid_params("divide", "segments must be 2..32767"));
  // The block and the path are both checked before the first mark is placed, so a wrong name or an
  // unsuitable object leaves the drawing as it was.
  auto block = block_arg(session, args);
  if (!block) return std::unexpected(block.error());
  auto path = divisible_path(session, *handle);
  if (!path) return std::unexpected(path.error());
  return place_marks(session, divide_placements(*path, n), *block,
                     arg_bool(args, "align", true));
}

HandlerResult measure_api(Session& session, const Json& args) {
  std::optional<doc::Handle> handle = first_handle(session, args);
  if (!handle) return std::unexpected(invalid_params("measure", "`handle` is required"));
  auto length = require_number_arg(args, "length", "measure");
  if (!length) return std::unexpected(length.error());
  auto path = divisible_path(session, *handle);
  if (!path) return std::unexpected(path.error());
  double total = path_length(*path);
  // NaN fails the negated test together with zero and negative lengths. The quotient is about the
  // number of marks to come, so the limit stops a tiny length from flooding the drawing.
  if (!(*length > 0) || total / *length > double(kMaxIntervalPoints))
    return std::unexpected(invalid_params("measure", "length must be positive (and not tiny)"));
  auto block = block_arg(session, args);
  if (!block) return std::unexpected(block.error());
  // Decides which end measuring starts from. The half is counted in pieces, not in length: a
  // single line picked at 0.9 of its way passes 1/2 and is measured from its end. Without `from`
  // the path keeps its direction.
  if (std::optional<geom::Vec2> from = arg_point(args, "from")) {
    auto e = require_current_entity(session, *handle);
    bool from_end = false;
    if (e->kind.is<doc::Circle>()) {
      // A circle is measured from the start of its path wherever it was picked.
      from_end = false;
    } else if (const auto* a = e->kind.get_if<doc::Arc>();
               a && geom::length(*from - geom::Vec2{a->center.x, a->center.y}) <= std::abs(a->radius) * 1e-9) {
      // All points of an arc are equally far from its centre, so a pick there has no nearest point
      // to go by; the end is chosen instead. The tolerance grows with the radius.
      from_end = true;
    } else {
      // A polyline's pick counts in its stored spans, so a repeated vertex still counts
      // as one; other curves in their own path.
      const auto* pl = e->kind.get_if<doc::LwPolyline>();
      const auto* p3 = e->kind.get_if<doc::Polyline3d>();
      if (pl || p3) {
        const std::vector<BulgeSpan> spans =
            pl ? polyline_spans(pl->vertices, pl->closed) : polyline_spans(p3->points, p3->closed);
        from_end = chain_parameter_at_point(spans, *from) >= double(spans.size()) / 2;
      } else {
        from_end = path_parameter_at_point(*path, *from) >= double(path->segments.size()) / 2;
      }
    }
    // Reversing the path lets the same placement code measure from the far end: length 3 on a line
    // from 0 to 10 gives 7, 4 and 1.
    if (from_end) *path = reversed_path(*path);
  }
  return place_marks(session, measure_placements(*path, *length), *block, arg_bool(args, "align", true));
}

Prompt DivideMeasureCommand::prompt(Session&) {
  switch (step_) {
    case StepKind::SelectObject:
      return new_prompt(measure_ ? "Select object to measure" : "Select object to divide", true, false, false, false,
                        true);
    case StepKind::Amount: {
      Prompt p = measure_ ? new_prompt("Specify length of segment", true, true, false, false, true)
                          : new_prompt("Enter the number of segments", false, true, false, false, true);
      // MEASURE also takes a point here and uses its distance from the pick, so the pick is handed
      // on as the base point.
      if (measure_ && picked_) p.base_point = picked_->second;
      if (!block_name_) p.keywords = {"Block"};
      return p;
    }
    case StepKind::BlockName: return new_prompt("Enter name of block to insert", false, false, true, false, true);
    case StepKind::AlignBlock: {
      Prompt p = new_prompt("Align block with object?", false, false, true, false, true);
      p.keywords = {"Yes", "No"};
      p.default_keyword = "Y";
      return p;
    }
  }
  return new_prompt("", false, false, false, false, true);
}

// Needs picked_ to be set, which input ensures by reaching Amount only through a successful
// selection. For DIVIDE the amount must already be a whole number in range, since the cast below
// would cut off a fraction.
StepResult DivideMeasureCommand::run(Session& session, double amount) {
  Json args = Json::object();
  args["handle"] = doc::handle_hex(picked_->first);
  args["align"] = align_;
  geom::Vec2 f = picked_->second;
  args["from"] = geom::is_finite(f) ? Json::array({f.x, f.y}) : Json(nullptr);
  if (block_name_) args["block"] = *block_name_;
  if (measure_) args["length"] = amount;
  else args["segments"] = static_cast<std::uint64_t>(amount);
  HandlerResult r = measure_ ? measure_api(session, args) : divide_api(session, args);
  if (!r) return std::unexpected(r.error());
  return Step::Done;
}

StepResult DivideMeasureCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* tx = std::get_if<CommandInput::Text>(&in.v);
  switch (step_) {
    case StepKind::SelectObject: {
      if (enter) return Step::Cancel;
      if (!pt && !std::holds_alternative<CommandInput::Pick>(in.v)) return step_error("Invalid input.");
      std::optional<doc::Handle> h = object_under_input(session, in);
      if (!h) return step_error("*Invalid selection*");
      // The object is tested now so that an unsuitable one is refused at selection, before any
      // amount is asked for. The path itself is dropped, and the handler builds it again from the
      // handle.
      if (auto path = divisible_path(session, *h); !path) return std::unexpected(path.error());
      // The place of the pick is kept with the handle because MEASURE needs it later, both to
      // choose the starting end and to turn a point into a length.
      geom::Vec2 at = pt ? geom::Vec2{pt->x, pt->y} : std::get<CommandInput::Pick>(in.v).pick.point;
      picked_ = std::pair{*h, at};
      step_ = StepKind::Amount;
      return Step::Continue;
    }
    case StepKind::Amount: {
      if (enter) return Step::Cancel;
      if (kw && kw->text == "Block") {
        step_ = StepKind::BlockName;
        return Step::Continue;
      }
      std::optional<double> v;
      if (tx) {
        v = parse_distance(tx->text);
        if (!v) return step_error("Requires a number.");
      } else if (pt && measure_) {
        v = geom::length(geom::Vec2{pt->x, pt->y} - picked_->second);
      } else {
        return step_error("Invalid input.");
      }
      // Comparing with floor refuses fractions such as 4.5 and also NaN, which is unequal to
      // everything.
      if (!measure_ && (*v != std::floor(*v) || *v < 2 || *v > 32767))
        return step_error("Requires an integer between 2 and 32767.");
      return run(session, *v);
    }
    case StepKind::BlockName: {
      if (enter) return Step::Cancel;
      if (!kw && !tx) return step_error("Invalid input.");
      std::string name(base::trim_ascii(kw ? kw->text : tx->text));
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      if (!doc::block_by_name(*slot->drawing, name))
        return step_error(fmt::format("Block \"{}\" not found.", name));
      // Stored as typed after the lookup succeeded; the handler looks it up again and takes the
      // definition's own spelling.
      block_name_ = name;
      step_ = StepKind::AlignBlock;
      return Step::Continue;
    }
    case StepKind::AlignBlock: {
      if (enter) {
        // Both answers lead back to Amount, now with a block chosen, so the prompt no longer
        // offers Block. Enter leaves align_ as it is, which is true at the start.
        step_ = StepKind::Amount;
        return Step::Continue;
      }
      if (!kw && !tx) return step_error("Invalid input.");
      std::string answer = base::ascii_to_lower(base::trim_ascii(kw ? kw->text : tx->text));
      // Only an answer that begins with n turns alignment off; anything else counts as yes.
      align_ = answer.empty() || answer[0] != 'n';
      step_ = StepKind::Amount;
      return Step::Continue;
    }
  }
  return Step::Continue;
}

}  // namespace quodra::engine
