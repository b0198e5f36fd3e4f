// Reverse, flatten and change space.
#include "engine/cmd/edit/object_list.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/transform.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/selection/object_lookup.h"
#include "engine/selection/object_selection.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "geom/spline_edit.h"

namespace quodra::engine {

namespace {

using geom::Vec3;

// Turns curves round, flattens objects to z = 0 and moves objects between model space and a
// layout. Each operation is one function over a list of handles, reached by two routes: the
// structured calls take the handles from their arguments, and ObjectListCommand gathers them by
// selection and goes through apply_object_list_action. The helpers up here work on geometry alone
// and know nothing of the session. Reverse and flatten edit the document's drawing handle by
// handle, while change space builds its result on a separate pointer and hands it to the document
// after the loop.
double negated(double b) { return b == 0 ? 0.0 : -b; }

// Vertex k of the reversed run takes the point of vertex n-1-k and the segment that
// ended there, so bulges change sign and widths swap; an open run's new end starts nothing.
std::vector<doc::PolyVertex> reversed_vertices(const std::vector<doc::PolyVertex>& v, bool closed) {
  const std::size_t n = v.size();
  std::vector<doc::PolyVertex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    // The index picks the segment that joined the same two points before. With n = 3, k = 0 gives
    // 4 % 3 = 1 and k = 1 gives 3 % 3 = 0, while k = 2 gives 2, the closing segment. Writing 2 * n
    // first keeps the unsigned subtraction from wrapping.
    const doc::PolyVertex& seg = v[(2 * n - 2 - k) % n];
    out[k].p = v[n - 1 - k].p;
    // The last vertex of an open run keeps the default bulge and widths, so whatever the old last
    // vertex carried for a segment that was not drawn is dropped.
    if (closed || k + 1 < n) {
      out[k].bulge = negated(seg.bulge);
      out[k].start_width = seg.end_width;
      out[k].end_width = seg.start_width;
    }
  }
  return out;
}

// Works on a copy and returns nothing for kinds it does not turn, such as circles, arcs and text.
// reverse_objects takes that as a sign to skip the object without counting it.
std::optional<doc::EntityKind> reversed_geometry(const doc::EntityKind& k) {
  if (const auto* l = k.get_if<doc::Line>()) {
    doc::Line r = *l;
    std::swap(r.a, r.b);
    return doc::EntityKind(std::move(r));
  }
  if (const auto* p = k.get_if<doc::LwPolyline>()) {
    doc::LwPolyline r = *p;
    r.vertices = reversed_vertices(p->vertices, p->closed);
    return doc::EntityKind(std::move(r));
  }
  // Here the points carry no bulge or width of their own, so turning their order is enough and the
  // closed flag stays as copied.
  if (const auto* p = k.get_if<doc::Polyline3d>()) {
    doc::Polyline3d r = *p;
    std::reverse(r.points.begin(), r.points.end());
    return doc::EntityKind(std::move(r));
  }
  if (const auto* s = k.get_if<doc::Spline>()) return doc::EntityKind(geom::spline_reverse(*s));
  return std::nullopt;
}

void flat(Vec3& p) { p.z = 0; }

void flatten_text(doc::Text& t) {
  flat(t.insert);
  // The second point is optional, and when present it has to follow the insertion point down or
  // the two would lie at different heights.
  if (t.align_pt) flat(*t.align_pt);
}
void flatten_attrib(doc::Attrib& a) {
  flatten_text(a.text);
  if (a.multiline) flat(a.multiline->mtext.insert);
}

std::string space_word(const std::optional<std::string>& layout) { return layout ? "PAPER" : "MODEL"; }

// The mapping of a viewport from model space onto its sheet: a uniform scale and a move.
geom::Affine2 viewport_mapping(const doc::Viewport& v) {
  // The scale is sheet size over model size, and the move puts view_center onto center. With
  // height 50, view_height 500, center (100, 100) and view_center (0, 0), s is 0.1 and model x =
  // 100 lands at 0.1 * 100 + 100 = 110.
  const double s = v.height / v.view_height;
  return {s, 0, 0, s, v.center.x - s * v.view_center.x, v.center.y - s * v.view_center.y};
}

bool usable_viewport(const doc::Viewport& v) {
  // The two bounds keep the scale positive and also refuse NaN, since a comparison with NaN is
  // false. The last test catches a quotient that overflows, such as 1e300 / 1e-11, and infinite
  // sizes.
  return v.height > 1e-12 && v.view_height > 1e-12 && std::isfinite(v.height / v.view_height);
}

std::optional<doc::Viewport> first_usable_viewport(const doc::Drawing& d, const std::string& layout) {
  const doc::EntityStore* store = doc::space_entities(d, std::string_view(layout));
  std::optional<doc::Viewport> found;
  if (!store) return found;
  store->for_each([&](const doc::Entity& e) {
    // The walk has no early exit here, so this guard is what makes the first match win over later
    // ones.
    if (found) return;
    // The viewport with id 1 stands for the sheet itself and shows no model space, so it must not
    // supply a mapping.
    if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id != 1 && usable_viewport(*v)) found = *v;
  });
  return found;
}

}  // namespace

