// Stand-ins for the family's creation core, text entry and picks, so that the radial,
// angular and arc length commands build and run on their own; the core of the family
// replaces this file.
#include <cmath>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/entity/entity.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/cmd/dim/dim_radial_geometry.h"
#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/helpers/current_space_edits.h"
#include "engine/pick/hit_geometry.h"
#include "engine/pick/picking.h"
#include "engine/session/command.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/views/document_views.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

namespace {

// Builds dimension values from the drawing's header, fills in their measurement and text position,
// adds them to the current space, and turns picks into circles or segments. A radial command's
// data runs from pick_circle_or_arc through new_dimension_value and apply_dim_text_entry to
// add_dimension. Picks that land on a block insert go through visit_block, which walks nested
// blocks and collects the closest curve in one shared NearestCircle. DimTextEntry carries the
// typed text and angle between inputs, and its mode decides whether the next input belongs to it.
geom::Vec3 flat(geom::Vec2 p) { return {p.x, p.y, 0.0}; }

// The stored radius keeps its sign here, so curve_distance and pick_circle_or_arc take the
// absolute value themselves, while circle_or_arc_by_handle hands it on as stored.
std::optional<geom::CircleGeom> circle_of_kind(const doc::EntityKind& kind) {
  if (const auto* c = kind.get_if<doc::Circle>()) return geom::CircleGeom{c->center.xy(), c->radius};
  if (const auto* a = kind.get_if<doc::Arc>()) return geom::CircleGeom{a->center.xy(), a->radius};
  return std::nullopt;
}

// Distance to the drawn curve, not to the disc: with radius 5, points 3 and 7 from the centre both
// give 2. An arc measures to its closest drawn point, so a click near its open part does not count
// as a hit.
double curve_distance(const doc::EntityKind& kind, geom::Vec2 p, const geom::CircleGeom& c) {
  const auto* a = kind.get_if<doc::Arc>();
  if (!a) return std::abs(geom::length(p - c.center) - std::abs(c.radius));
  const geom::ArcGeom arc{c.center, std::abs(c.radius), a->start, a->end};
  return geom::length(p - geom::arc_closest_point(arc, p));
}

// Gives the uniform scale of a transform whose axis images are equally long and perpendicular, so
// that circles stay circles. Rotation and mirroring pass: a=0, b=2, c=-2, d=0 gives 2. Stretching
// by 2 and 1 gives nothing, since the circle would become an ellipse.
std::optional<double> similarity_scale(const geom::Affine2& t) {
  const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  // Written as a negated test so that NaN is refused along with zero; a zero scale would also make
  // the inverse in visit_block divide by zero.
  if (!(sx > 0) || !std::isfinite(sx)) return std::nullopt;
  // Both tolerances grow with the scale, so tiny and huge inserts are judged alike.
  if (std::abs(sx - sy) > 1e-9 * sx || std::abs(t.a * t.c + t.b * t.d) > 1e-9 * sx * sy) return std::nullopt;
  return sx;
}

// State of one search through an insert, shared by reference across the recursion. The point,
// aperture and best circle are in the coordinates of the outermost space, not of a block.
struct NearestCircle {
  geom::Vec2 point;
  double aperture = 0;
  std::optional<geom::CircleGeom> best;
  double best_distance = std::numeric_limits<double>::infinity();
  // Counted down for insert instances and visible entities alike, which bounds the work of large
  // arrays of nested blocks; at zero the best circle found so far stands.
  std::size_t budget = 2'000'000;
};

// The parent transform maps the space holding the insert to the outermost one, starting as the
// identity. Curves are compared in place and nested inserts recurse with the composed transform.
void visit_block(const doc::Drawing& d, const doc::Insert& ins, const geom::Affine2& parent, int depth,
                 NearestCircle& n) {
  // Ends the recursion for a block that contains itself, directly or through others.
  if (depth >= 15) return;
  const doc::SharedBlock block = doc::block_by_name(d, ins.block);
  if (!block) return;
  for_each_insert_transform(d, ins, [&](const geom::Affine2& inst) {
    // Tested before the decrement because the counter is unsigned and would wrap round from zero.
    if (n.budget == 0) return false;
    --n.budget;
    const geom::Affine2 t = geom::affine2_compose(parent, inst);
    block->entities.for_each([&](const doc::Entity& inner) {
      // This return leaves just the current entity; once the budget is spent, the remaining ones
      // fall through here without work.
      if (n.budget == 0 || !inner.common.visible) return;
      --n.budget;
      if (const auto* nested = inner.kind.get_if<doc::Insert>()) return visit_block(d, *nested, t, depth + 1, n);
      const std::optional<geom::CircleGeom> local = circle_of_kind(inner.kind);
      const std::optional<double> s = similarity_scale(t);
      if (!local || !s) return;
      const double det = t.det();
      // Inverts the transform to bring the picked point into block coordinates; the determinant
      // cannot be zero once similarity_scale has accepted it. For scale 2 with offset (10, 0),
      // inv.a is 0.5 and inv.e is -5, so the point (16, 0) becomes (3, 0).
      geom::Affine2 inv{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
      inv.e = -(inv.a * t.e + inv.c * t.f);
      inv.f = -(inv.b * t.e + inv.d * t.f);
      // Measuring in block coordinates lets an arc's angles be used as stored, even under rotation
      // or mirroring. The factor turns the result back into outer units, as the aperture is: 0.5
      // at scale 2 counts as 1.
      const double dist = curve_distance(inner.kind, inv.apply(n.point), *local) * *s;
      // The strict comparison keeps the first curve found when two are equally near.
      if (dist <= n.aperture && dist < n.best_distance) {
        n.best_distance = dist;
        n.best = geom::CircleGeom{t.apply(local->center), std::abs(local->radius) * *s};
      }
    });
    return n.budget > 0;
  });
}

bool usable(const geom::CircleGeom& c) {
  return std::isfinite(c.center.x) && std::isfinite(c.center.y) && std::isfinite(c.radius) && c.radius > 0;
}

// Distance to the bounded segment, used to choose among the pieces of a polyline.
double segment_distance(const geom::Segment& s, geom::Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
    const geom::Vec2 d = l->end - l->start;
    const double len2 = geom::dot(d, d);
    // Clamping keeps the foot of the perpendicular between the ends: for (0,0)-(10,0) and the
    // point (13,4), 1.3 becomes 1 and the distance is 5. A segment no longer than 1e-9 counts as
    // its start point, avoiding a division by zero.
    const double t = len2 <= 1e-18 ? 0.0 : std::clamp(geom::dot(p - l->start, d) / len2, 0.0, 1.0);
    return geom::length(p - (l->start + d * t));
  }
  const geom::ArcGeom& a = std::get<geom::ArcSegment>(s).arc;
  return geom::length(p - geom::arc_closest_point(a, p));
}

}  // namespace

