// The hot-grip command: picking grips, the mode steps, references, copies and the
// vertex options of a single hot grip.
#include "engine/cmd/grip/hot_grip_command.h"

#include <array>
#include <cmath>

#include "doc/drawing.h"
#include "doc/entity/transform.h"
#include "doc/entity_edits.h"
#include "doc/entity/grips.h"
#include "engine/grips/transform_entities.h"
#include "engine/args/arg_helpers.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

using geom::Vec2;

namespace {

// Past this many hot grips add_hot_grip ignores further ones and still reports success, so a large
// pick is cut short rather than refused.
constexpr std::size_t kMaxHotGrips = 1000;
// Counts positions in the selection, locked objects included: pick_grips looks at the first 1000
// selected objects and no further.
constexpr std::size_t kMaxPickObjects = 1000;
// Bounds the work of one preview call only. The committed edit still covers every object in the
// state, so with 700 objects 500 are drawn and 700 are passed on for editing.
constexpr std::size_t kMaxPreviewObjects = 500;

struct ModeText {
  std::string_view label;
  std::string_view prompt;
};
// Indexed by the numeric value of GripMode through mode_text, so the rows must stay in the order
// of its enumerators. Enter in main_input steps through the same five rows with a modulo of 5; a
// new mode has to change the table, its size and that modulo together.
constexpr std::array<ModeText, 5> kModes = {{
    {"** STRETCH **", "** STRETCH ** Specify stretch point"},
    {"** MOVE **", "** MOVE ** Specify move point"},
    {"** ROTATE **", "** ROTATE ** Specify rotation angle"},
    {"** SCALE **", "** SCALE ** Specify scale factor"},
    {"** MIRROR **", "** MIRROR ** Specify second point"},
}};

// The keyword is both what the prompt offers and what main_keyword compares exactly, capitals
// included. The label is echoed when the option's step opens and also begins that step's prompt.
struct OptionText {
  std::string_view keyword;
  std::string_view label;
  std::string_view prompt;
};
// Indexed by the numeric value of GripAction, so the order is fixed by that enum. The two rows
// with an empty prompt are the options main_keyword applies at once; they never reach the
// VertexOption step, where the prompt would be shown.
constexpr std::array<OptionText, 6> kOptions = {{
    {"Add vertex", "** ADD VERTEX **", "Specify new vertex point"},
    {"Remove vertex", "** REMOVE VERTEX **", ""},
    {"conVert to arc", "** CONVERT TO ARC **", "Specify a point on the arc"},
    {"conVert to line", "** CONVERT TO LINE **", ""},
    {"Lengthen", "** LENGTHEN **", "Specify end point or length change"},
    {"Radius", "** RADIUS **", "Specify radius"},
}};

const ModeText& mode_text(GripMode m) { return kModes[static_cast<std::size_t>(m)]; }
const OptionText& option_text(GripAction a) { return kOptions[static_cast<std::size_t>(a)]; }

bool rotate_or_scale(GripMode m) { return m == GripMode::Rotate || m == GripMode::Scale; }
// A zero vector gives atan2(0, 0), which is 0, so a cursor exactly on the base point counts as
// angle 0 instead of failing.
double angle_of(Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }

// The translation part keeps the base point fixed. With base (10, 0) and s = 2 it is (-10, 0): the
// base maps to 2 * 10 - 10 = 10, and (12, 0) maps to (14, 0), twice as far from the base.
geom::Affine2 scale_about(Vec2 base, double s) { return {s, 0, 0, s, base.x - s * base.x, base.y - s * base.y}; }

// Null stands both for no current document and for a document without a drawing, so callers need
// one test. The pointer is borrowed from the slot and must not be kept across an edit that
// replaces the slot's drawing.
const doc::Drawing* current_drawing(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc->drawing.get() : nullptr;
}

// Call this only after is_point has said yes: for any other input the std::get on the last line
// throws. A typed point loses its z here, since grip edits work in the plane.
Vec2 point_of(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return {p->x, p->y};
  return std::get<CommandInput::Pick>(in.v).pick.point;
}
bool is_point(const CommandInput& in) {
  return std::holds_alternative<CommandInput::Point>(in.v) || std::holds_alternative<CommandInput::Pick>(in.v);
}
bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }
const std::string* keyword_of(const CommandInput& in) {
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  return k ? &k->text : nullptr;
}
const std::string* text_of(const CommandInput& in) {
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  return t ? &t->text : nullptr;
}