// Works in two stages: the visit changes coordinates inside the present kind, and the conversions
// to another kind follow once it has ended.
void flatten_entity_geometry(doc::EntityKind& k) {
  k.visit([&](auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, doc::Line>) {
          flat(g.a), flat(g.b);
        } else if constexpr (std::is_same_v<T, doc::Point>) {
          flat(g.p);
        } else if constexpr (std::is_same_v<T, doc::Circle> || std::is_same_v<T, doc::Arc>) {
          flat(g.center);
        } else if constexpr (std::is_same_v<T, doc::Ellipse>) {
          flat(g.center), flat(g.major);
        } else if constexpr (std::is_same_v<T, doc::LwPolyline> || std::is_same_v<T, doc::Hatch>) {
          // These kinds hold one height for the whole object instead of a z per vertex, so
          // clearing it brings all of it down.
          g.elevation = 0;
        } else if constexpr (std::is_same_v<T, doc::Ray> || std::is_same_v<T, doc::XLine>) {
          flat(g.base);
          const double len = std::hypot(g.dir.x, g.dir.y);
          // The direction is brought back to unit length after losing its z: (3, 4, 5) has length
          // 5 in plan and becomes (0.6, 0.8, 0). One that points straight up has no direction left
          // in plan and becomes zero, which avoids dividing by a length near 0.
          g.dir = len > 1e-9 ? Vec3{g.dir.x / len, g.dir.y / len, 0} : Vec3{0, 0, 0};
        } else if constexpr (std::is_same_v<T, doc::Text>) {
          flatten_text(g);
        } else if constexpr (std::is_same_v<T, doc::MText>) {
          flat(g.insert);
        } else if constexpr (std::is_same_v<T, doc::AttDef>) {
          flatten_attrib(g);
        } else if constexpr (std::is_same_v<T, doc::Insert>) {
          flat(g.insert);
          for (doc::Attrib& a : g.attribs) flatten_attrib(a);
        } else if constexpr (std::is_same_v<T, doc::Dimension>) {
          for (Vec3* p : {&g.defpt, &g.text_mid, &g.p13, &g.p14, &g.p15, &g.p16}) flat(*p);
          g.block.reset();
        } else if constexpr (std::is_same_v<T, doc::MLine>) {
          for (auto& v : g.vertices) flat(v.p);
        } else if constexpr (std::is_same_v<T, doc::Leader>) {
          for (Vec3& p : g.vertices) flat(p);
        } else if constexpr (std::is_same_v<T, doc::MLeader>) {
          for (auto& leader : g.leaders)
            for (Vec3& p : leader) flat(p);
          flat(g.landing);
          if (g.block) flat(g.block->insert);
        } else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace> ||
                             std::is_same_v<T, doc::Face3d>) {
          for (Vec3& p : g.corners) flat(p);
        } else if constexpr (std::is_same_v<T, doc::Image>) {
          flat(g.insert), flat(g.u), flat(g.v);
        } else if constexpr (std::is_same_v<T, doc::Table>) {
          flat(g.insert);
        } else if constexpr (std::is_same_v<T, doc::Tolerance>) {
          flat(g.insert), flat(g.dir);
        }
      });
  // Replacing k inside the visit would destroy the object that g refers to, so a change of kind
  // has to wait until here.
  if (const auto* p = k.get_if<doc::Polyline3d>()) {
    doc::LwPolyline lw;
    for (const Vec3& q : p->points) lw.vertices.push_back({{q.x, q.y}, 0, 0, 0});
    lw.closed = p->closed;
    // The assignment ends the life of the polyline p points into, so the vertices and the closed
    // flag must be copied before it.
    k = doc::EntityKind(std::move(lw));
  } else if (const auto* h = k.get_if<doc::Helix>()) {
    k = doc::EntityKind(doc::helix_spline(*h));
  }
}

