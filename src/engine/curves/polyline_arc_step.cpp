// The polyline's arc-segment steps: prompts, inputs and previews.
#include "engine/curves/polyline_arc_step.h"

#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"
#include "geom/arc_constructions.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using Tag = PolylineArcStep::Tag;
constexpr const char* kInvalidArc = "Invalid arc for these values.";

// An included angle in the drawing's angle unit, without the base angle; clockwise
// drawings count it the other way.
std::variant<double, std::string> included_angle(const Session& s, std::string_view text) {
  AngleSettings st = current_angle_settings(s);
  std::optional<AngleReading> r = parse_angle(text, st.aunits);
  if (!r || !std::isfinite(r->radians)) return std::string(angle_required());
  double a = st.clockwise ? -r->radians : r->radians;
  if (std::abs(a) < 1e-9 || std::abs(a) >= geom::kTau - 1e-9)
    return std::string("The included angle must be between 0 and 360 degrees.");
  return a;
}

std::optional<double> typed_direction(const Session& s, std::string_view text) {
  std::optional<double> a = parse_angle_text(current_angle_settings(s), text);
  if (!a || !std::isfinite(*a)) return std::nullopt;
  return a;
}

// A length typed or picked as the distance from S.
std::optional<double> distance_input(const CommandInput& in, geom::Vec2 s) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return geom::length(geom::Vec2{p->x, p->y} - s);
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return parse_distance(t->text);
  return std::nullopt;
}

std::optional<ArcSegmentVertex> segment(const std::optional<geom::ArcGeom>& arc, geom::Vec2 s) {
  if (!arc) return std::nullopt;
  return arc_as_bulge_from(*arc, s);
}

ArcStepResult vertex_or_invalid(std::optional<ArcSegmentVertex> v) {
  if (!v) return std::string(kInvalidArc);
  return *v;
}

double chord_default_direction(const PolylineArcStep& step, geom::Vec2 t) {
  return geom::normalize_angle(std::atan2(t.y, t.x)) + step.a / 2;
}

std::optional<ArcSegmentVertex> chord_segment(const PolylineArcStep& step, geom::Vec2 s, double theta) {
  double alpha = step.a, r = step.b;
  double len = 2 * r * std::sin(std::abs(alpha) / 2);
  geom::Vec2 e = s + geom::Vec2{std::cos(theta), std::sin(theta)} * len;
  return segment(geom::arc_start_end_angle(s, e, alpha), s);
}