StepResult fail(std::string_view text) { return std::unexpected(CommandError::message(std::string(text))); }

}  // namespace

// The position of a point in the returned vector is the index a GripRef stores, so add_hot_grip
// can check an index against the size of this list.
std::expected<std::vector<Vec2>, CommandError> current_grip_points(const Session& session, doc::Handle handle) {
  const doc::Drawing* d = current_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* e = stored_entity_in_spaces(*d, handle);
  if (!e || !*e) return std::unexpected(CommandError::message("no such object"));
  return doc::entity_grip_points((*e)->kind);
}

// Each call goes back one copy. With snapshots d0, d1, d2 and the drawing now at d3, the first
// Undo restores d2 and the second d1, the drawing as it was after the first copy. The document is
// checked before the snapshot is popped, so a failure doesn't use one up.
Outcome hot_grip_undo(Session& session, std::vector<DrawingPtr>& copies) {
  if (copies.empty()) return std::unexpected(CommandError::message("Nothing to undo."));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  DrawingPtr previous = copies.back();
  copies.pop_back();
  // Header variables are not part of what a copy takes back.
  auto restored = std::make_shared<doc::Drawing>(*previous);
  // The header is put on a fresh copy of the snapshot, not on the snapshot itself, because other
  // holders may share that drawing.
  restored->header = doc->drawing->header;
  doc->drawing = std::move(restored);
  return {};
}

// The reference and the new value are both read here, so a difference or a ratio of the two is
// taken between like quantities. An angle may be zero or negative as long as it is finite; a
// length has to pass positive_number.
std::expected<double, CommandError> parse_grip_value(bool angle, const AngleSettings& settings, std::string_view text) {
  if (angle) {
    auto a = parse_angle_text(settings, text);
    if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::message("Requires an angle or point."));
    return *a;
  }
  auto d = parse_distance(text);
  if (!d) return std::unexpected(CommandError::message("Requires a positive number."));
  return positive_number(*d);
}

// All checks come before the first change to the state, so a refused grip leaves it as it was.
// Repeated and surplus grips return success, which lets callers pass a whole list without
// filtering it.
std::expected<void, CommandError> add_hot_grip(HotGripState& state, Session& session, doc::Handle handle,
                                               std::size_t index) {
  for (const auto& g : state.grips)
    if (g.first == handle && g.second == index) return {};
  if (state.grips.size() >= kMaxHotGrips) return {};
  std::expected<std::vector<Vec2>, CommandError> found = current_grip_points(session, handle);
  if (!found) return std::unexpected(found.error());
  const std::vector<Vec2>& grips = *found;
  if (index >= grips.size()) return std::unexpected(CommandError::message("no such grip"));
  // Only the first grip decides the base point and brings in the rest of the selection. Its own
  // object goes to the front and is skipped when the selection is added, so no handle appears
  // twice.
  if (state.grips.empty()) {
    state.base = grips[index];
    // Picking a grip enters its point: a typed "@" offset counts from it.
    session.last_point = {state.base.x, state.base.y, 0.0};
    state.objects = {handle};
    for (doc::Handle s : selection_handles(session))
      if (s != handle && std::find(state.objects.begin(), state.objects.end(), s) == state.objects.end()) state.objects.push_back(s);
  } else if (std::find(state.objects.begin(), state.objects.end(), handle) == state.objects.end()) {
    // A later grip may belong to an object that wasn't selected when the first one was picked. It
    // has to join the list, because the modes other than Stretch transform the objects and don't
    // look at the grips.
    state.objects.push_back(handle);
  }
  state.grips.emplace_back(handle, index);
  return {};
}

std::expected<HotGripState, CommandError> hot_grips_from(Session& session, const std::vector<GripRef>& grips) {
  HotGripState state;
  for (const auto& [h, i] : grips)
    if (auto r = add_hot_grip(state, session, h, i); !r) return std::unexpected(r.error());
  return state;
}

std::expected<std::unique_ptr<HotGripCommand>, CommandError> new_hot_grip_command(Session& session,
                                                                                  const std::vector<GripRef>& grips) {
  auto state = hot_grips_from(session, grips);
  if (!state) return std::unexpected(state.error());
  return std::make_unique<HotGripCommand>(std::move(*state));
}