// The count covers objects really turned, not handles given. Duplicates are not filtered out here:
// a line listed twice is swapped twice, ends as it began and adds 2.
std::expected<std::uint64_t, CommandError> reverse_objects(Session& session, const std::vector<doc::Handle>& handles) {
  std::uint64_t n = 0;
  for (doc::Handle h : handles) {
    if (entity_is_locked(session, h)) continue;
    auto e = require_current_entity(session, h);
    if (!e) continue;
    // The new geometry is worked out before the drawing is asked for in writable form, so a list
    // with nothing to turn leaves the drawing and its change counter alone.
    auto r = reversed_geometry(e->kind);
    if (!r) continue;
    DocumentSlot* doc = session.current_document();
    // A refused edit ends the loop at once, and the objects turned before it are not put back
    // here.
    if (auto ok = doc::set_entity_geometry(doc::drawing_make_mut(doc->drawing), h, std::move(*r)); !ok)
      return std::unexpected(command_error_from_display(ok.error()));
    ++n;
  }
  return n;
}

std::expected<std::uint64_t, CommandError> flatten_objects(Session& session, const std::vector<doc::Handle>& handles) {
  std::uint64_t n = 0;
  for (doc::Handle h : handles) {
    if (entity_is_locked(session, h)) continue;
    DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
    // Looks the handle up in the read-only drawing first, so that a handle naming nothing is
    // passed over and does not reach entity_for_edit, whose failure would end the whole operation.
    if (!doc::entity_by_handle(*doc->drawing, h)) continue;
    auto e = doc::entity_for_edit(doc::drawing_make_mut(doc->drawing), h);
    if (!e) return std::unexpected(command_error_from_display(e.error()));
    flatten_entity_geometry((*e)->kind);
    (*e)->common.set_thickness(0);
    // Counts each object found and not locked, even one that was at z = 0 already.
    ++n;
  }
  return n;
}

