// The select-then-act modify commands and MOVE/COPY's displacement mode.
#include "engine/cmd/modify/select_then_command.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/modify/explode_command.h"
#include "engine/cmd/modify/modify_internal.h"
#include "engine/grips/transform_entities.h"
#include "engine/modify/modify_helpers.h"
#include "engine/selection/object_selection.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using modify_detail::kPreviewLimit;

// Runs the typed modify commands as one state machine: objects are selected first, then a base
// point and a second point, angle or factor are taken, and the edit is made. The session asks for
// a prompt, passes each input in, and can ask for a preview or drag transform at the cursor, all
// of which read the same few fields to know the stage. Reference lengths and angles and the mirror
// question are side stages with their own input handlers. MOVE and COPY use a subclass that adds a
// typed displacement, and the factories at the end pick the class.
double angle_to(geom::Vec2 from, geom::Vec2 to) { return geom::normalize_angle(std::atan2(to.y - from.y, to.x - from.x)); }

CommandError points_differ_error() { return CommandError::message("The two points must differ."); }

// Gives 0 when no drawing is open as well as when the variable is not set, so callers need no
// check of their own.
std::int64_t header_int(const Session& session, std::string_view name) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc::header_int_or(doc->drawing->header, name, 0) : 0;
}

doc::EntityKind band_line(geom::Vec2 a, geom::Vec2 b) {
  return doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}};
}

// The translation part keeps the base fixed. With base x = 2 and s = 3 it is 2 - 6 = -4, and 3 * 2
// - 4 is 2 again.
geom::Affine2 uniform_scale(geom::Vec2 base, double s) {
  return geom::Affine2{s, 0, 0, s, base.x - s * base.x, base.y - s * base.y};
}

// The Z that came with the point being delivered: typed coordinates carry one, picks do
// not. `typed` tells whether the Z was given with the point itself.
struct PointZ {
  std::optional<double> z;
  bool typed = false;
};
// Without a point context the Z is empty and not typed; the callers then count it as 0.
PointZ delivered_z(const Session& session) {
  if (!session.point_context) return {};
  return {session.point_context->z, session.point_context->z_typed};
}

// The stage is not stored as one value but follows from `selection_.done`, `erase_question_`,
// `reference_mode_` and the size of `points_`. `prompt` and `input` test these in the same order,
// so a new stage has to go into both at the same place, or the question shown and the answer
// expected drift apart.
class SelectThenCommand : public InteractiveCommand {
 public:
  explicit SelectThenCommand(SelectThenKind kind) : kind_(kind) {}