// The running command is cancelled before the grips are looked at, so it ends even when the list
// is empty or a grip turns out not to exist.
Outcome start_hot_grip_editing(Session& session, const std::vector<GripRef>& grips) {
  if (session.running) cancel_command(session);
  if (grips.empty()) return std::unexpected(CommandError::message("no grip"));
  auto command = new_hot_grip_command(session, grips);
  if (!command) return std::unexpected(command.error());
  // The label is read before the command is moved into activate_command, and the view stays valid
  // because it points into the constant mode table. It is echoed only once activation has
  // succeeded.
  std::string_view label = mode_text((*command)->mode()).label;
  if (auto r = activate_command(session, "grip", guard_command(std::move(*command)), false); !r) return r;
  session_echo(session, label);
  return {};
}

// Worked out anew from the stored object on each call, both for the prompt and for checking a
// keyword, so the options offered match the object as it is now. Anything but exactly one hot grip
// in Stretch mode gives none, and later code relies on that when it takes the first grip.
std::vector<GripAction> HotGripCommand::vertex_options(Session& session) const {
  if (state_.grips.size() != 1 || state_.mode != GripMode::Stretch) return {};
  const doc::Drawing* d = current_drawing(session);
  if (!d) return {};
  const doc::SharedEntity* e = stored_entity_in_spaces(*d, state_.grips[0].first);
  if (!e || !*e) return {};
  return grip_menu_options((*e)->kind, state_.grips[0].second);
}

// Builds the prompt purely from the selecting flag and the current step. What it offers has to
// agree with what the input methods accept, since the keywords listed here come back to
// main_keyword as the same text.
Prompt HotGripCommand::prompt(Session& session) {
  if (selecting_) return new_prompt(state_.grips.empty() ? "Select grip" : "Select grip or <edit the hot grips>", true,
                                    false, false, false, true);
  const bool angle = state_.mode == GripMode::Rotate;
  Prompt p;
  switch (state_.step) {
    case GripStep::Main: {
      p = new_prompt(mode_text(state_.mode).prompt, true, rotate_or_scale(state_.mode), false, false, true);
      std::vector<std::string> kw = {"Base point", "Copy", "Undo"};
      if (rotate_or_scale(state_.mode)) kw.emplace_back("Reference");
      for (GripAction a : vertex_options(session)) kw.emplace_back(option_text(a).keyword);
      kw.emplace_back("eXit");
      p = prompt_with_keywords(std::move(p), kw);
      p.base_point = state_.base;
      // Stretch, Move and Mirror take no typed value: a number typed there is refused
      // rather than taken as a distance toward the cursor.
      p.no_direct_distance = !rotate_or_scale(state_.mode);
      // Passed along just in the case where vertex_options can offer something too: one hot grip
      // in Stretch mode.
      if (state_.mode == GripMode::Stretch && state_.grips.size() == 1) p.grip = state_.grips[0];
      break;
    }
    case GripStep::BasePoint:
      p = new_prompt("Specify base point", true, false, false, false, true);
      break;
    case GripStep::ReferenceValue:
      // The defaults shown must agree with what Enter stores in reference_input: 0 radians for
      // Rotate and a length of 1 for Scale.
      p = prompt_with_default(
          new_prompt(angle ? "Specify reference angle" : "Specify reference length", true, true, false, false, true),
          angle ? "0" : "1");
      break;
    case GripStep::ReferenceSecondPoint:
      p = new_prompt("Specify second point", true, false, false, false, true);
      p.base_point = reference_point_;
      break;
    case GripStep::NewValue:
      p = new_prompt(angle ? "Specify new angle" : "Specify new length", true, true, false, false, true);
      p.base_point = state_.base;
      break;
    case GripStep::VertexOption: {
      const OptionText& o = option_text(state_.grip_option);
      // Of the options that open this step, Lengthen and Radius alone take a typed number;
      // vertex_input refuses text for the others.
      bool value = state_.grip_option == GripAction::Lengthen || state_.grip_option == GripAction::Radius;
      p = prompt_with_keywords(
          new_prompt(std::string(o.label) + " " + std::string(o.prompt), true, value, false, false, true), {"eXit"});
      p.base_point = state_.base;
      break;
    }
  }
  return p;
}