// Falls back to "Standard" without a drawing, without the variable, or when its value is not a
// string.
std::string current_dimstyle_name(const Session& session) {
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
    if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "DIMSTYLE"))
      if (const auto* name = std::get_if<std::string>(v)) return *name;
  return "Standard";
}

// A header without DIMASSOC counts as on, but a session without a drawing counts as off.
bool dimassoc_on(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing && doc::header_int_or(slot->drawing->header, "DIMASSOC", 2) != 0;
}

// The measurement is not worked out here; measure_dimension does that once the value is complete.
doc::Dimension new_dimension_value(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                   geom::Vec2 p14, geom::Vec2 p15, std::string text) {
  doc::Dimension d;
  d.kind = kind;
  d.defpt = flat(defpt);
  d.p13 = flat(p13);
  d.p14 = flat(p14);
  d.p15 = flat(p15);
  d.text = std::move(text);
  d.style = current_dimstyle_name(session);
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing) {
    doc::DimOverrides o = doc::effective_dim_style(*slot->drawing);
    if (!o.empty()) d.overrides = std::move(o);
  }
  return d;
}

void measure_dimension(const doc::Drawing& drawing, doc::Dimension& dimension) {
  double scale = doc::header_real_or(drawing.header, "DIMSCALE", 1.0);
  // An infinite or NaN DIMSCALE would otherwise carry into the computed text position.
  if (!std::isfinite(scale)) scale = 1.0;
  const render::DimGraphics g =
      render::build_dimension_graphics(dimension, render::named_dim_style(drawing, dimension), scale, {});
  dimension.measurement = g.measurement;
  // Text placed by the user stays put; the measurement is refreshed either way.
  if (!dimension.user_text_pos) dimension.text_mid = flat(g.text_position);
}

// Measuring has to come before the add, because the geometry is moved into the drawing there.
// Other kinds of geometry are added unmeasured.
std::expected<doc::Handle, CommandError> add_dimension(Session& session, doc::EntityKind geometry) {
  if (auto* dim = geometry.get_if<doc::Dimension>())
    if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
      measure_dimension(*slot->drawing, *dim);
  return add_entity_to_current_space(session, std::move(geometry));
}

nlohmann::json dimension_handle_result(doc::Handle handle) { return nlohmann::json{{"handle", doc::handle_hex(handle)}}; }

