/*
 * Turns pointer input on the canvas into selections, command input and view changes. A click or a
 * closed window yields handles, which are widened to their groups and then merged into the
 * selection, or sent to the running command when one object is clicked by handle. A window takes
 * two steps that share the session's stored corner: one call sets it, a later one consumes it.
 * Panning and realtime zoom work out a new centre or height from the current view and write it
 * back. Non-finite coordinates are filtered out before they can reach the view or the stored
 * corner.
 */
#include "engine/canvas_input/canvas_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_set>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/entities/entity_reference_point.h"
#include "engine/pick/area_select.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/group_expansion.h"
#include "engine/session/operations.h"
#include "engine/session/session_picks.h"
#include "engine/snap/tracking.h"
#include "engine/units/unit_format.h"
#include "engine/units/units_format_settings.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {

namespace {

// Realtime zoom is recognised by comparing the active prompt with this text, so it must stay
// identical to the one the zoom command shows, or zoom drags are ignored.
constexpr std::string_view kRealtimeZoomPrompt = "Drag up to zoom in or down to zoom out; press Esc or Enter to exit";

// Work through a floating viewport selects in model space.
std::optional<std::string> selection_layout(const DocumentSlot& slot) {
  if (active_viewport(slot)) return std::nullopt;
  return slot.current_layout;
}

// A non-finite twist counts as none, since its sine and cosine would turn every position computed
// from them into NaN.
double twist_of(const DocumentSlot& slot) {
  const double a = current_view_twist(slot);
  return std::isfinite(a) ? a : 0.0;
}

}  // namespace

bool canvas_click_selects(Session& session) {
  if (session.window_corner) return false;
  if (!session.running) {
    const std::optional<Prompt> request = active_prompt(session);
    // With no command running, a pending request blocks selection only if it takes a point; the
    // click is then its answer.
    return !(request && request->request && request->point);
  }
  if (session.selection_mode) return false;
  const std::optional<Prompt> prompt = active_prompt(session);
  return prompt && prompt->select;
}

bool begin_window_corner(Session& session, double x, double y) {
  if (!session.settings.pickdrag || !std::isfinite(x) || !std::isfinite(y)) return false;
  if (session.running) {
    const std::optional<Prompt> prompt = active_prompt(session);
    if (!prompt || !prompt->select) return false;
  }
  session.window_corner = geom::Vec2{x, y};
  return true;
}

void click_select_objects(Session& session, std::vector<doc::Handle> found, bool remove) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return;
  // Groups are added before the rules apply, so a Shift click on one member takes its whole group
  // out.
  found = expand_selection_to_groups(session, std::move(found));
  std::vector<doc::Handle> selection = slot->selection;
  const bool take_out = session.settings.pickadd && remove;
  if (take_out) {
    const std::unordered_set<doc::Handle> out(found.begin(), found.end());
    std::erase_if(selection, [&](doc::Handle h) { return out.contains(h); });
  } else if (!session.settings.pickadd && !remove) {
    // Nothing found also replaces: with PICKADD off, a plain window over empty space clears the
    // selection.
    selection = std::move(found);
  } else {
    selection.insert(selection.end(), found.begin(), found.end());
  }
  set_selection(session, std::move(selection));
}

void click_select_object(Session& session, doc::Handle handle, bool remove) {
  click_select_objects(session, {handle}, remove);
}

std::expected<void, CommandError> click_object(Session& session, doc::Handle handle, bool remove) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // A handle that is in no space counts as success, and it is dropped before a running command
  // could receive it.
  if (!doc::space_of_entity(*slot->drawing, handle)) return {};
  if (!session.running) {
    click_select_object(session, handle, remove);
    return {};
  }
  return submit_input(session, CommandInput::handles(expand_selection_to_groups(session, {handle})));
}