StepResult HotGripCommand::input(Session& session, const CommandInput& in) {
  // Cancel is handled before the document check, so the command can still be left when no document
  // is open.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  // While grips are being selected, a point adds grips and doesn't edit anything. Enter is what
  // moves on to the Main step, and with no hot grip it ends the command instead.
  if (selecting_) {
    if (is_point(in)) return pick_grips(session, point_of(in));
    if (is_enter(in)) {
      if (state_.grips.empty()) return Step::Done;
      selecting_ = false;
      state_.step = GripStep::Main;
      session_echo(session, mode_text(state_.mode).label);
      return Step::Continue;
    }
    return fail("Requires a point on a grip.");
  }
  switch (state_.step) {
    case GripStep::Main:
      return main_input(session, in);
    case GripStep::BasePoint:
      if (is_point(in)) {
        state_.base = point_of(in);
        state_.step = GripStep::Main;
        return Step::Continue;
      }
      // Enter returns to the mode prompt with the base point unchanged.
      if (is_enter(in)) {
        state_.step = GripStep::Main;
        return Step::Continue;
      }
      return fail("Requires a point.");
    case GripStep::ReferenceValue:
    case GripStep::ReferenceSecondPoint:
    case GripStep::NewValue:
      return reference_input(session, in);
    case GripStep::VertexOption:
      return vertex_input(session, in);
  }
  return Step::Continue;
}

// Takes at most one grip from each selected object, the nearest within reach, and makes all of
// them hot. Corners shared by several objects are therefore picked together and stretch as one.
StepResult HotGripCommand::pick_grips(Session& session, Vec2 p) {
  const DocumentSlot* doc = session.current_document();
  double view_height = doc ? current_view(*doc).height : 10.0;
  // Turns a reach in pixels into drawing units. With a grip size of 5, a view 100 units high and a
  // canvas of 800 pixels, the reach is 8 * 100 / 800 = 1 unit. The lower limit of 1.0 keeps a
  // canvas without height from dividing by zero.
  double t = (session.settings.gripsize + 3.0) * view_height / std::max(session.canvas_height, 1.0);
  // A floor that grows with the distance from the origin. Far out, neighbouring doubles lie
  // further apart and a deep zoom could make the pixel reach smaller than the rounding error; at a
  // distance of 1e9 the reach is at least about 1 unit.
  double e = (std::hypot(p.x, p.y) + 1.0) * 1e-9;
  double tol = std::isnan(e) ? t : std::max(t, e);
  std::vector<doc::Handle> selection = selection_handles(session);
  std::vector<GripRef> found;
  const doc::Drawing& d = *doc->drawing;
  for (std::size_t k = 0; k < selection.size() && k < kMaxPickObjects; ++k) {
    doc::Handle h = selection[k];
    if (entity_is_locked(session, h)) continue;
    const doc::SharedEntity* ent = stored_entity_in_spaces(d, h);
    if (!ent || !*ent) continue;
    std::vector<Vec2> grips = doc::entity_grip_points((*ent)->kind);
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t i = 0; i < grips.size(); ++i) {
      // The reach is a square around the point, like the grip's box, and the distance only ranks
      // the grips inside it. Written as a negated test, it also skips a grip whose coordinates are
      // NaN.
      if (!(std::abs(grips[i].x - p.x) <= tol && std::abs(grips[i].y - p.y) <= tol)) continue;
      double dist = geom::length(grips[i] - p);
      if (!best || dist < best_distance) {
        best = i;
        best_distance = dist;
      }
    }
    // On equal distances the earlier grip of the object wins, because only a strictly smaller
    // distance replaces the best one.
    if (best) found.emplace_back(h, *best);
  }
  if (found.empty()) return fail("No grip of a selected object there.");
  for (const auto& [h, i] : found)
    if (auto r = add_hot_grip(session, h, i); !r) return std::unexpected(r.error());
  return Step::Continue;
}

StepResult HotGripCommand::main_input(Session& session, const CommandInput& in) {
  // A point finishes the edit, or places one copy in copy mode. In Stretch the transform is empty
  // and the commit uses the point itself; in the other modes it uses the transform and ignores the
  // point.
  if (is_point(in)) {
    Vec2 p = point_of(in);
    return commit_hot_grip_edit(state_, session, p, hot_grip_transform(state_, p));
  }
  if (const std::string* k = keyword_of(in)) return main_keyword(session, *k);
  if (const std::string* t = text_of(in)) return main_text(session, *t);
  if (is_enter(in)) {
    // What counts is whether a copy has been placed, not whether Copy was chosen. With copy mode
    // on and nothing placed, or with every copy undone, Enter still goes on to the next mode.
    if (!state_.copies.empty()) return Step::Done;
    // Wraps around after the fifth mode: index 4 becomes (4 + 1) % 5 = 0. The base point, the
    // objects and copy mode carry over into the next mode.
    state_.mode = static_cast<GripMode>((static_cast<int>(state_.mode) + 1) % 5);
    session_echo(session, mode_text(state_.mode).label);
    return Step::Continue;
  }
  return Step::Continue;
}

