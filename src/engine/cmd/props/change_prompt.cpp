// CHANGE at the command line: objects chosen, then a change point (or Properties, the
// CHPROP dialogue with Elev), then one question after another about each circle, text,
// attribute definition and block reference.
#include "engine/cmd/props/change_prompt.h"

#include <cmath>
#include <deque>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/props/change_call.h"
#include "engine/cmd/props/chprop_prompt.h"
#include "engine/cmd/props/property_set.h"
#include "engine/cmd/props/props_internal.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/state/settings.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using props_detail::kTurn;

// One entry stands for one prompt, except Ignored, which is never asked: next_question turns it
// into a message and drops it.
enum class Question : std::uint8_t {
  Ignored, Radius, TextPoint, Style, Height, Rotation, Text, Tag, PromptText, Default, BlockPoint, BlockRotation,
};

// Holds a handle rather than a pointer, since the answers to earlier questions edit the drawing
// and could leave a stored pointer stale.
struct Asked {
  doc::Handle handle;
  Question question;
};

// Brings an angle into the range from 0 up to, but not including, a full turn; values that are not
// finite become 0. fmod keeps the sign, so -0.5 needs a turn added. A tiny negative such as -1e-20
// then rounds to exactly one turn, which the last line maps back to 0.
double turn(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTurn);
  if (r < 0) r += kTurn;
  return r >= kTurn ? 0.0 : r;
}

// Lets texts and attribute definitions share the same questions, as an attribute definition wraps
// a text. Null tells callers that the object is of another kind, such as a circle or block
// reference.
const doc::Text* text_of(const doc::Entity& e) {
  if (const auto* t = e.kind.get_if<doc::Text>()) return t;
  if (const auto* a = e.kind.get_if<doc::AttDef>()) return &a->text;
  return nullptr;
}
doc::Text* text_of(doc::Entity& e) {
  if (auto* t = e.kind.get_if<doc::Text>()) return t;
  if (auto* a = e.kind.get_if<doc::AttDef>()) return &a->text;
  return nullptr;
}

// The point questions about the object measure from.
geom::Vec2 base_point(const doc::Entity& e) {
  if (const auto* c = e.kind.get_if<doc::Circle>()) return {c->center.x, c->center.y};
  if (const doc::Text* t = text_of(e)) {
    // Left-baseline, Aligned and Fit texts measure from their insertion point. Other alignments
    // use the alignment point, and fall back to the insertion point when none is stored.
    const bool at_insert = (t->halign == doc::TextHAlign::Left && t->valign == doc::TextVAlign::Baseline) ||
                           t->halign == doc::TextHAlign::Aligned || t->halign == doc::TextHAlign::Fit;
    const geom::Vec3 p = !at_insert && t->align_pt ? *t->align_pt : t->insert;
    return {p.x, p.y};
  }
  if (const auto* i = e.kind.get_if<doc::Insert>()) return {i->insert.x, i->insert.y};
  return {};
}

// The result points into the current drawing, so whatever is needed from it must be copied before
// an edit.
const doc::TextStyle* style_named(const Session& session, std::string_view name) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? doc::text_style_by_name(*slot->drawing, name) : nullptr;
}

// The order is the order of asking, and the first entry must be the question that a change point
// answers: apply_change_point erases it when the point has been used. Kinds that give an empty
// list are not changeable here, apart from lines, which are handled separately.
std::vector<Question> questions_of(const doc::EntityKind& k) {
  using Q = Question;
  if (k.is<doc::Circle>()) return {Q::Radius};
  if (k.is<doc::Text>()) return {Q::TextPoint, Q::Style, Q::Height, Q::Rotation, Q::Text};
  if (k.is<doc::AttDef>()) return {Q::TextPoint, Q::Style, Q::Height, Q::Rotation, Q::Tag, Q::PromptText, Q::Default};
  if (k.is<doc::Insert>()) return {Q::BlockPoint, Q::BlockRotation};
  return {};
}

