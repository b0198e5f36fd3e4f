// The area inquiry.
#include "engine/cmd/inquiry/area_inquiry.h"

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/object_area.h"
#include "engine/cmd/inquiry/point_inquiry.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/inquiry/arc_path_input.h"
#include "engine/curves/curve_helpers.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "geom/bulge.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Measures closed boundaries picked point by point, or chosen objects, and reports area and
// perimeter, a volume, or a running total of either. The interactive command keeps all its
// progress in one AreaCommandState, and its prompt and input test the stages in the same order: a
// height still owed, object picking, a line length, an arc option, then plain corners. A finished
// boundary and a picked object both end in area_account, which either echoes the area or queues it
// until area_apply_height turns it into a volume. The `area` call uses none of that state: it
// measures once and returns numbers with the same message text.
enum class Mode : std::uint8_t { None, Add, Subtract };

// The command's whole state; it starts empty, at the first-corner prompt.
struct AreaCommandState {
  // Set only between the two clicks; it is cleared before the height is applied, so a refused
  // volume starts again from a first click.
  std::optional<geom::Vec2> height_first;  // the first of two points giving a height
  ArcOptionState path;
  std::vector<geom::Vec2> points;
  std::vector<double> bulges;  // of the segment starting at each point
  // While this is not empty the command asks for heights and takes no corners or objects.
  std::deque<double> waiting;  // base areas waiting for their height, oldest first
  // Signed, and a sum of volumes in the volume form. It changes only in Add or Subtract mode,
  // after the new value has proved finite.
  double total = 0;
  // Object picking lasts until Enter or the end of the command, while a length is asked for once
  // and then corners are picked again.
  bool object_mode = false, length_mode = false;
  bool volume = false;
  // With None a single measurement ends the command; the other modes keep it running until Enter
  // is given with no point picked.
  Mode mode = Mode::None;
};

// Each label ends in a space because it is put directly in front of the prompt text.
std::string mode_label(const AreaCommandState& st) {
  return st.mode == Mode::Add ? "(ADD mode) " : st.mode == Mode::Subtract ? "(SUBTRACT mode) " : "";
}

// Gives the total as it would become, without storing it, so a caller can refuse an overflow while
// the old total is still intact. Subtracting 6 from a total of 0 gives -6; with no mode the total
// comes back unchanged.
double candidate_total(const AreaCommandState& st, double value) {
  return st.mode == Mode::Add ? st.total + value : st.mode == Mode::Subtract ? st.total - value : st.total;
}

/// Books one measured area: echoes it (and the total), or queues it for a height in
/// the volume variant. True when the command is finished.
bool area_account(Session& s, AreaCommandState& st, double area, double perimeter) {
  // The volume form needs only the base area, so the perimeter is neither checked nor shown.
  if (st.volume) {
    if (!std::isfinite(area)) {
      session_echo(s, "The area is too large.");
      return st.mode == Mode::None;
    }
    // The command can't finish here, even without a mode, because the height is still to come.
    // Queueing the area is what moves prompt and input to the height stage.
    st.waiting.push_back(area);
    return false;
  }
  // Worked out before anything is echoed, so a refused measurement prints no area line and leaves
  // the total as it was.
  const double next = candidate_total(st, area);
  // The order matters for the message: an infinite area also makes the total infinite in Add or
  // Subtract mode, and the area is then named as the cause.
  const char* bad = !std::isfinite(area) ? "area" : !std::isfinite(perimeter) ? "perimeter"
                                                  : !std::isfinite(next)    ? "total area"
                                                                            : nullptr;
  if (bad) {
    session_echo_string(s, fmt::format("The {} is too large.", bad));
    return st.mode == Mode::None;
  }
  session_echo(s, area_message(s, area, perimeter));
  if (st.mode == Mode::None) return true;
  st.total = next;
  session_echo(s, "Total area = " + format_drawing_length(s, st.total));
  return false;
}