// Compares the whole keyword exactly as the prompt spells it. A keyword that the present mode or
// grip doesn't offer changes nothing, and the command goes on asking.
StepResult HotGripCommand::main_keyword(Session& session, const std::string& k) {
  if (k == "Copy") {
    state_.copy = true;
    return Step::Continue;
  }
  if (k == "Undo") {
    if (Outcome undone = hot_grip_undo(session, state_.copies); !undone) return std::unexpected(undone.error());
    return Step::Continue;
  }
  if (k == "eXit") return Step::Done;
  if (k == "Reference" && rotate_or_scale(state_.mode)) {
    state_.step = GripStep::ReferenceValue;
    return Step::Continue;
  }
  if (k == "Base point") {
    state_.step = GripStep::BasePoint;
    return Step::Continue;
  }
  // The options are looked up again instead of trusting the keyword alone, so one that no longer
  // fits the object or the mode falls through without effect.
  for (GripAction a : vertex_options(session)) {
    const OptionText& o = option_text(a);
    if (o.keyword != k) continue;
    // These two need neither a point nor a value, so they are applied here and end the command.
    // The others wait for input in the VertexOption step.
    if (a == GripAction::RemoveVertex || a == GripAction::ToLine) {
      state_.grip_option = a;
      return apply_grip_option(state_.grips, session, state_.grip_option, std::nullopt, std::nullopt);
    }
    state_.grip_option = a;
    state_.step = GripStep::VertexOption;
    session_echo(session, o.label);
    return Step::Continue;
  }
  return Step::Continue;
}

StepResult HotGripCommand::main_text(Session& session, std::string_view text) {
  if (state_.mode == GripMode::Rotate) {
    // The typed angle is an amount to turn by, not a direction, so only the unit and the sense of
    // rotation apply and the base angle doesn't. With clockwise angles a typed 90 degrees becomes
    // a turn of -90. Absolute angles go through parse_grip_value instead.
    AngleSettings settings = current_angle_settings(session);
    auto a = parse_angle(text, settings.aunits);
    if (!a || !std::isfinite(a->radians)) return fail("Requires an angle or point.");
    double angle = settings.clockwise ? -a->radians : a->radians;
    return commit_hot_grip_edit(state_, session, state_.base, geom::rotation_about_point(state_.base, angle));
  }
  if (state_.mode == GripMode::Scale) {
    auto s = parse_distance(text);
    if (!s) return fail("Requires a positive number.");
    auto factor = positive_number(*s);
    if (!factor) return std::unexpected(factor.error());
    return commit_hot_grip_edit(state_, session, state_.base, scale_about(state_.base, *factor));
  }
  return fail("Requires a point or an option keyword.");
}