  std::string_view name() const override {
    switch (kind_) {
      case SelectThenKind::Erase: return "ERASE";
      case SelectThenKind::Move: return "MOVE";
      case SelectThenKind::Copy: return "COPY";
      case SelectThenKind::Rotate: return "ROTATE";
      case SelectThenKind::Scale: return "SCALE";
      case SelectThenKind::Mirror: return "MIRROR";
      case SelectThenKind::Explode: return "EXPLODE";
    }
    return "";
  }

  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    // Objects that are already selected skip the selection prompt. ERASE and EXPLODE then do their
    // whole work inside `start`.
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      return finish_selection(session);
    }
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    if (!selection_.done) return object_selection_prompt(selection_);
    if (erase_question_) {
      Prompt p = prompt_with_keywords(new_prompt("Erase source objects?", false, false, true, false, true), {"Yes", "No"});
      return prompt_with_default(std::move(p), "No");
    }
    const std::optional<geom::Vec2> base = base_point();
    if (kind_ == SelectThenKind::Scale && reference_mode_) {
      if (reference_length_) return banded(new_prompt("Specify new length", true, true, true, false, true), base);
      if (first_pick_) return banded(new_prompt("Specify second point", true, false, false, false, true), first_pick_);
      // The default shown here has to match `scale_reference_input`, where Enter sets the
      // reference length to 1.
      return prompt_with_default(new_prompt("Specify reference length", true, true, true, false, true), "1");
    }
    if (kind_ == SelectThenKind::Rotate && reference_mode_) {
      if (reference_angle_ && !new_angle_by_points_) {
        Prompt p = prompt_with_keywords(new_prompt("Specify the new angle", true, true, true, false, true), {"Points"});
        return banded(prompt_with_default(std::move(p), "0"), base);
      }
      // Reached after the Points keyword: `first_pick_` is empty again by then, because the
      // handler clears it once the reference angle is known.
      if (reference_angle_ && !first_pick_) return new_prompt("Specify first point", true, false, false, false, true);
      if (!first_pick_)
        return prompt_with_default(new_prompt("Specify the reference angle", true, true, true, false, true), "0");
      return banded(new_prompt("Specify second point", true, false, false, false, true), first_pick_);
    }
    if (!base) {
      if (kind_ == SelectThenKind::Mirror)
        return new_prompt("Specify first point of mirror line", true, false, false, false, true);
      Prompt p = new_prompt("Specify base point", true, false, false, false, true);
      if (kind_ == SelectThenKind::Move || kind_ == SelectThenKind::Copy) p = prompt_with_keywords(std::move(p), {"Displacement"});
      return p;
    }
    switch (kind_) {
      case SelectThenKind::Move:
        return banded(new_prompt("Specify second point or <use first point as displacement>", true, false, false, false,
                                 true),
                      base);
      case SelectThenKind::Copy:
        return banded(prompt_with_keywords(new_prompt("Specify second point", true, false, false, false, true),
                                           {"Array", "Exit", "Undo"}),
                      base);
      case SelectThenKind::Rotate: {
        const AngleSettings angles = current_angle_settings(session);
        // The stored angle is counter-clockwise, so it changes sign for display when angles run
        // clockwise: a stored 30 degrees shows as -30. `plain_input` negates typed text the same
        // way, so typing the shown value gives the same turn.
        const double shown = angles.clockwise ? -session.last_rotation_angle : session.last_rotation_angle;
        Prompt p = prompt_with_keywords(new_prompt("Specify rotation angle", true, true, true, false, true),
                                        {"Copy", "Reference"});
        p = prompt_with_default(std::move(p), format_angle(shown, header_int(session, "AUNITS"),
                                                           header_int(session, "AUPREC")));
        return banded(std::move(p), base);
      }
      case SelectThenKind::Scale: {
        Prompt p = prompt_with_keywords(new_prompt("Specify scale factor", true, true, true, false, true),
                                        {"Copy", "Reference"});
        // Only the display is rounded. After a factor of 1/3 the prompt shows 0.3333, but Enter
        // uses the full stored value.
        p = prompt_with_default(std::move(p), fmt::format("{:.4f}", session.last_scale_factor));
        return banded(std::move(p), base);
      }
      case SelectThenKind::Mirror:
        return banded(new_prompt("Specify second point of mirror line", true, false, false, false, true), base);
      case SelectThenKind::Erase:
      case SelectThenKind::Explode: break;
    }
    return new_prompt("", true, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (!selection_.done) {
      SelectionStep step = select_objects_step(selection_, session, in);
      // The handles are taken over once here; later steps work on this list and not on the
      // session's current selection.
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
        handles_ = done->handles;
        return finish_selection(session);
      }
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      return Step::Continue;
    }
    // The side stages come before `plain_input`, which would otherwise read a reference length as
    // the factor itself or a reference angle as the turn.
    if (erase_question_) return answer_erase_question(in, session);
    if (kind_ == SelectThenKind::Scale && reference_mode_) return scale_reference_input(session, in);
    if (kind_ == SelectThenKind::Rotate && reference_mode_) return rotate_reference_input(session, in);
    return plain_input(session, in);
  }

  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 c) override {
    std::vector<doc::EntityKind> out;
    const std::optional<geom::Vec2> b = base_point();
    // Handled apart because `cursor_transform` knows nothing of the reference angle. With a
    // reference of 30 degrees and the cursor at 90, the objects are shown turned by 60. While a
    // pair of points is being picked, only the band from the first pick is drawn.
    if (kind_ == SelectThenKind::Rotate && reference_mode_) {
      if (!b || !session.has_document()) return out;
      if (reference_angle_ && !new_angle_by_points_) {
        out = transformed(session, geom::rotation_about_point(*b, angle_to(*b, c) - *reference_angle_));
        out.push_back(band_line(*b, c));
      } else if (first_pick_) {
        out.push_back(band_line(*first_pick_, c));
      }
      return out;
    }
    if (!selection_.done || !b) return out;
    if (kind_ == SelectThenKind::Scale && reference_mode_ && !reference_length_) {
      if (first_pick_) out.push_back(band_line(c, *first_pick_));
      return out;
    }
    std::optional<geom::Affine2> t = cursor_transform(c);
    // No transform means no band line either, for instance while the mirror question is open.
    if (!t || !session.has_document()) return out;
    out = transformed(session, *t);
    out.push_back(band_line(*b, c));
    return out;
  }

  std::optional<DragTransform> drag_transform(Session& session) override {
    const std::optional<geom::Vec2> b = base_point();
    // Rotation by reference is left out because `cursor_transform` would give the full cursor
    // angle without subtracting the reference; `preview` draws that case itself.
    if (!selection_.done || !b || (kind_ == SelectThenKind::Rotate && reference_mode_)) return std::nullopt;
    const geom::Vec2 c = session.cursor_point;
    std::optional<geom::Affine2> t = cursor_transform(c);
    if (!t) return std::nullopt;
    // The whole selection goes along here, while `preview` stops at `kPreviewLimit` objects.
    return DragTransform{*t, {band_line(*b, c)}, handles_, nullptr, 0};
  }

 protected:
  std::optional<geom::Vec2> base_point() const {
    return points_.empty() ? std::nullopt : std::optional<geom::Vec2>(points_.front());
  }

  static Prompt banded(Prompt p, std::optional<geom::Vec2> from) {
    p.base_point = from;
    return p;
  }

  // After the selection: ERASE and EXPLODE act at once; the others wait for their points.
  StepResult finish_selection(Session& session) {
    if (kind_ == SelectThenKind::Erase) {
      if (auto r = erase_entities(session, handles_); !r) return std::unexpected(r.error());
      echo_locked_objects(session, edit_locked_count(session, handles_));
      return Step::Done;
    }
    if (kind_ == SelectThenKind::Explode) {
      if (auto r = explode_entities(session, handles_); !r) return std::unexpected(r.error());
      return Step::Done;
    }
    return Step::Continue;
  }

  // The edits of MOVE, ROTATE, SCALE and MIRROR end alike: the selection is emptied. An
  // edit in place leaves the objects on locked layers as they were, and says how many.
  StepResult common_ending(Session& session, const std::expected<std::vector<doc::Handle>, CommandError>& r,
                           bool in_place) {
    // A failed edit returns before the selection is emptied, so the objects stay selected.
    if (!r) return std::unexpected(r.error());
    if (in_place) echo_locked_objects(session, edit_locked_count(session, handles_));
    set_selection(session, {});
    return Step::Done;
  }

  // Continues instead of ending, so COPY can place one copy after another. `handles_` and the base
  // stay as they are, so each copy is measured from the originals: with base (0, 0), the points
  // (5, 0) and (10, 0) give copies 5 and 10 away.
  StepResult move_by(Session& session, geom::Vec3 d, bool copy) {
    auto r = displace_entities(session, handles_, d, copy);
    if (!r) return std::unexpected(r.error());
    return Step::Continue;
  }

  // Takes radians, counter-clockwise, and needs the base point to be set. It does not store the
  // angle as the next default; callers that want that do it first.
  StepResult rotate_by(Session& session, double angle) {
    return common_ending(session,
                         copy_entities_transformed(session, handles_, geom::rotation_about_point(points_.front(), angle), copy_),
                         !copy_);
  }

  StepResult scale_by(Session& session, double factor) {
    // Written as a negated comparison so that NaN is caught too. Such a factor ends the command
    // without an edit and without an error, so callers that want to refuse it and ask again must
    // test it beforehand.
    if (!(factor > 1e-12) || factor == INFINITY) {
      set_selection(session, {});
      return Step::Done;
    }
    // Stored only after the check, so the default offered next time is a usable factor.
    session.last_scale_factor = factor;
    const geom::Vec2 b = points_.front();
    // The base gets its height from `point_at_elevation`, as the scaling works in three dimensions
    // while the picked base has only x and y.
    return common_ending(session, scale_entities_3d(session, handles_, point_at_elevation(session, b.x, b.y), factor, copy_),
                         !copy_);
  }

  StepResult answer_erase_question(const CommandInput& in, Session& session) {
    // The answer is No unless it is clearly Yes, so Enter or any other input keeps the source
    // objects.
    bool erase = false;
    if (auto* k = std::get_if<CommandInput::Keyword>(&in.v)) erase = k->text == "Yes";
    if (auto* t = std::get_if<CommandInput::Text>(&in.v))
      erase = !t->text.empty() && (t->text[0] == 'y' || t->text[0] == 'Y');
    const geom::Affine2 t = geom::mirror_transform(points_.at(0), points_.at(1));
    // The flag is inverted on its way in: Yes mirrors the objects in place, No makes mirrored
    // copies. Only the in-place form reports objects on locked layers.
    return common_ending(session, copy_entities_transformed(session, handles_, t, !erase), erase);
  }

  // Works in two rounds: first the reference length, typed or as the distance between two picks,
  // then the new length. The factor is new over reference, so 4 and then 10 scales by 2.5.
  StepResult scale_reference_input(Session& session, const CommandInput& in) {
    if (points_.empty()) return Step::Done;
    const geom::Vec2 b = points_.front();
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    auto positive = [](const std::string& s) -> std::optional<double> {
      std::optional<double> v = parse_distance(s);
      if (!v || !std::isfinite(*v) || *v <= 1e-12) return std::nullopt;
      return v;
    };
    if (!reference_length_) {
      if (first_pick_) {
        if (point) {
          const double d = geom::length(geom::Vec2{point->x, point->y} - *first_pick_);
          if (!(d > 1e-12) || !std::isfinite(d)) return std::unexpected(requires_positive_number_error());
          reference_length_ = d;
          return Step::Continue;
        }
        // Enter while the second reference point is awaited ends the command; other input that is
        // not a point is ignored.
        return enter ? StepResult(Step::Done) : StepResult(Step::Continue);
      }
      if (point) first_pick_ = geom::Vec2{point->x, point->y};
      if (text) {
        std::optional<double> v = positive(text->text);
        if (!v) return std::unexpected(requires_positive_number_error());
        reference_length_ = *v;
      }
      if (enter) reference_length_ = 1.0;
      return Step::Continue;
    }
    std::optional<double> factor;
    // A point gives the new length as its distance from the base, not from the earlier reference
    // pick.
    if (point) factor = geom::length(b - geom::Vec2{point->x, point->y}) / *reference_length_;
    if (text) {
      std::optional<double> v = positive(text->text);
      if (!v) return std::unexpected(requires_positive_number_error());
      factor = *v / *reference_length_;
    }
    if (enter) return Step::Done;
    if (!factor) return Step::Continue;
    // Two lengths that each pass can still give a bad quotient: 1e-10 over 1000 is 1e-13. A point
    // on the base gives 0. Both are refused here, since `scale_by` would end the command.
    if (!(*factor > 1e-12) || !std::isfinite(*factor)) return std::unexpected(requires_positive_number_error());
    return scale_by(session, *factor);
  }

  // Takes the reference angle first and the new angle second, and turns by the difference: 30
  // degrees and then 90 turns the objects by 60. Each angle can be typed or given by two points,
  // and the new one also by a single point seen from the base.
  StepResult rotate_reference_input(Session& session, const CommandInput& in) {
    if (points_.empty()) return Step::Done;
    const geom::Vec2 b = points_.front();
    const AngleSettings angles = current_angle_settings(session);
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    std::optional<geom::Vec2> p = point ? std::optional<geom::Vec2>(geom::Vec2{point->x, point->y}) : std::nullopt;
    if (!reference_angle_) {
      if (first_pick_) {
        if (!p) return Step::Continue;
        if (geom::length(*p - *first_pick_) <= 1e-12) return std::unexpected(points_differ_error());
        reference_angle_ = angle_to(*first_pick_, *p);
        // The same field holds the first point of the new angle later on. Left set, it would make
        // the next pick after Points count as the second one.
        first_pick_.reset();
        return Step::Continue;
      }
      if (p) first_pick_ = p;
      if (text) {
        std::optional<double> a = parse_angle_text(angles, text->text);
        if (!a || !std::isfinite(*a)) return std::unexpected(requires_angle_or_point_error());
        reference_angle_ = *a;
      }
      if (enter) reference_angle_ = 0.0;
      return Step::Continue;
    }
    const double reference = *reference_angle_;
    if (new_angle_by_points_) {
      if (!p) return Step::Continue;
      if (!first_pick_) {
        first_pick_ = p;
        return Step::Continue;
      }
      if (geom::length(*p - *first_pick_) <= 1e-12) return std::unexpected(points_differ_error());
      // The direction between the two picks counts here, wherever they lie; the base is only the
      // centre of the turn.
      return rotate_by(session, angle_to(*first_pick_, *p) - reference);
    }
    if (auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && k->text == "Points") {
      new_angle_by_points_ = true;
      return Step::Continue;
    }
    std::optional<double> target;
    if (p) target = angle_to(b, *p);
    if (text) {
      std::optional<double> a = parse_angle_text(angles, text->text);
      if (!a || !std::isfinite(*a)) return std::unexpected(requires_angle_or_point_error());
      target = *a;
    }
    // Enter means a new angle of 0, not "no change": after a reference of 30 degrees the objects
    // turn by -30.
    if (enter) target = 0.0;
    if (!target) return Step::Continue;
    // `last_rotation_angle` is left alone on this path, so the default of the next ROTATE is still
    // the last angle given directly.
    return rotate_by(session, *target - reference);
  }

  StepResult plain_input(Session& session, const CommandInput& in) {
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const bool one_point = points_.size() == 1;
    if (point && points_.empty()) {
      const PointZ z = delivered_z(session);
      points_ = {geom::Vec2{point->x, point->y}};
      // Two heights are kept. `base_z_` is subtracted from the second point's Z, while
      // `typed_base_z_` counts only when Enter turns the base itself into the displacement, so
      // that the Z of a pick does not lift the objects.
      base_z_ = z.z.value_or(0.0);
      typed_base_z_ = z.typed ? z.z.value_or(0.0) : 0.0;
      return Step::Continue;
    }
    if (point && one_point) {
      const geom::Vec2 p{point->x, point->y};
      const geom::Vec2 b = points_.front();
      switch (kind_) {
        case SelectThenKind::Move:
        case SelectThenKind::Copy: {
          // From base (1, 1, 0) to (4, 5, 2) the displacement is (3, 4, 2).
          const geom::Vec3 d{p.x - b.x, p.y - b.y, delivered_z(session).z.value_or(0.0) - base_z_};
          if (kind_ == SelectThenKind::Copy) return move_by(session, d, true);
          return common_ending(session, displace_entities(session, handles_, d, false), true);
        }
        case SelectThenKind::Rotate: {
          const double a = angle_to(b, p);
          session.last_rotation_angle = a;
          return rotate_by(session, a);
        }
        // The distance from the base is the factor itself, so a point 2 units away doubles the
        // size. A point on the base ends the command with nothing scaled.
        case SelectThenKind::Scale: return scale_by(session, geom::length(b - p));
        case SelectThenKind::Mirror:
          if (geom::length(p - b) <= 1e-9) return std::unexpected(CommandError::message("Mirror line points must differ."));
          // With two points stored, the mirror line is fixed and the next input answers the
          // question about the source objects.
          points_.push_back(p);
          erase_question_ = true;
          return Step::Continue;
        case SelectThenKind::Erase:
        case SelectThenKind::Explode: break;
      }
      return Step::Continue;
    }
    if (keyword && keyword->text == "Copy") {
      // The flag only changes what the next angle or factor does: the same prompt returns, and the
      // edit then goes to copies. Nothing in this command clears it again.
      copy_ = true;
      session_echo(session, "Rotating/scaling a copy of the selected objects.");
      return Step::Continue;
    }
    if (keyword && keyword->text == "Reference" && one_point &&
        (kind_ == SelectThenKind::Rotate || kind_ == SelectThenKind::Scale)) {
      reference_mode_ = true;
      return Step::Continue;
    }
    if (keyword && keyword->text == "Exit" && kind_ == SelectThenKind::Copy) {
      set_selection(session, {});
      return Step::Done;
    }
    if (text && one_point && kind_ == SelectThenKind::Rotate) {
      std::optional<AngleReading> a = parse_angle(text->text, header_int(session, "AUNITS"));
      if (!a || !std::isfinite(a->radians)) return std::unexpected(requires_angle_or_point_error());
      // Text is negated for clockwise angles before it is stored, so `last_rotation_angle` stays
      // counter-clockwise whatever the setting.
      const double angle = current_angle_settings(session).clockwise ? -a->radians : a->radians;
      session.last_rotation_angle = angle;
      return rotate_by(session, angle);
    }
    if (text && one_point && kind_ == SelectThenKind::Scale) {
      std::optional<double> f = parse_distance(text->text);
      if (!f || !std::isfinite(*f) || *f <= 0) return std::unexpected(requires_positive_number_error());
      return scale_by(session, *f);
    }
    if (enter) {
      if (kind_ == SelectThenKind::Copy) {
        set_selection(session, {});
        return Step::Done;
      }
      // With only the base given, Enter takes the default: MOVE uses the base as the displacement,
      // so a typed 3,4 moves by (3, 4), and ROTATE and SCALE repeat the last angle or factor.
      // MIRROR has no default and ends.
      if (one_point) {
        const geom::Vec2 b = points_.front();
        switch (kind_) {
          case SelectThenKind::Move:
            return common_ending(session, displace_entities(session, handles_, geom::Vec3{b.x, b.y, typed_base_z_}, false),
                                 true);
          case SelectThenKind::Rotate: return rotate_by(session, session.last_rotation_angle);
          case SelectThenKind::Scale: return scale_by(session, session.last_scale_factor);
          default: break;
        }
      }
      return Step::Done;
    }
    return Step::Continue;
  }

  // The transform the cursor gives, for the preview and the drag.
  std::optional<geom::Affine2> cursor_transform(geom::Vec2 c) const {
    // Needs a base point; `preview` and `drag_transform` both check for one before calling.
    const geom::Vec2 b = points_.front();
    switch (kind_) {
      case SelectThenKind::Move:
      case SelectThenKind::Copy: return geom::Affine2::translation(c.x - b.x, c.y - b.y);
      case SelectThenKind::Rotate: return geom::rotation_about_point(b, angle_to(b, c));
      case SelectThenKind::Scale: {
        // The lower limit keeps the previewed objects from collapsing to a zero factor when the
        // cursor is on the base.
        if (!reference_mode_) return uniform_scale(b, std::max(geom::length(c - b), 1e-9));
        if (!reference_length_) return std::nullopt;
        const double f = geom::length(c - b) / *reference_length_;
        if (!(f > 1e-12) || !std::isfinite(f)) return std::nullopt;
        return uniform_scale(b, f);
      }
      case SelectThenKind::Mirror:
        // Both points of the line are set by now, so the cursor no longer changes the result.
        if (erase_question_) return std::nullopt;
        return geom::mirror_transform(b, c);
      case SelectThenKind::Erase:
      case SelectThenKind::Explode: break;
    }
    return std::nullopt;
  }

  // At most kPreviewLimit of the selected objects under the transform.
  std::vector<doc::EntityKind> transformed(const Session& session, const geom::Affine2& t) const {
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return {};
    return transformed_geometries(*doc->drawing,
                                  std::span(handles_).first(std::min(handles_.size(), kPreviewLimit)), t);
  }

  std::optional<double> reference_angle_;
  // Shared by the reference length, the reference angle and the new angle by points, one pair at a
  // time.
  std::optional<geom::Vec2> first_pick_;
  std::optional<double> reference_length_;
  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  // The base is at the front; a second entry is added only by MIRROR, for the other end of its
  // line.
  std::vector<geom::Vec2> points_;
  double base_z_ = 0;
  double typed_base_z_ = 0;
  bool reference_mode_ = false;
  bool new_angle_by_points_ = false;
  bool copy_ = false;
  bool erase_question_ = false;
  SelectThenKind kind_;
};