/// Measures the boundary picked so far and clears it for the next one; a boundary too
/// short to enclose anything is dropped without a word. True when the command is finished.
bool area_finish_boundary(Session& s, AreaCommandState& st) {
  // Both lists are emptied before the first return, so even a dropped boundary leaves the state
  // ready for a new first corner.
  std::vector<geom::Vec2> pts = std::exchange(st.points, {});
  std::vector<double> bulges = std::exchange(st.bulges, {});
  st.path = {};
  bool arcs = false;
  // Written as a negated comparison, which also sends a NaN bulge down the arc branch, as NaN
  // equals nothing.
  for (double b : bulges) arcs = arcs || !(b == 0);
  // Straight sides need three corners to enclose something, but two points do if an arc joins
  // them: a half circle and its chord. Without a mode a dropped boundary still ends the command.
  if (pts.size() < (arcs ? 2u : 3u)) return st.mode == Mode::None;
  double area = 0, perimeter = 0;
  if (arcs) {
    geom::BulgePolyline closed;
    closed.vertices = vertices_from_points(pts, bulges);
    closed.closed = true;
    // The sign is removed so that the mode alone decides whether the area is added or taken away.
    area = std::fabs(geom::polyline_area(closed));
    perimeter = geom::polyline_length(closed);
  } else {
    std::tie(area, perimeter) = polygon_area_perimeter(pts);
  }
  return area_account(s, st, area, perimeter);
}

/// Turns a height into the volume over the oldest waiting area. A volume too large to
/// book leaves that area waiting. True when the command is finished.
bool area_apply_height(Session& s, AreaCommandState& st, double height) {
  // The sign of a typed height has no effect: a base of 6 with a height of -10 gives 60. The queue
  // must not be empty here, which input ensures by calling this only in its height stage.
  const double volume = std::fabs(height) * st.waiting.front();
  const double next = candidate_total(st, volume);
  // The volume needs its own test, because without a mode candidate_total returns the old total
  // and would hide an infinite volume.
  if (!std::isfinite(volume) || !std::isfinite(next)) {
    session_echo(s, "The volume is too large.");
    return false;
  }
  // Removed only once the volume is accepted, so after a refusal the same base is asked for again.
  st.waiting.pop_front();
  session_echo(s, "Volume = " + format_drawing_volume(s, volume));
  if (st.mode == Mode::None) return true;
  st.total = next;
  session_echo(s, "Total volume = " + format_drawing_volume(s, st.total));
  return false;
}

// Translates the helpers' finished flag into the step the session acts on.
StepResult outcome(bool finished) { return finished ? StepResult(Step::Done) : StepResult(Step::Continue); }

// The interactive form of both variants; the volume flag is fixed at construction and picks the
// name, the keywords and the route through area_account.
class AreaCommand final : public InteractiveCommand {
 public:
  explicit AreaCommand(bool volume) { st_.volume = volume; }

  std::string_view name() const override { return st_.volume ? "MEASUREGEOM" : "AREA"; }

  Prompt prompt(Session& s) override {
    if (!st_.waiting.empty()) {
      // The first click becomes the base point of the second prompt, as the height is measured
      // from there.
      if (st_.height_first) {
        Prompt p = new_prompt("Specify second point", true, false, false, false, false);
        p.base_point = st_.height_first;
        return p;
      }
      return new_prompt(mode_label(st_) + "Specify height", true, true, false, false, false);
    }
    if (st_.object_mode) return new_prompt(mode_label(st_) + "Select objects", false, false, false, true, true);
    if (st_.length_mode) return new_prompt("Specify length of line", false, true, false, false, false);
    // Yields a prompt only while the arc path has something of its own to ask; otherwise the
    // straight-line prompts below apply.
    if (std::optional<Prompt> arc = arc_mode_prompt(st_.path, s, st_.points, st_.bulges, mode_label(st_))) return *arc;
    if (st_.points.empty()) {
      const std::string add = st_.volume ? "Add volume" : "Add area";
      const std::string sub = st_.volume ? "Subtract volume" : "Subtract area";
      Prompt p = new_prompt("Specify first corner point", true, false, false, false, true);
      // Object is the default only without a mode, which matches input: there Enter on an empty
      // boundary starts object picking, while in Add or Subtract mode it ends the command.
      if (st_.mode == Mode::None) return prompt_with_default(prompt_with_keywords(p, {"Object", add, sub}), "Object");
      // The mode already in force is left out, so in Add mode only the subtract keyword is offered
      // beside Object.
      return prompt_with_keywords(p, {"Object", st_.mode == Mode::Add ? sub : add});
    }
    Prompt p = new_prompt(mode_label(st_) + "Specify next point", true, false, false, false, true);
    p.base_point = st_.points.back();
    // Total appears from the second point on, the fewest that area_finish_boundary can measure,
    // and then only with an arc.
    if (st_.points.size() < 2) return prompt_with_keywords(p, {"Arc", "Length", "Undo"});
    return prompt_with_default(prompt_with_keywords(p, {"Arc", "Length", "Undo", "Total"}), "Total");
  }