// Handles the three Reference steps. The reference comes from typed text, from Enter or from two
// points; the new value then comes from text or the cursor, and the commit uses the difference of
// angles or the ratio of lengths. Input of another kind leaves the step as it is.
StepResult HotGripCommand::reference_input(Session& session, const CommandInput& in) {
  const bool angle = state_.mode == GripMode::Rotate;
  const std::string* text = text_of(in);
  if (state_.step == GripStep::ReferenceValue) {
    if (is_point(in)) {
      // The first point is kept outside the shared state, as it is needed only until the second
      // one arrives and for the prompt's base point and the rubber band in between.
      reference_point_ = point_of(in);
      state_.step = GripStep::ReferenceSecondPoint;
    } else if (text) {
      auto v = parse_grip_value(angle, current_angle_settings(session), *text);
      if (!v) return std::unexpected(v.error());
      state_.reference = *v;
      state_.step = GripStep::NewValue;
    } else if (is_enter(in)) {
      state_.reference = angle ? 0.0 : 1.0;
      state_.step = GripStep::NewValue;
    }
    return Step::Continue;
  }
  if (state_.step == GripStep::ReferenceSecondPoint) {
    if (is_point(in)) {
      Vec2 d = point_of(in) - reference_point_;
      // Coincident points have no direction, and as a length they would later be a divisor close
      // to zero. The negated comparison refuses NaN as well.
      if (!(geom::length(d) > 1e-12)) return fail("The two points must differ.");
      state_.reference = angle ? angle_of(d) : geom::length(d);
      state_.step = GripStep::NewValue;
    } else if (is_enter(in)) {
      state_.step = GripStep::Main;
    }
    return Step::Continue;
  }
  // NewValue
  if (is_point(in)) {
    Vec2 p = point_of(in);
    return commit_hot_grip_edit(state_, session, p, hot_grip_transform(state_, p));
  }
  if (text) {
    auto v = parse_grip_value(angle, current_angle_settings(session), *text);
    if (!v) return std::unexpected(v.error());
    // Both angles are absolute, so their difference is the turn: reference 30 degrees and new
    // angle 90 turn the objects by 60.
    if (angle) return commit_hot_grip_edit(state_, session, state_.base, geom::rotation_about_point(state_.base, *v - state_.reference));
    // The factor is new length over reference length: reference 4 and new length 10 scale by 2.5.
    // The quotient is checked again because dividing two valid lengths can still overflow or come
    // out as zero.
    auto f = positive_number(*v / state_.reference);
    if (!f) return std::unexpected(f.error());
    return commit_hot_grip_edit(state_, session, state_.base, scale_about(state_.base, *f));
  }
  if (is_enter(in)) state_.step = GripStep::Main;
  return Step::Continue;
}

// A point or an accepted number ends the command through apply_grip_option, even when copy mode
// was on. Enter goes back to the mode prompt without applying the option.
StepResult HotGripCommand::vertex_input(Session& session, const CommandInput& in) {
  if (is_point(in)) return apply_grip_option(state_.grips, session, state_.grip_option, point_of(in), std::nullopt);
  if (const std::string* k = keyword_of(in)) {
    if (*k == "eXit") return Step::Done;
    return fail("Requires a point.");
  }
  if (const std::string* t = text_of(in)) {
    if (state_.grip_option != GripAction::Lengthen && state_.grip_option != GripAction::Radius) return fail("Requires a point.");
    auto v = parse_distance(*t);
    // Only finiteness is checked here. Whether a zero or negative number makes sense depends on
    // the option, and apply_grip_action decides that by giving no result.
    if (!v || !std::isfinite(*v)) return fail("Requires a number or point.");
    return apply_grip_option(state_.grips, session, state_.grip_option, std::nullopt, *v);
  }
  if (is_enter(in)) {
    state_.step = GripStep::Main;
    session_echo(session, mode_text(state_.mode).label);
    return Step::Continue;
  }
  return fail("Requires a point.");
}

// Used both for the preview and for the commit, so what is drawn under the cursor is what a click
// applies. In the NewValue step the cursor is measured against the reference: at distance 10 from
// the base with reference 4 the factor is 2.5. A cursor on the base point gives no scale at all.
std::optional<geom::Affine2> hot_grip_transform(const HotGripState& state, Vec2 cursor) {
  if (state.step == GripStep::NewValue && state.mode == GripMode::Rotate)
    return geom::rotation_about_point(state.base, angle_of(cursor - state.base) - state.reference);
  if (state.step == GripStep::NewValue && state.mode == GripMode::Scale) {
    double f = geom::length(cursor - state.base) / state.reference;
    if (!std::isfinite(f) || !(f > 1e-12)) return std::nullopt;
    return scale_about(state.base, f);
  }
  return grip_mode_transform(state.mode, state.base, cursor);
}

StepResult commit_hot_grip_edit(HotGripState& state, Session& session, Vec2 cursor,
                                std::optional<geom::Affine2> transform) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // Held from before the edit, because the edit replaces the document's drawing. It is stored only
  // after success in copy mode, so a refused edit adds nothing for Undo to take back.
  DrawingPtr before = doc->drawing;
  std::expected<std::vector<doc::Handle>, CommandError> r;
  if (state.mode == GripMode::Stretch) {
    // The offset is counted from the base point, not from the grip: with base (10, 5) and cursor
    // (13, 9) the hot grips move by (3, 4). The base isn't changed by a copy, so later copies are
    // measured from the same place.
    r = stretch_grips(session, state.grips, state.objects, cursor - state.base, state.copy);
  } else {
    if (!transform) return fail("Invalid point.");
    r = copy_entities_transformed(session, state.objects, *transform, state.copy);
  }
  if (!r) return std::unexpected(r.error());
  if (r->empty()) return fail("The objects can't be edited that way (locked, or the result would be degenerate).");
  // A copy placed from the NewValue step returns to the mode prompt. On failure the step is left
  // alone, so the same question can be answered again.
  state.step = GripStep::Main;
  if (!state.copy) return Step::Done;
  state.copies.push_back(std::move(before));
  return Step::Continue;
}