// MOVE and COPY: the select-then-act steps, and a displacement typed instead of a base
// point.
class MoveCopyCommand final : public SelectThenCommand {
 public:
  using SelectThenCommand::SelectThenCommand;

  Prompt prompt(Session& session) override {
    if (displacement_mode_)
      return prompt_with_default(new_prompt("Specify displacement", true, false, false, false, true), "0,0");
    // Same question as in the base class, but with Displacement as the default, since `input`
    // below treats Enter that way.
    if (selection_.done && points_.empty())
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Specify base point", true, false, false, false, true), {"Displacement"}),
          "Displacement");
    return SelectThenCommand::prompt(session);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (displacement_mode_) {
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
        const PointZ z = delivered_z(session);
        // Only a typed Z counts, so a pick moves the objects in the plane.
        const geom::Vec3 d{p->x, p->y, z.typed ? z.z.value_or(0.0) : 0.0};
        // A zero displacement makes no edit at all, so COPY does not leave copies on top of their
        // sources.
        if (d.x != 0 || d.y != 0 || d.z != 0) {
          if (auto r = displace_entities(session, handles_, d, kind_ == SelectThenKind::Copy); !r)
            return std::unexpected(r.error());
          if (kind_ == SelectThenKind::Move) echo_locked_objects(session, edit_locked_count(session, handles_));
        }
        set_selection(session, {});
        return Step::Done;
      }
      if (std::holds_alternative<CommandInput::Enter>(in.v)) {
        set_selection(session, {});
        return Step::Done;
      }
      return Step::Continue;
    }
    if (selection_.done && points_.empty()) {
      const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
      // Enter has to be caught before the base class sees it, as `plain_input` would end the
      // command there.
      if ((k && k->text == "Displacement") || std::holds_alternative<CommandInput::Enter>(in.v)) {
        displacement_mode_ = true;
        return Step::Continue;
      }
    }
    return SelectThenCommand::input(session, in);
  }

  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 c) override {
    // No base point exists in this mode, so there is nothing to measure the cursor from.
    if (displacement_mode_) return {};
    return SelectThenCommand::preview(session, c);
  }

  std::optional<DragTransform> drag_transform(Session& session) override {
    if (displacement_mode_) return std::nullopt;
    return SelectThenCommand::drag_transform(session);
  }

 private:
  bool displacement_mode_ = false;
};