  // Each stage block returns by itself, so an input is handled by one stage only and never falls
  // through to the corner handling below. An error from a helper is passed on before the stage
  // flag is changed.
  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);

    if (!st_.waiting.empty()) {
      if (auto p = clicked_point(in)) {
        if (!st_.height_first) {
          st_.height_first = *p;
          return Step::Continue;
        }
        // Two clicks give the height as the distance between them, so (0,0) and (3,4) mean a
        // height of 5.
        const double h = geom::length(*p - *st_.height_first);
        st_.height_first.reset();
        return outcome(area_apply_height(s, st_, h));
      }
      if (text) {
        // After a first click only a second one can complete the height; a typed number is refused
        // and the first click is kept.
        if (st_.height_first) {
          echo_refused_input(s, "Requires a point.");
          return Step::Continue;
        }
        const std::optional<double> h = parse_distance(text->text);
        // An unreadable or infinite distance is refused here, and the area stays in the queue.
        if (h && std::isfinite(*h)) return outcome(area_apply_height(s, st_, *h));
        echo_refused_input(s, distance_required());
      } else if (enter) {
        echo_refused_input(s, st_.height_first ? "Requires a second point." : "Requires a height.");
      }
      return Step::Continue;
    }

    if (st_.object_mode) {
      if (keyword || text) {
        echo_refused_input(s, "*Invalid selection*");
      } else if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) {
        // Objects are booked one at a time, so one without an area is reported and skipped while
        // the rest are still measured.
        for (doc::Handle handle : h->handles) {
          auto m = object_area_perimeter(s, handle);
          if (!m) {
            session_echo(s, "The selected object has no area.");
            continue;
          }
          if (area_account(s, st_, m->first, m->second)) return Step::Done;
          // Without a mode the volume form takes one base only. area_account returns false after
          // queueing it, so this break does what Done does in the area form.
          if (st_.volume && st_.mode == Mode::None) break;
        }
      } else if (enter) {
        // In Add or Subtract mode Enter goes back to the corner prompt with the total kept;
        // without a mode nothing was measured and the command ends.
        st_.object_mode = false;
        if (st_.mode == Mode::None) return Step::Done;
      }
      return Step::Continue;
    }

    if (st_.length_mode) {
      auto q = length_option_point(st_.points, st_.bulges, in);
      if (!q) return std::unexpected(q.error());
      // The result may be present but hold no point, in which case no vertex is added. The bulge
      // of 0 makes the new segment straight.
      if (*q) push_vertex_with_bulge(st_.points, st_.bulges, **q, 0.0);
      st_.length_mode = false;
      return Step::Continue;
    }

    // A started arc option gets the input first, since a click may answer its question and not be
    // a new corner.
    if (st_.path.option) {
      auto stepped = arc_option_input(st_.path, s, in, st_.points, st_.bulges);
      if (!stepped) return std::unexpected(stepped.error());
      return Step::Continue;
    }

    if (auto p = clicked_point(in)) {
      if (auto added = add_boundary_vertex(st_.path, st_.points, st_.bulges, *p); !added)
        return std::unexpected(added.error());
      return Step::Continue;
    }
    if (enter) {
      // Enter has three meanings, tested in this order: close the picked boundary, end a command
      // that has a mode, or take the default and pick objects.
      if (!st_.points.empty()) return outcome(area_finish_boundary(s, st_));
      if (st_.mode != Mode::None) return Step::Done;
      st_.object_mode = true;
      return Step::Continue;
    }
    if (!keyword) return Step::Continue;
    const std::string& k = keyword->text;
    if (k == "Undo") {
      if (!st_.points.empty()) st_.points.pop_back();
      // A bulge belongs to the segment that starts at its point. After C is removed from A, B, C,
      // the entry for C goes and B's entry is set to 0, because its segment to C no longer exists.
      if (st_.bulges.size() > st_.points.size()) st_.bulges.resize(st_.points.size());
      if (!st_.bulges.empty()) st_.bulges.back() = 0;
      // A new boundary has no earlier segment to continue from, so it starts with straight lines.
      if (st_.points.empty()) st_.path.arc = false;
    } else if (k == "Total") {
      return outcome(area_finish_boundary(s, st_));
    } else if ((k == "CLose" || k == "Close") && st_.path.arc) {
      if (auto closed = close_with_arc(st_.points, st_.bulges); !closed) return std::unexpected(closed.error());
      return outcome(area_finish_boundary(s, st_));
    } else if (k == "Object") {
      st_.object_mode = true;
    } else if (k == "Length") {
      st_.length_mode = true;
    } else if (k == "Add area" || k == "Add volume") {
      // Switching the mode keeps the total, so a boundary of 6 subtracted and then added again
      // ends at 0.
      st_.mode = Mode::Add;
    } else if (k == "Subtract area" || k == "Subtract volume") {
      st_.mode = Mode::Subtract;
    } else if (!arc_option_word(st_.path, k, !st_.points.empty())) {
      echo_refused_input(s, fmt::format("{}: not available yet", k));
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    // Nothing is drawn while the next input is a height, an object or a length, because the cursor
    // is then not the next corner.
    if (st_.points.empty() || st_.object_mode || st_.length_mode || !st_.waiting.empty()) return {};
    return arc_mode_preview(st_.path, st_.points, st_.bulges, cursor, true);
  }

 private:
  AreaCommandState st_;
};