// The segment a point gives at the steps that take an end, centre or second point.
std::optional<ArcSegmentVertex> point_segment(const PolylineArcStep& step, geom::Vec2 s, geom::Vec2 p) {
  switch (step.tag) {
    case Tag::EndAfterAngle: return segment(geom::arc_start_end_angle(s, p, step.a), s);
    case Tag::CenterAfterAngle: return segment(geom::arc_start_center_angle(s, p, step.a), s);
    case Tag::EndAfterCenter: {
      geom::Vec2 c = step.point();
      if (!(geom::length(p - c) > 1e-12) || !(geom::length(s - c) > 1e-12)) return std::nullopt;
      return segment(geom::arc_from_center_points(s, c, p), s);
    }
    case Tag::EndAfterDirection: return segment(geom::arc_start_end_direction(s, p, step.point()), s);
    case Tag::EndAfterRadius: return segment(geom::arc_start_end_radius(s, p, step.a), s);
    case Tag::EndAfterSecondPoint: return segment(geom::arc_from_three_points(s, step.point(), p), s);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<ArcSegmentVertex> arc_as_bulge_from(const geom::ArcGeom& arc, geom::Vec2 s) {
  double sweep = geom::normalize_angle(arc.end_angle - arc.start_angle);
  if (sweep <= 1e-14) sweep = geom::kTau;
  if (sweep < 1e-9 || sweep >= geom::kTau - 1e-9) return std::nullopt;
  double m = std::max(arc.radius, 1.0) * 1e-6;
  // An unbounded radius would let any point pass as an end.
  if (!std::isfinite(m)) return std::nullopt;
  geom::Vec2 a = arc.center + geom::Vec2{std::cos(arc.start_angle), std::sin(arc.start_angle)} * arc.radius;
  geom::Vec2 b = arc.center + geom::Vec2{std::cos(arc.end_angle), std::sin(arc.end_angle)} * arc.radius;
  if (geom::length(a - s) <= m) return ArcSegmentVertex{std::tan(sweep / 4), b};
  if (geom::length(b - s) <= m) return ArcSegmentVertex{-std::tan(sweep / 4), a};
  return std::nullopt;
}

std::optional<PolylineArcStep> arc_mode_keyword(std::string_view k, bool arc_mode) {
  if (arc_mode) {
    if (k == "Angle") return PolylineArcStep{Tag::AngleFirst};
    if (k == "CEnter") return PolylineArcStep{Tag::CenterFirst};
    if (k == "Direction") return PolylineArcStep{Tag::DirectionFirst};
    if (k == "Radius") return PolylineArcStep{Tag::RadiusFirst};
    if (k == "Second pt") return PolylineArcStep{Tag::SecondPointFirst};
  } else if (k == "Length") {
    return PolylineArcStep{Tag::LineLength};
  }
  return std::nullopt;
}

Prompt polyline_arc_prompt(const PolylineArcStep& step, const Session& session, geom::Vec2 s, geom::Vec2 t) {
  auto points = [&](const char* text, std::vector<std::string> keywords = {}) {
    Prompt p = new_prompt(text, true, false, false, false, true);
    p.keywords = std::move(keywords);
    p.base_point = s;
    return p;
  };
  auto values = [&](const char* text) {
    Prompt p = new_prompt(text, true, true, false, false, true);
    p.base_point = s;
    return p;
  };
  switch (step.tag) {
    case Tag::AngleFirst:
    case Tag::AngleAfterCenter:
    case Tag::AngleAfterRadius: return new_prompt("Specify included angle", false, true, false, false, true);
    case Tag::EndAfterAngle: return points("Specify endpoint of arc", {"CEnter", "Radius"});
    case Tag::CenterAfterAngle:
    case Tag::CenterFirst: return points("Specify center point of arc");
    case Tag::RadiusAfterAngle:
    case Tag::RadiusFirst: return values("Specify radius of arc");
    case Tag::ChordDirection: {
      Prompt p = values("Specify direction of chord for arc");
      double theta = chord_default_direction(step, t);
      const DocumentSlot* slot = session.current_document();
      if (slot && slot->drawing) {
        AngleSettings st = angle_settings(slot->drawing->header);
        double shown = theta - st.angbase;
        if (st.clockwise) shown = -shown;
        const doc::HeaderValue* prec = doc::header_var(slot->drawing->header, "AUPREC");
        std::int64_t auprec = prec ? doc::header_value_as_int(*prec).value_or(0) : 0;
        p.default_keyword = format_angle(shown, st.aunits, auprec);
      } else {
        p.default_keyword = format_angle(theta, 0, 0);
      }
      return p;
    }
    case Tag::EndAfterCenter: return points("Specify endpoint of arc", {"Angle", "Length"});
    case Tag::ChordAfterCenter: return values("Specify length of chord");
    case Tag::DirectionFirst: return values("Specify the tangent direction for the start point of arc");
    case Tag::EndAfterDirection: return points("Specify endpoint of the arc");
    case Tag::EndAfterRadius: return points("Specify endpoint of arc", {"Angle"});
    case Tag::SecondPointFirst: return points("Specify second point on arc");
    case Tag::EndAfterSecondPoint: return points("Specify end point of arc");
    case Tag::LineLength: return values("Specify length of line");
  }
  return points("");
}

ArcStepResult polyline_arc_input(const PolylineArcStep& step, const Session& session, const CommandInput& in,
                                 geom::Vec2 s, geom::Vec2 t) {
  bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (enter && step.tag != Tag::ChordDirection) return ArcStepCancel{};
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
  std::optional<geom::Vec2> p;
  if (point) p = geom::Vec2{point->x, point->y};

  switch (step.tag) {
    case Tag::AngleFirst:
    case Tag::AngleAfterCenter:
    case Tag::AngleAfterRadius: {
      if (!text) break;
      auto a = included_angle(session, text->text);
      if (auto* msg = std::get_if<std::string>(&a)) return *msg;
      double alpha = std::get<double>(a);
      if (step.tag == Tag::AngleFirst) return PolylineArcStep{Tag::EndAfterAngle, alpha};
      if (step.tag == Tag::AngleAfterRadius) return PolylineArcStep{Tag::ChordDirection, alpha, step.a};
      return vertex_or_invalid(segment(geom::arc_start_center_angle(s, step.point(), alpha), s));
    }
    case Tag::EndAfterAngle:
      if (keyword && keyword->text == "CEnter") return PolylineArcStep{Tag::CenterAfterAngle, step.a};
      if (keyword && keyword->text == "Radius") return PolylineArcStep{Tag::RadiusAfterAngle, step.a};
      break;
    case Tag::EndAfterCenter:
      if (keyword && keyword->text == "Angle") return PolylineArcStep{Tag::AngleAfterCenter, step.a, step.b};
      if (keyword && keyword->text == "Length") return PolylineArcStep{Tag::ChordAfterCenter, step.a, step.b};
      break;
    case Tag::EndAfterRadius:
      if (keyword && keyword->text == "Angle") return PolylineArcStep{Tag::AngleAfterRadius, step.a};
      break;
    case Tag::RadiusAfterAngle: {
      std::optional<double> r = distance_input(in, s);
      if (r && std::isfinite(*r) && *r > 1e-12) return PolylineArcStep{Tag::ChordDirection, step.a, *r};
      return std::string("Requires a positive radius.");
    }
    case Tag::ChordDirection: {
      double theta = 0;
      if (p) {
        if (geom::length(*p - s) <= 1e-12) return std::string("Requires a direction.");
        theta = geom::normalize_angle(std::atan2(p->y - s.y, p->x - s.x));
      } else if (text) {
        std::optional<double> a = typed_direction(session, text->text);
        if (!a) return std::string(angle_required());
        theta = *a;
      } else if (enter) {
        theta = chord_default_direction(step, t);
      } else {
        return std::string("Requires a direction.");
      }
      return vertex_or_invalid(chord_segment(step, s, theta));
    }
    case Tag::CenterFirst:
      if (p) {
        if (geom::length(*p - s) <= 1e-12) return std::string(kInvalidArc);
        return PolylineArcStep{Tag::EndAfterCenter, p->x, p->y};
      }
      break;
    case Tag::ChordAfterCenter: {
      std::optional<double> l = distance_input(in, s);
      if (!l || !std::isfinite(*l)) return std::string(distance_required());
      return vertex_or_invalid(segment(geom::arc_start_center_length(s, step.point(), *l), s));
    }
    case Tag::DirectionFirst: {
      if (p) {
        geom::Vec2 d = *p - s;
        if (!(geom::length(d) > 1e-9)) return std::string("Requires a direction.");
        d = d / geom::length(d);
        return PolylineArcStep{Tag::EndAfterDirection, d.x, d.y};
      }
      if (text) {
        std::optional<double> a = typed_direction(session, text->text);
        if (!a) return std::string(angle_required());
        return PolylineArcStep{Tag::EndAfterDirection, std::cos(*a), std::sin(*a)};
      }
      return std::string("Requires a direction.");
    }
    case Tag::RadiusFirst: {
      std::optional<double> r = distance_input(in, s);
      if (r && std::isfinite(*r) && std::abs(*r) > 1e-12) return PolylineArcStep{Tag::EndAfterRadius, *r};
      return std::string("Requires a nonzero radius.");
    }
    case Tag::SecondPointFirst:
      if (p) {
        if (geom::length(*p - s) <= 1e-12) return std::string(kInvalidArc);
        return PolylineArcStep{Tag::EndAfterSecondPoint, p->x, p->y};
      }
      break;
    case Tag::LineLength: {
      std::optional<double> l = distance_input(in, s);
      if (l && std::isfinite(*l) && *l > 1e-12) return ArcSegmentVertex{0.0, s + t * *l};
      return std::string("Requires a positive length.");
    }
    case Tag::CenterAfterAngle:
    case Tag::EndAfterDirection:
    case Tag::EndAfterSecondPoint: break;
  }
  if (p) return vertex_or_invalid(point_segment(step, s, *p));
  return std::string("Point or option keyword required.");
}

std::optional<ArcSegmentVertex> polyline_arc_preview(const PolylineArcStep& step, geom::Vec2 s, geom::Vec2 t,
                                                     geom::Vec2 cursor) {
  if (step.tag == Tag::ChordDirection) {
    if (geom::length(cursor - s) <= 1e-12) return std::nullopt;
    return chord_segment(step, s, geom::normalize_angle(std::atan2(cursor.y - s.y, cursor.x - s.x)));
  }
  if (step.tag == Tag::LineLength) return ArcSegmentVertex{0.0, s + t * geom::length(cursor - s)};
  return point_segment(step, s, cursor);
}

}  // namespace quodra::engine