// Moves from selecting to the change point, and from there either to the property dialogue or to a
// queue of questions. prompt shows what the current step needs and input takes the answer; in the
// question step both work on the front of queue_. Objects are found by handle each time, because
// edits go into the drawing between prompts.
class ChangeCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "CHANGE"; }

  StepResult start(Session& session) override {
    selection_ = start_unlocked_selection(session);
    // Objects that were already selected and are not locked skip the selection prompt. If the
    // locked ones were all there was, the selection is empty and the user is asked to select.
    if (selection_.done && !selection_.selected.empty()) {
      handles_ = selection_.selected;
      step_ = Step_::ChangePoint;
    }
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    switch (step_) {
      case Step_::SelectObjects: return object_selection_prompt(selection_);
      case Step_::ChangePoint: {
        Prompt p = new_prompt("Specify change point", true, false, false, false, true);
        p.keywords = {"Properties"};
        return p;
      }
      case Step_::Properties: return properties_->prompt(session);
      case Step_::Questions: break;
    }
    // Covers an empty queue, because the code below reads the front entry.
    if (queue_.empty()) return new_prompt("", false, false, true, false, true);
    const Asked& q = queue_.front();
    // The object may no longer be found, so the values shown below have fallbacks for a null
    // entity.
    const doc::Entity* e = find(session, q.handle);
    const doc::Text* t = e ? text_of(*e) : nullptr;
    const auto* ins = e ? e->kind.get_if<doc::Insert>() : nullptr;
    auto ask = [&](std::string_view text, bool point, bool number, bool typed, std::string shown, bool from_base) {
      Prompt p = new_prompt(text, point, number, typed, false, true);
      p.literal_text = typed && !point && !number;  // a text, tag or style name may hold blanks
      // The shown value is only a display. Enter reaches answer as its own kind of input and
      // leaves the object alone, so the rounded number is never written back.
      p.default_keyword = std::move(shown);
      if (from_base && e) p.base_point = base_point(*e);
      return p;
    };
    // Turns a stored angle in radians into degrees as counted by the drawing's angle settings,
    // with base angle and direction. With base angle 0 and clockwise counting, a stored quarter
    // turn gives 0 - 90, which wraps to 270.00.
    auto degrees = [&](double rotation) {
      const AngleSettings a = current_angle_settings(session);
      return fmt::format("{:.2f}", turn(a.clockwise ? a.angbase - rotation : rotation - a.angbase) * 57.29577951308232);
    };
    switch (q.question) {
      case Question::Radius: return ask("Specify new circle radius", true, true, false, "no change", true);
      case Question::TextPoint: return ask("Specify new text insertion point", true, false, false, "no change", false);
      case Question::Style: return ask("Enter new text style", false, false, true, t ? t->style : "", false);
      case Question::Height:
        return ask("Specify new height", true, true, false, fmt::format("{:.4f}", t ? t->height : 0.0), true);
      case Question::Rotation: return ask("Specify new rotation angle", true, true, false, degrees(t ? t->rotation : 0), true);
      case Question::Text: return ask("Enter new text", false, false, true, t ? t->value : "", false);
      case Question::Tag:
        return ask("Enter new tag", false, false, true, e && e->kind.is<doc::AttDef>() ? e->kind.get_if<doc::AttDef>()->tag : "", false);
      case Question::PromptText:
        return ask("Enter new prompt", false, false, true,
                   e && e->kind.is<doc::AttDef>() ? e->kind.get_if<doc::AttDef>()->prompt : "", false);
      // The default value of an attribute definition is kept in the value of its wrapped text, so
      // this reads the same field as the Text question.
      case Question::Default: return ask("Enter new default value", false, false, true, t ? t->value : "", false);
      case Question::BlockPoint: return ask("Specify new block insertion point", true, false, false, "no change", false);
      case Question::BlockRotation:
        return ask("Specify new block rotation angle", true, true, false, degrees(ins ? ins->rotation : 0), true);
      case Question::Ignored: break;
    }
    return new_prompt("", false, false, true, false, true);
  }

  StepResult input(Session& session, const CommandInput& input) override {
    switch (step_) {
      case Step_::SelectObjects: {
        SelectionStep step = unlocked_selection_step(selection_, session, input);
        if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
          handles_ = done->handles;
          step_ = Step_::ChangePoint;
        } else if (std::holds_alternative<SelectionStep::Nothing>(step.v)) {
          // Ending the selection with nothing chosen clears the session's selection and finishes
          // the command.
          set_selection(session, {});
          return Step::Done;
        }
        return Step::Continue;
      }
      case Step_::ChangePoint: {
        if (const auto* p = std::get_if<CommandInput::Point>(&input.v)) return apply_change_point(session, geom::Vec2{p->x, p->y});
        // Enter means no change point: lines are then left alone, and the other objects are asked
        // their full list of questions, including the one for the point.
        if (std::holds_alternative<CommandInput::Enter>(input.v)) return apply_change_point(session, std::nullopt);
        if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v); k && k->text == "Properties") {
          // The dialogue built from handles starts at its property prompt, so no call to its start
          // is needed here. It receives its own copy of the handles.
          properties_ = new_change_properties_dialogue(handles_);
          step_ = Step_::Properties;
          return Step::Continue;
        }
        return std::unexpected(CommandError::message("Point or option keyword required."));
      }
      // The dialogue's result is passed on unchanged, so when it is done CHANGE is done too and
      // does not return to the change point.
      case Step_::Properties: return properties_->input(session, input);
      case Step_::Questions: return answer(session, input);
    }
    return Step::Continue;
  }

 private:
  enum class Step_ : std::uint8_t { SelectObjects, ChangePoint, Properties, Questions };

  // Gives a view for reading only, or null when there is no drawing or the handle is not in it. It
  // does not make the drawing writable, so showing a prompt changes nothing.
  static const doc::Entity* find(Session& session, doc::Handle h) {
    const DocumentSlot* slot = session.current_document();
    const doc::SharedEntity* e = slot && slot->drawing ? doc::entity_by_handle(*slot->drawing, h) : nullptr;
    return e ? e->get() : nullptr;
  }

  // Changes one object of the current drawing in place.
  template <class Edit>
  static std::expected<void, CommandError> edit(Session& session, doc::Handle h, Edit&& change) {
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // After this call, pointers obtained earlier from find may refer to the previous drawing
    // object. Callers therefore take what they need beforehand and look the object up again later.
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::Entity* e = d.model.edit(h);
    for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = d.layouts[i].entities.edit(h);
    if (!e) return std::unexpected(CommandError::message("no such entity " + doc::handle_hex(h)));
    change(*e);
    return {};
  }

  // Moves line ends at once and queues questions for the rest. A line and a circle selected
  // together with a point give a moved line and the queue Ignored, Radius; the circle alone gives
  // a new radius and an empty queue.
  StepResult apply_change_point(Session& session, std::optional<geom::Vec2> point) {
    const bool ortho = drafting_grid_settings(session).orthomode;
    bool changed = false;
    std::deque<Asked> queue;
    for (doc::Handle h : handles_) {
      const doc::Entity* e = find(session, h);
      if (!e) continue;
      if (e->kind.is<doc::Line>()) {
        // A line has no questions of its own, so without a point there is nothing to do for it.
        if (!point) continue;
        if (std::expected<void, CommandError> r = change_line_point(session, h, *point, ortho); !r)
          return std::unexpected(r.error());
        changed = true;
        continue;
      }
      std::vector<Question> asks = questions_of(e->kind);
      if (asks.empty()) continue;
      // Counts the whole selection, lines and unchangeable kinds included. A circle picked
      // together with a line therefore does not take the point, and is asked for its radius
      // instead.
      if (point && handles_.size() == 1) {
        if (std::expected<void, CommandError> r = edit(session, h, [&](doc::Entity& w) { move_to_change_point(w, *point); }); !r)
          return std::unexpected(r.error());
        changed = true;
        // The point has just answered the first question of the list, so it is not asked again.
        asks.erase(asks.begin());
      } else if (point) {
        queue.push_back({h, Question::Ignored});
      }
      for (Question q : asks) queue.push_back({h, q});
    }
    // A moved line with no questions left is a success and not a refusal; it goes on to
    // next_question, which finds the queue empty and ends the command.
    if (!changed && queue.empty()) {
      return finish_refused(session, "No changeable object selected");
    }
    // The queue is built in a local variable, so an error return above leaves queue_ and the step
    // untouched.
    queue_ = std::move(queue);
    step_ = Step_::Questions;
    return next_question(session);
  }

  // Drops entries from the front until one really needs an answer, and leaves that one there for
  // prompt to show. When none is left it clears the selection and ends the command. It must run
  // after each change of the queue's front, or a question that does not apply would be shown.
  StepResult next_question(Session& session) {
    while (!queue_.empty()) {
      const Asked& q = queue_.front();
      if (q.question == Question::Ignored) {
        session_echo(session, "Change point ignored");
        queue_.pop_front();
        continue;
      }
      const doc::Entity* e = find(session, q.handle);
      const doc::Text* t = e ? text_of(*e) : nullptr;
      // The tests below concern only texts. Circles and block references have none, so their
      // question is asked as it stands.
      if (!t) return Step::Continue;
      const bool aligned = t->halign == doc::TextHAlign::Aligned;
      // Rotation is passed over for both Aligned and Fit texts, but height for Aligned only. A Fit
      // text whose style has height 0 is thus still asked for its height.
      if (q.question == Question::Rotation && (aligned || t->halign == doc::TextHAlign::Fit)) {
        queue_.pop_front();
        continue;
      }
      if (q.question == Question::Height) {
        // The style is looked up now and not when the queue was built, because the Style question
        // comes before this one. If the user has just chosen a style with a fixed height, the
        // height question is dropped.
        const doc::TextStyle* style = style_named(session, t->style);
        if (aligned || (style && style->height > 0)) {
          queue_.pop_front();
          continue;
        }
      }
      return Step::Continue;
    }
    set_selection(session, {});
    return Step::Done;
  }

  StepResult advance(Session& session) {
    queue_.pop_front();
    return next_question(session);
  }

  StepResult answer(Session& session, const CommandInput& input) {
    if (queue_.empty()) return Step::Done;
    // Enter keeps the current value and moves on without making the drawing writable.
    if (std::holds_alternative<CommandInput::Enter>(input.v)) return advance(session);
    // A copy rather than a reference, because advance pops the front entry.
    const Asked q = queue_.front();
    const doc::Entity* e = find(session, q.handle);
    // The base point is read before any edit, while the entity pointer is still good.
    const geom::Vec2 base = e ? base_point(*e) : geom::Vec2{};
    const auto* point = std::get_if<CommandInput::Point>(&input.v);
    std::optional<std::string> typed;
    if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) typed = t->text;
    // A keyword is read as plain text here, so an answer that arrives in that form is still used.
    if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) typed = k->text;
    if (!point && !typed) return Step::Continue;
    // Only a successful edit moves the queue on; after an error the same question is still at the
    // front.
    auto done = [&](std::expected<void, CommandError> r) -> StepResult {
      if (!r) return std::unexpected(r.error());
      return advance(session);
    };
    switch (q.question) {
      case Question::Radius:
      case Question::Height: {
        std::optional<double> size;
        // A picked point gives the size as its plan distance from the base point: with a circle
        // centre at (1,1) and the point (4,5) the radius is 5. Typed text is read as a distance
        // instead.
        if (point) size = std::hypot(point->x - base.x, point->y - base.y);
        else if (!(size = parse_distance(*typed)))
          return std::unexpected(CommandError::message(std::string(distance_or_point_required())));
        // Zero, negative and non-finite sizes are refused for both radius and height, and the
        // question stays at the front.
        if (!std::isfinite(*size) || *size <= 0)
          return std::unexpected(CommandError::message("Value must be positive and nonzero."));
        return done(edit(session, q.handle, [&](doc::Entity& w) {
          if (auto* c = w.kind.get_if<doc::Circle>()) c->radius = *size;
          else if (doc::Text* t = text_of(w)) t->height = *size;
        }));
      }
      case Question::TextPoint:
      case Question::BlockPoint:
        if (!point) return std::unexpected(CommandError::message("Point or option keyword required."));
        // The returned bool can be dropped, as these two questions are queued only for kinds that
        // move_to_change_point handles.
        return done(edit(session, q.handle, [&](doc::Entity& w) { move_to_change_point(w, {point->x, point->y}); }));
      case Question::Style: {
        if (point) return Step::Continue;
        const std::string name(base::trim_unicode(*typed));
        const doc::TextStyle* style = style_named(session, name);
        if (!style) {
          // Told, and the question stays; a script ends there.
          echo_refused_input(session, fmt::format("Style \"{}\" not defined - use STYLE command.", name));
          return Step::Continue;
        }
        // Copies the name before the edit, since style points into the drawing that edit may
        // replace. The text also gets the spelling of the style table and not the one typed.
        const std::string spelled = style->name;
        return done(edit(session, q.handle, [&](doc::Entity& w) {
          if (doc::Text* t = text_of(w)) t->style = spelled;
        }));
      }
      case Question::Rotation:
      case Question::BlockRotation: {
        std::optional<double> angle;
        if (point) {
          // A picked point gives the direction from the base point straight away, without the
          // drawing's base angle or counting direction. Those apply only to typed angles, in the
          // branch below.
          angle = turn(std::atan2(point->y - base.y, point->x - base.x));
        } else {
          angle = parse_angle_text(current_angle_settings(session), *typed);
          if (!angle) return std::unexpected(CommandError::message(std::string(angle_required())));
        }
        return done(edit(session, q.handle, [&](doc::Entity& w) {
          if (doc::Text* t = text_of(w)) t->rotation = turn(*angle);
          else if (auto* i = w.kind.get_if<doc::Insert>()) rotate_insert(*i, *angle);
        }));
      }
      case Question::Text:
      case Question::Tag:
      case Question::PromptText:
      case Question::Default: {
        if (point) return Step::Continue;
        // The typed string is stored as it came, without trimming, so blanks at either end stay.
        // Text and Default both reach the last branch and write the value of the text.
        return done(edit(session, q.handle, [&](doc::Entity& w) {
          auto* a = w.kind.get_if<doc::AttDef>();
          if (q.question == Question::Tag && a) a->tag = *typed;
          else if (q.question == Question::PromptText && a) a->prompt = *typed;
          else if (doc::Text* t = text_of(w)) t->value = *typed;
        }));
      }
      case Question::Ignored: break;
    }
    return Step::Continue;
  }

  ObjectSelection selection_;
  // Filled once, when the selection ends, and then unchanged until the command finishes; it holds
  // no objects found locked at selection time.
  std::vector<doc::Handle> handles_;
  Step_ step_ = Step_::SelectObjects;
  // Set only on entering the Properties step, so prompt and input may use it in that step alone.
  CommandPtr properties_;
  // The front entry is the question now being asked. It stays there until it is answered or
  // skipped.
  std::deque<Asked> queue_;
};

}  // namespace

std::expected<CommandPtr, CommandError> new_change_command(Session&) { return std::make_unique<ChangeCommand>(); }

}  // namespace quodra::engine