std::expected<SpaceMove, CommandError> change_space_objects(Session& session, const std::vector<doc::Handle>& handles,
                                                            const std::optional<std::string>& to,
                                                            std::optional<doc::Handle> viewport) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  SpaceMove move;
  // A current layout with no active viewport means the user works on the sheet, so objects go to
  // model space. With a viewport active, the work is in model space and the move goes the other
  // way.
  const bool to_model = doc->current_layout && !active_viewport(*doc);
  if (to_model) {
    move.from = doc->current_layout;
  } else if (to && !base::ascii_iequal(*to, "model")) {
    const doc::DrawingLayout* l = nullptr;
    for (const doc::DrawingLayout& c : d.layouts)
      if (base::ascii_iequal(c.name, *to)) {
        l = &c;
        break;
      }
    if (!l) return std::unexpected(CommandError::message(fmt::format("Layout \"{}\" not found.", *to)));
    // Takes the stored spelling, not the caller's: "layout2" finds "Layout2", and the spaces are
    // later looked up by that name.
    move.to = l->name;
  } else {
    const doc::DrawingLayout* first = nullptr;
    // The strict comparison leaves the earlier entry in place when two layouts share a tab order.
    for (const doc::DrawingLayout& c : d.layouts)
      if (!first || c.tab_order < first->tab_order) first = &c;
    if (!first) return std::unexpected(CommandError::message("No layout to move objects to."));
    move.to = first->name;
  }
  // The paper side of the move, whichever way it goes; the branches above have filled exactly one
  // of from and to.
  const std::string& layout = to_model ? *move.from : *move.to;

  // A named viewport without a usable size falls back to the layout's own choice, so
  // that no coordinate can become infinite.
  std::optional<doc::Viewport> vp;
  if (viewport)
    if (const doc::SharedEntity* e = doc::entity_by_handle(d, *viewport))
      if (const auto* v = (*e)->kind.get_if<doc::Viewport>(); v && usable_viewport(*v)) vp = *v;
  if (!vp) vp = first_usable_viewport(d, layout);
  // With no viewport at all this stays the default mapping, and objects change space with their
  // coordinates as they are.
  geom::Affine2 t;
  if (vp) {
    const doc::Viewport& v = *vp;
    const double s = v.height / v.view_height;
    t = viewport_mapping(v);
    if (to_model) {
      // Going to model space needs the inverse: with s = 0.1 and center x = 100, sheet x = 110
      // gives 110 / 0.1 - 100 / 0.1 = 100. If s * s overflows or falls under 1e-300, as for s =
      // 1e-160, the default mapping is used and nothing is scaled.
      const double det = s * s;
      t = std::isfinite(det) && std::abs(det) >= 1e-300
              ? geom::Affine2{1 / s, 0, 0, 1 / s, v.view_center.x - v.center.x / s, v.view_center.y - v.center.y / s}
              : geom::Affine2{};
    }
  }

  const doc::Space target = move.to ? doc::Space::paper(*move.to) : doc::Space::model();
  DrawingPtr working = doc->drawing;
  for (doc::Handle h : handles) {
    if (entity_is_locked(session, h)) continue;
    // Asks working, not the document's drawing, so that earlier moves are seen. A handle listed
    // twice is found in the target space the second time, fails the source test below and counts
    // once.
    std::optional<doc::Space> where = doc::space_of_entity(*working, h);
    if (!where) continue;
    const auto* paper = std::get_if<doc::Space::Paper>(&where->v);
    // Only objects in the source space move: the layout named by from, or model space when from is
    // empty.
    if (move.from ? !(paper && paper->layout == *move.from) : !where->is_model()) continue;
    const doc::SharedEntity* stored = doc::entity_by_handle(*working, h);
    if ((*stored)->kind.is<doc::Viewport>()) continue;
    // A full copy is needed because stored points into the drawing that the next lines change.
    doc::Entity copy = **stored;
    doc::transform_entity(copy.kind, t);
    doc::Drawing& w = doc::drawing_make_mut(working);
    doc::EntityStore* store = doc::space_entities_mut(w, target);
    // Leaves before the removal, so an object with no store to go to is not lost.
    if (!store) break;
    // The object keeps its handle, so it has to leave the old space before it enters the new one;
    // the other way round, one handle would name two entities when the removal looks it up.
    doc::remove_entity_by_handle(w, h);
    doc::store_upsert_entity(*store, std::move(copy));
    ++move.moved;
  }
  doc->drawing = std::move(working);
  // The selection is cleared even when nothing moved, but the error returns above leave it alone.
  set_selection(session, {});
  return move;
}