std::expected<void, CommandError> finish_window_selection(Session& session, double x, double y, bool remove) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) {
    // Without a drawing the waiting corner is dropped too, so that it can't pair up with a later
    // click in another drawing.
    session.window_corner.reset();
    return std::unexpected(CommandError::no_active_document());
  }
  if (!session.window_corner) {
    if (std::optional<doc::Handle> hit = pick_object_at_point(session, x, y))
      click_select_object(session, *hit, remove);
    else if (std::isfinite(x) && std::isfinite(y))
      session.window_corner = geom::Vec2{x, y};
    return {};
  }
  const geom::Vec2 first = *session.window_corner;
  // The corner is copied and then cleared before selecting, so the next click starts afresh
  // whatever this window finds.
  session.window_corner.reset();
  const double a = twist_of(*slot);
  // Left of the first corner on the screen, whatever the view's twist.
  const bool crossing = std::sin(a) * (y - first.y) > std::cos(a) * (x - first.x);
  const std::optional<std::string> space = selection_layout(*slot);
  const SpaceRef ref = space ? SpaceRef(*space) : std::nullopt;
  click_select_objects(session, select_by_window(*slot->drawing, ref, first.x, first.y, x, y, crossing, a), remove);
  return {};
}

bool selection_pick_allowed(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (session.window_corner || !slot || !slot->drawing) return false;
  const std::optional<Prompt> prompt = active_prompt(session);
  // A routine's request without a running command doesn't count as idle; it goes on to the prompt
  // test below.
  if (!session.running && !(prompt && prompt->request)) return true;
  if (session.running && session.selection_mode) return false;
  return prompt && prompt_accepts_object_pick(*prompt);
}

std::vector<doc::Handle> cycling_candidates(Session& session, double x, double y) {
  // This check comes first because it also establishes that a document and its drawing exist,
  // which the code below dereferences without asking again.
  if (!selection_pick_allowed(session)) return {};
  const DocumentSlot* slot = session.current_document();
  const double aperture =
      pick_aperture(session.settings.pickbox, current_working_view(*slot).height, session.canvas_height);
  const std::optional<std::string> space = selection_layout(*slot);
  return entities_at_point(*slot->drawing, space ? SpaceRef(*space) : std::nullopt, {x, y}, aperture);
}

std::expected<void, CommandError> choose_cycled_object(Session& session, doc::Handle handle,
                                                       std::optional<geom::Vec2> point) {
  const std::optional<Prompt> prompt = active_prompt(session);
  if (prompt && prompt->point && !prompt->select && !point_modifiers_apply(*prompt)) {
    const DocumentSlot* slot = session.current_document();
    if (!point && slot && slot->drawing)
      if (const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle); e && *e)
        point = entity_reference_point(*slot->drawing, **e);
    if (point && std::isfinite(point->x) && std::isfinite(point->y)) {
      // The context ties the point to the chosen object for this one submission. It is cleared
      // straight afterwards, since a later point would otherwise still be tied to that object.
      session.pick_context = {handle, *point};
      Outcome r = submit_input(session, CommandInput::point(point->x, point->y));
      session.pick_context.reset();
      return r;
    }
  }
  // Only the chosen object is sent, without its groups, unlike a click by handle. A point prompt
  // also ends here when no finite point could be found.
  return submit_input(session, CommandInput::handles({handle}));
}

std::vector<TrackingTooltipText> tracking_tooltip_texts(const Session& session, std::span<const TrackingPath> markers,
                                                        geom::Vec2 cursor) {
  std::vector<TrackingTooltipText> out;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return out;
  const UnitsFormatSettings units = units_format_settings(*slot->drawing);
  out.reserve(markers.size());
  for (const TrackingPath& marker : markers) {
    const geom::Vec2 d = cursor - marker.origin;
    const double length = std::hypot(d.x, d.y);
    double angle = length > 0 ? std::atan2(d.y, d.x) : 0.0;
    // Brings the angle into the range from 0 to a full turn: a cursor at (10, 10) seen from (20,
    // 20) gives -135 degrees, which becomes 225.
    if (angle < 0) angle += 2 * std::numbers::pi;
    double base = units.angles.angbase;
    bool relative = false;
    if (marker.label == "Relative Polar" && session.last_segment) {
      const auto [from, to] = *session.last_segment;
      // The tolerance grows with the distance from the origin, because rounding errors do too; for
      // a segment ending at (5, 5) it is about 8e-9.
      if (std::hypot(marker.origin.x - to.x, marker.origin.y - to.y) <= (std::hypot(to.x, to.y) + 1.0) * 1e-9) {
        base = std::atan2(to.y - from.y, to.x - from.x);
        relative = true;
      }
    }
    out.push_back({format_angle_text(units, angle, base, relative), format_distance(length, units.lunits, units.luprec),
                   marker.label});
  }
  return out;
}