bool dim_text_entry_keyword(DimTextEntry& entry, std::string_view keyword) {
  if (keyword == "Text" || keyword == "Mtext") entry.mode = DimTextEntry::Mode::TextEntry;
  else if (keyword == "Angle") entry.mode = DimTextEntry::Mode::AngleEntry;
  else return false;
  return true;
}

bool dim_text_entry_input(DimTextEntry& entry, Session& session, const CommandInput& input) {
  if (entry.mode == DimTextEntry::Mode::Idle) return false;
  const auto* typed = std::get_if<CommandInput::Text>(&input.v);
  if (typed && entry.mode == DimTextEntry::Mode::AngleEntry) {
    const DocumentSlot* slot = session.current_document();
    const AngleSettings settings = slot && slot->drawing ? angle_settings(slot->drawing->header) : AngleSettings{};
    if (std::optional<double> a = parse_angle_text(settings, typed->text)) {
      entry.angle = *a;
    } else {
      session_echo(session, "Requires a valid angle.");
      // The mode stays on AngleEntry, so the next input is read as an angle again.
      return true;
    }
  } else if (typed) {
    entry.text = typed->text;
  }
  // Non-text input also arrives here, ending the wait with the earlier text and angle kept.
  entry.mode = DimTextEntry::Mode::Idle;
  return true;
}

Prompt dim_text_entry_prompt(const DimTextEntry& entry) {
  if (entry.mode == DimTextEntry::Mode::AngleEntry) return new_prompt("Specify angle of dimension text", false, true, true, false, false);
  Prompt p = new_prompt("Enter dimension text (<> = measurement)", false, false, true, false, true);
  p.literal_text = true;
  return p;
}

doc::EntityKind apply_dim_text_entry(const DimTextEntry& entry, doc::EntityKind geometry) {
  if (auto* d = geometry.get_if<doc::Dimension>()) {
    d->text = entry.text;
    d->text_rotation = entry.angle;
  }
  return geometry;
}

std::optional<doc::Handle> dimension_pick_at_point(const Session& session, geom::Vec2 point) {
  return pick_object_at_point(session, point.x, point.y);
}

std::optional<geom::CircleGeom> circle_or_arc_by_handle(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  return e ? circle_of_kind((*e)->kind) : std::nullopt;
}

// A circle or arc hit directly wins; an insert is searched for its nearest curve within the pick
// aperture. The radius returned is positive and finite, and anything else yields nothing.
std::optional<geom::CircleGeom> pick_circle_or_arc(const Session& session, geom::Vec2 point) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const std::optional<doc::Handle> hit = dimension_pick_at_point(session, point);
  const doc::SharedEntity* e = hit ? doc::entity_by_handle(*slot->drawing, *hit) : nullptr;
  if (!e) return std::nullopt;
  if (std::optional<geom::CircleGeom> c = circle_of_kind((*e)->kind)) {
    c->radius = std::abs(c->radius);
    return usable(*c) ? c : std::nullopt;
  }
  const auto* ins = (*e)->kind.get_if<doc::Insert>();
  if (!ins) return std::nullopt;
  NearestCircle n{point,
                  pick_aperture(session.settings.pickbox, current_working_view(*slot).height, session.canvas_height)};
  visit_block(*slot->drawing, *ins, geom::Affine2::identity(), 0, n);
  return n.best && usable(*n.best) ? n.best : std::nullopt;
}

std::optional<geom::Segment> first_segment_of(const Session&, doc::Handle) { return std::nullopt; }

// A line or arc is its own answer, whatever the point; the point matters just for polylines.
std::optional<geom::Segment> nearest_segment_of(const Session& session, doc::Handle handle, geom::Vec2 point) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  if (!e) return std::nullopt;
  const doc::EntityKind& k = (*e)->kind;
  if (const auto* l = k.get_if<doc::Line>()) return geom::Segment{geom::LineGeom{l->a.xy(), l->b.xy()}};
  if (const auto* a = k.get_if<doc::Arc>())
    return geom::Segment{geom::ArcSegment{
        {a->center.xy(), std::abs(a->radius), dim_normalized_angle(a->start), dim_normalized_angle(a->end)}, true}};
  const auto* pl = k.get_if<doc::LwPolyline>();
  if (!pl) return std::nullopt;
  std::optional<geom::Segment> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const geom::Segment& s : geom::polyline_segments(geom::BulgePolyline{pl->vertices, pl->closed}))
    if (const double dist = segment_distance(s, point); !best || dist < best_distance) {
      best = s;
      best_distance = dist;
    }
  return best;
}

}  // namespace quodra::engine