// Turns a kind into a function with the signature the catalog expects; the session is not used and
// no error arises here.
template <SelectThenKind K>
std::expected<CommandPtr, CommandError> factory(Session&) {
  return new_select_then_command(K);
}

}  // namespace

CommandPtr new_select_then_command(SelectThenKind kind) {
  // Only these two kinds know the displacement mode; the rest use the base class directly.
  if (kind == SelectThenKind::Move || kind == SelectThenKind::Copy) return std::make_unique<MoveCopyCommand>(kind);
  return std::make_unique<SelectThenCommand>(kind);
}

std::expected<CommandPtr, CommandError> erase_command_factory(Session& s) { return factory<SelectThenKind::Erase>(s); }
std::expected<CommandPtr, CommandError> move_command_factory(Session& s) { return factory<SelectThenKind::Move>(s); }
std::expected<CommandPtr, CommandError> copy_command_factory(Session& s) { return factory<SelectThenKind::Copy>(s); }
std::expected<CommandPtr, CommandError> rotate_command_factory(Session& s) { return factory<SelectThenKind::Rotate>(s); }
std::expected<CommandPtr, CommandError> scale_command_factory(Session& s) { return factory<SelectThenKind::Scale>(s); }
std::expected<CommandPtr, CommandError> mirror_command_factory(Session& s) { return factory<SelectThenKind::Mirror>(s); }
std::expected<CommandPtr, CommandError> explode_command_factory(Session& s) { return factory<SelectThenKind::Explode>(s); }

}  // namespace quodra::engine