std::expected<void, CommandError> pan_view_by_pixels(Session& session, double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const ViewState view = current_working_view(*slot);
  // Drawing units per canvas point: a view 100 units high on 800 points gives 0.125, so a drag of
  // 80 points moves 10 units. The lower limit avoids dividing by zero before the canvas has a
  // size.
  const double units = view.height / std::max(session.canvas_height, 1.0);
  // The vertical part changes sign because canvas points count downwards and the drawing's y
  // upwards.
  const double u = dx * units, v = -dy * units;
  // The screen movement turned into the drawing the way screen points are.
  const double a = twist_of(*slot);
  const double c = std::cos(a), s = std::sin(a);
  // Turns the movement back by the twist, the reverse of the rotation from drawing to screen used
  // to judge a crossing.
  const geom::Vec2 move = a == 0.0 ? geom::Vec2{u, v} : geom::Vec2{u * c + v * s, v * c - u * s};
  // The centre moves against the pointer, which makes the drawing appear to move with it.
  const geom::Vec2 center = view.center - move;
  if (std::isfinite(center.x) && std::isfinite(center.y) && view.height > 1e-12)
    set_current_view(*slot, center, view.height);
  return {};
}

bool realtime_pan_mode(Session& session) {
  if (!session.running || session.running->name != "pan") return false;
  const std::optional<Prompt> prompt = active_prompt(session);
  return prompt && prompt->text == kRealtimePanPrompt;
}

bool realtime_zoom_mode(Session& session) {
  // A prefix is enough here, so any command whose name begins with "zoom" can be in this mode,
  // while panning needs the exact name.
  if (!session.running || !session.running->name.starts_with("zoom")) return false;
  const std::optional<Prompt> prompt = active_prompt(session);
  return prompt && prompt->text == kRealtimeZoomPrompt;
}

std::expected<void, CommandError> realtime_zoom_drag(Session& session, double dy) {
  if (!std::isfinite(dy) || !realtime_zoom_mode(session)) return {};
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const ViewState view = current_working_view(*slot);
  // The number of halvings of the view height. On a canvas of 800 points a drag of -400 gives 1
  // and turns a height of 100 into 50, while +400 gives -1 and 200. The clamp limits one drag to a
  // factor of 65536.
  const double t = std::clamp(-dy / std::max(session.canvas_height * 0.5, 1.0), -16.0, 16.0);
  const double height = std::clamp(view.height / std::exp2(t), 1e-9, 1e12);
  // The centre is passed on unchanged, so the zoom is about the middle of the view and not about
  // the pointer.
  if (std::isfinite(height)) set_current_view(*slot, view.center, height);
  // A zoom drag is a change its watchers see: the control channel's revision moves on.
  // It leaves what the drawing shows as it was, so the canvas keeps its display lists.
  ++slot->change_counter;
  // Must go up together with the change counter, so that the content revision stays the same while
  // the change itself is still noticed.
  ++slot->view_only_changes;
  return {};
}

double angbase_value(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.0;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "ANGBASE");
  if (!v) return 0.0;
  double value = 0.0;
  // A value of another type, such as a vector, matches none of these branches and leaves 0.
  if (auto* i = std::get_if<std::int64_t>(v))
    value = double(*i);
  else if (auto* r = std::get_if<double>(v))
    value = *r;
  else if (auto* t = std::get_if<std::string>(v))
    value = base::parse_real(base::trim_ascii(*t)).value_or(0.0);
  // A stored real may be infinite or NaN, so the result is checked once more for all the branches.
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace quodra::engine