StepResult apply_grip_option(const std::vector<GripRef>& hot_grips, Session& session, GripAction option,
                             std::optional<Vec2> point, std::optional<double> value) {
  if (hot_grips.empty()) return fail("That would make a degenerate object.");
  const doc::Handle h = hot_grips.front().first;
  if (entity_is_locked(session, h)) return fail("The object is on a locked layer.");
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return fail("That would make a degenerate object.");
  const doc::SharedEntity* e = stored_entity_in_spaces(*doc->drawing, h);
  std::optional<doc::EntityKind> g;
  // The new geometry is computed as a separate value before the drawing is touched. An impossible
  // result, such as a value the option can't use, stops here with nothing edited.
  if (e && *e) g = apply_grip_action((*e)->kind, hot_grips.front().second, option, point, value);
  if (!g) return fail("That would make a degenerate object.");
  // The edit is made through a second pointer, and the document gets it only once edit_entity has
  // succeeded. No snapshot goes to the copies, so the command's own Undo doesn't cover vertex
  // options.
  DrawingPtr working = doc->drawing;
  auto r = doc::edit_entity(doc::drawing_make_mut(working), h, doc::set_entity_geometry_cloned(std::move(*g)));
  if (!r) return fail(doc::doc_error_display(r.error()));
  doc->drawing = std::move(working);
  return Step::Done;
}

// Returns geometry for display and leaves the state unchanged. The line from the base or reference
// point to the cursor is added last, and it appears even when the edit itself has no valid result
// at that cursor.
std::vector<doc::EntityKind> HotGripCommand::preview(Session& session, Vec2 c) {
  std::vector<doc::EntityKind> out;
  const doc::Drawing* d = current_drawing(session);
  if (!d || selecting_) return out;
  auto rubber_band = [&](Vec2 from) { out.push_back(doc::Line{{from.x, from.y, 0}, {c.x, c.y, 0}}); };
  switch (state_.step) {
    case GripStep::BasePoint:
    case GripStep::ReferenceValue:
      return out;
    case GripStep::ReferenceSecondPoint:
      rubber_band(reference_point_);
      return out;
    case GripStep::VertexOption: {
      // Taking the first grip is sound because this step is entered only through vertex_options,
      // which demands exactly one hot grip.
      const doc::SharedEntity* e = stored_entity_in_spaces(*d, state_.grips.front().first);
      if (e && *e)
        if (auto g = apply_grip_action((*e)->kind, state_.grips.front().second, state_.grip_option, c, std::nullopt))
          out.push_back(std::move(*g));
      rubber_band(state_.base);
      return out;
    }
    case GripStep::Main:
    case GripStep::NewValue:
      break;
  }
  if (state_.mode == GripMode::Stretch) {
    // Stretch is planned from the same grips, objects and offset that the commit would use, and
    // only the planned geometry is taken from the result.
    auto plan = plan_grip_stretch(session, state_.grips, state_.objects, c - state_.base);
    for (std::size_t i = 0; i < plan.size() && i < kMaxPreviewObjects; ++i) out.push_back(std::move(plan[i].second));
  } else if (auto t = hot_grip_transform(state_, c)) {
    for (std::size_t i = 0; i < state_.objects.size() && i < kMaxPreviewObjects; ++i) {
      const doc::SharedEntity* e = stored_entity_in_spaces(*d, state_.objects[i]);
      if (!e || !*e) continue;
      // The transform changes its argument in place, so it has to work on a copy and not on the
      // geometry stored in the drawing.
      doc::EntityKind g = (*e)->kind;
      doc::transform_entity(g, *t);
      out.push_back(std::move(g));
    }
  }
  rubber_band(state_.base);
  return out;
}

}  // namespace quodra::engine