// Replies with a count and, unlike apply_object_list_action, neither echoes a message nor clears
// the selection.
HandlerResult reverse_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto n = reverse_objects(session, *handles);
  if (!n) return std::unexpected(n.error());
  return Json{{"reversed", *n}};
}

HandlerResult flatten_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto n = flatten_objects(session, *handles);
  if (!n) return std::unexpected(n.error());
  return Json{{"flattened", *n}};
}

HandlerResult chspace_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::optional<std::string> to;
  std::optional<doc::Handle> viewport;
  if (args.is_object()) {
    // A target that is not a string counts as absent, so the layout is chosen by tab order.
    if (auto it = args.find("to"); it != args.end() && it->is_string()) to = it->get<std::string>();
    if (auto it = args.find("viewport"); it != args.end()) viewport = json_value_as_handle(*it);
  }
  auto m = change_space_objects(session, *handles, to, viewport);
  if (!m) return std::unexpected(m.error());
  return Json{{"moved", m->moved}, {"to", m->to ? *m->to : std::string("model")}};
}

std::expected<void, CommandError> apply_object_list_action(Session& session, std::uint8_t kind,
                                                           const std::vector<doc::Handle>& handles) {
  std::string message;
  if (kind == 1) {
    // The command line offers no choice of layout or viewport, so both are left to the defaults.
    auto m = change_space_objects(session, handles, std::nullopt, std::nullopt);
    if (!m) return std::unexpected(m.error());
    message = fmt::format("{} object(s) changed from {} space to {} space.", m->moved, space_word(m->from),
                          space_word(m->to));
  } else {
    // Any kind other than 0 and 1 ends up flattening.
    auto n = kind == 0 ? reverse_objects(session, handles) : flatten_objects(session, handles);
    if (!n) return std::unexpected(n.error());
    message = kind == 0 ? fmt::format("{} object(s) direction has been reversed.", *n)
                        : fmt::format("{} object(s) flattened.", *n);
  }
  session_echo(session, message);
  // An error returns before this point, so the objects stay selected and no count is echoed.
  set_selection(session, {});
  return {};
}

namespace {

// The object-list commands: select objects (or take the pre-selection), then act.
class ObjectListCommand : public InteractiveCommand {
 public:
  // The kind must be 0, 1 or 2, because name() uses it as an index without a check.
  explicit ObjectListCommand(std::uint8_t kind) : kind_(kind) {}
  std::string_view name() const override {
    static constexpr std::string_view kNames[] = {"REVERSE", "CHSPACE", "FLATTEN"};
    return kNames[kind_];
  }
  Prompt prompt(Session&) override { return object_selection_prompt(selection_); }
  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    // With a usable pre-selection the selection is complete from the start, and the command acts
    // and ends without prompting.
    if (!selection_.done) return Step::Continue;
    return act(session, std::vector<doc::Handle>(selection_.selected));
  }
  StepResult input(Session& session, const CommandInput& in) override {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return act(session, std::move(done->handles));
    // Enter with nothing picked cancels, while other input keeps the command asking for objects.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Cancel;
    return Step::Continue;
  }

 private:
  StepResult act(Session& session, const std::vector<doc::Handle>& handles) {
    if (auto r = apply_object_list_action(session, kind_, handles); !r) return std::unexpected(r.error());
    return Step::Done;
  }

  // Set anew by start(), then read by prompt() and advanced by input(), so start() has to run
  // first.
  ObjectSelection selection_;
  std::uint8_t kind_;
};

}  // namespace

// The number ties together the name shown and the operation run, so it has to agree with kNames
// and apply_object_list_action.
std::expected<CommandPtr, CommandError> new_reverse_command(Session&) { return std::make_unique<ObjectListCommand>(0); }
std::expected<CommandPtr, CommandError> new_chspace_command(Session&) { return std::make_unique<ObjectListCommand>(1); }
std::expected<CommandPtr, CommandError> new_flatten_command(Session&) { return std::make_unique<ObjectListCommand>(2); }

}  // namespace quodra::engine