std::expected<CommandPtr, CommandError> new_area_command(Session&) { return make_area_command(false); }

}  // namespace

// Shared by the command and the `area` call, so both word a result alike.
std::string area_message(const Session& s, double area, double perimeter) {
  return fmt::format("Area = {}, Perimeter = {}", format_drawing_length(s, area), format_drawing_length(s, perimeter));
}

// Explicit points win over objects, and a null `points` counts as not given. An empty list of
// points is accepted and measures 0.
HandlerResult area_api(Session& session, const Json& args) {
  std::pair<double, double> m;
  if (args.is_object() && args.contains("points") && !args["points"].is_null()) {
    auto pts = arg_points(args, "points");
    if (!pts) return std::unexpected(invalid_params("area", "`points` must be a list of [x, y] points"));
    m = polygon_area_perimeter(*pts);
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(invalid_params("area", "`points` or `handle` is required"));
    // Only the first handle is measured, however many are given.
    auto measured = object_area_perimeter(session, handles->front());
    if (!measured) return std::unexpected(measured.error());
    m = *measured;
  }
  // JSON has no infinity, so an overflow is returned as an error and not as a number.
  if (!std::isfinite(m.first)) return std::unexpected(invalid_params("area", "the area is too large"));
  if (!std::isfinite(m.second)) return std::unexpected(invalid_params("area", "the perimeter is too large"));
  return Json{{"area", m.first}, {"message", area_message(session, m.first, m.second)}, {"perimeter", m.second}};
}

CommandPtr make_area_command(bool volume) { return std::make_unique<AreaCommand>(volume); }

// Ties one catalog entry to both ways in: the factory starts the interactive command in its area
// form, and the handler answers direct calls.
QUODRA_CATALOG_LIST CommandSpec area_entry() {
  CommandSpec s;
  s.id = "area";
  s.title = "Area";
  s.menu_path = {"Tools", "Inquiry", "Area"};
  s.aliases = {"aa"};
  s.argument_text = "{points: [[x,y],...]} | {handle}";
  s.factory = &new_area_command;
  s.precondition = &require_document;
  s.handler = &area_api;
  return s;
}

}  // namespace quodra::engine
