// FILLET and CHAMFER at the command line: one command type, the chamfer flag set at
// creation. Settings live in the drawing's header variables.
#include "engine/cmd/fillet/fillet_command.h"

#include <cmath>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/cmd/fillet/fillet_calls.h"
#include "engine/pick/picking.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/sysvars/header_real_rules.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Runs a corner-rounding or corner-bevelling dialogue as a small state machine. prompt() and
// input() test the same state in the same order, a pending number first, then a pending option,
// then the picks, so the question shown and the answer parsed stay in step. Accepted settings go
// straight into the drawing's header and are read back from there when an object is picked. Each
// success passes through succeeded(), which keeps the earlier drawing for the command's own undo.
enum class Option : std::uint8_t { TrimMode, TrimMethod, ChamferLength, ChamferAngle, None };
// Says which number is awaited. A fillet uses First alone, for its radius; a chamfer goes from
// First to Second for its two distances.
enum class Value : std::uint8_t { None, First, Second };

// Fixed at four decimals whatever the drawing's units are, so 0.5 shows as 0.5000.
std::string four(double v) { return fmt::format("{:.4f}", v); }

CommandError invalid_keyword() { return CommandError::message("Invalid option keyword."); }

class FilletCommand final : public InteractiveCommand {
 public:
  explicit FilletCommand(bool chamfer) : chamfer_(chamfer) {}

  std::string_view name() const override { return chamfer_ ? "CHAMFER" : "FILLET"; }

  StepResult start(Session& session) override {
    session_ = &session;
    if (!header()) return std::unexpected(CommandError::no_active_document());
    // Objects selected before the command started are dropped, so they do not count as picks.
    set_selection(session, {});
    const std::string mode = trim_mode(session) ? "TRIM" : "NOTRIM";
    // A chamfer reports only the pair of settings in force: length and angle under the angle
    // method, otherwise the two distances.
    if (!chamfer_)
      session_echo_string(session, fmt::format("Current settings: Mode = {}, Radius = {}", mode, four(real("FILLETRAD"))));
    else if (angle_method())
      session_echo_string(session, fmt::format("({} mode) Current chamfer Length = {}, Angle = {}", mode,
                                               four(real("CHAMFERC")), angle_text(real("CHAMFERD"))));
    else
      session_echo_string(session, fmt::format("({} mode) Current chamfer Dist1 = {}, Dist2 = {}", mode,
                                               four(real("CHAMFERA")), four(real("CHAMFERB"))));
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    session_ = &session;
    if (value_ != Value::None) {
      const char* text = !chamfer_                ? "Specify fillet radius"
                         : value_ == Value::First ? "Specify first chamfer distance"
                                                  : "Specify second chamfer distance";
      // The second distance also offers CHAMFERA rather than the stored CHAMFERB, because that is
      // what Enter stores in value_input(). After a first distance of 2 the prompt offers 2.0000.
      return prompt_with_default(new_prompt(text, false, true, true, false, true),
                                 four(real(chamfer_ ? "CHAMFERA" : "FILLETRAD")));
    }
    // Each default shown here is the stored setting, which Enter leaves as it is in
    // option_input().
    switch (option_) {
      case Option::TrimMode:
        return with_keywords("Enter Trim mode option", {"Trim", "No trim"}, trim_mode(session) ? "Trim" : "No trim");
      case Option::TrimMethod:
        return with_keywords("Enter trim method", {"Distance", "Angle"}, angle_method() ? "Angle" : "Distance");
      case Option::ChamferLength:
        return prompt_with_default(
            new_prompt("Specify chamfer length on the first line", false, true, true, false, true),
            four(real("CHAMFERC")));
      case Option::ChamferAngle:
        return prompt_with_default(
            new_prompt("Specify chamfer angle from the first line", false, true, true, false, true),
            angle_text(real("CHAMFERD")));
      case Option::None:
        break;
    }
    Prompt p;
    // Once a first object is held, only keywords that change settings are offered. That object
    // stays held while they are answered.
    if (polyline_)
      p = new_prompt("Select 2D polyline", true, false, false, false, true);
    else if (first_)
      p = prompt_with_keywords(
          new_prompt(chamfer_ ? "Select second line or shift-select to apply corner"
                              : "Select second object or shift-select to apply corner",
                     true, false, false, false, true),
          chamfer_ ? std::vector<std::string>{"Distance", "Angle", "Method"} : std::vector<std::string>{"Radius"});
    else
      p = prompt_with_keywords(
          new_prompt(chamfer_ ? "Select first line" : "Select first object", true, false, false, false, true),
          chamfer_ ? std::vector<std::string>{"Undo", "Polyline", "Distance", "Angle", "Trim", "mEthod", "Multiple"}
                   : std::vector<std::string>{"Undo", "Polyline", "Radius", "Trim", "Multiple"});
    // Set for the selection prompts only; the number and option prompts have returned above
    // without it.
    p.accepts_pick = true;
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    session_ = &session;
    if (value_ != Value::None) return value_input(in);
    if (option_ != Option::None) return option_input(in);
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return keyword(session, k->text);
    // Enter ends the command only at the pick stage, even with a first object held. In the stages
    // above it accepts the default instead.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (const auto* pick = std::get_if<CommandInput::Pick>(&in.v))
      return picked(session, pick->pick.handle, pick->pick.point);
    if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
      // A bare point becomes a pick through a hit test. A miss changes no state, so a first object
      // already held stays held.
      std::optional<doc::Handle> hit = pick_object_at_point(session, pt->x, pt->y);
      if (!hit) {
        return std::unexpected(CommandError::message("*Invalid selection*"));
      }
      return picked(session, *hit, {pt->x, pt->y});
    }
    return Step::Continue;
  }

 private:
  // Null without a session, a current document or a drawing. Readers then fall back to 0, while
  // writers must test for it first.
  const doc::HeaderMap* header() const {
    const DocumentSlot* slot = session_ ? session_->current_document() : nullptr;
    return slot && slot->drawing ? &slot->drawing->header : nullptr;
  }
  double real(std::string_view name) const { return header() ? doc::header_real_or(*header(), name, 0) : 0.0; }
  // Only the value 1 selects length and angle; a missing variable or any other value means two
  // distances.
  bool angle_method() const { return header() && doc::header_int_or(*header(), "CHAMMODE", 0) == 1; }
  // Takes radians, as CHAMFERD is stored, and shows them in the drawing's own angle format and
  // precision.
  std::string angle_text(double radians) const {
    const doc::HeaderMap* h = header();
    return format_angle(radians, h ? doc::header_int_or(*h, "AUNITS", 0) : 0,
                        h ? doc::header_int_or(*h, "AUPREC", 0) : 0);
  }
  // Dereferences the document and its drawing unchecked, so a caller must have seen header()
  // return non-null first.
  void store(std::string_view name, doc::HeaderValue value) {
    doc::set_drawing_header_var(session_->current_document()->drawing, name, std::move(value));
  }
  static Prompt with_keywords(std::string_view text, std::vector<std::string> keywords, std::string_view fallback) {
    return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, true, false, true), keywords),
                               fallback);
  }

  // Reads the number asked for by value_. A refused entry returns before value_ moves on, so the
  // same question is put again.
  StepResult value_input(const CommandInput& in) {
    // Stays empty when Enter was pressed, which the branches below read as taking the default.
    std::optional<double> given;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      given = parse_distance(t->text);
      // The radius keeps FILLETRAD's rule; the chamfer distances are at least 0 as well.
      if (!given || !(chamfer_ ? std::isfinite(*given) && *given >= 0 : header_real_accepted("FILLETRAD", *given)))
        return std::unexpected(CommandError::message(std::string(header_real_rule("FILLETRAD").refusal)));
    } else if (!std::holds_alternative<CommandInput::Enter>(in.v)) {
      return Step::Continue;
    }
    if (!header()) return std::unexpected(CommandError::no_active_document());
    if (!chamfer_) {
      if (given) store("FILLETRAD", *given);
      value_ = Value::None;
    } else if (value_ == Value::First) {
      if (given) store("CHAMFERA", *given);
      value_ = Value::Second;
    } else {
      // Enter copies the first distance, even when CHAMFERB held something else. CHAMFERA was
      // settled one step earlier, so it is current here.
      store("CHAMFERB", given.value_or(real("CHAMFERA")));
      value_ = Value::None;
    }
    return Step::Continue;
  }

  StepResult option_input(const CommandInput& in) {
    std::string text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v))
      text = k->text;
    else if (const auto* t = std::get_if<CommandInput::Text>(&in.v))
      text = t->text;
    else if (!std::holds_alternative<CommandInput::Enter>(in.v))
      return Step::Continue;
    // Lower-casing lets the keyword "Trim", a typed "TRIM" and a plain "t" pass the same
    // first-letter test below.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const Option was = option_;
    // Cleared before the answer is checked, so a refused answer drops back to object selection and
    // the option has to be asked for again. Only an accepted chamfer length sets it anew, to go on
    // to the angle.
    option_ = Option::None;
    if (!header()) return std::unexpected(CommandError::no_active_document());
    switch (was) {
      case Option::TrimMode:
      case Option::TrimMethod: {
        if (text.empty()) return Step::Continue;
        const bool trim = was == Option::TrimMode;
        // The first letter alone decides: "n" stores 0 and "t" stores 1 for TRIMMODE, "d" stores 0
        // and "a" stores 1 for CHAMMODE.
        const char off = trim ? 'n' : 'd', on = trim ? 't' : 'a';
        if (text[0] != off && text[0] != on) return std::unexpected(invalid_keyword());
        store(trim ? "TRIMMODE" : "CHAMMODE", std::int64_t{text[0] == on ? 1 : 0});
        return Step::Continue;
      }
      case Option::ChamferLength: {
        // Enter keeps the stored length but still leads on to the angle.
        if (!text.empty()) {
          std::optional<double> v = parse_distance(text);
          if (!v || !std::isfinite(*v) || *v < 0)
            return std::unexpected(CommandError::message("Requires a non-negative distance."));
          store("CHAMFERC", *v);
        }
        option_ = Option::ChamferAngle;
        return Step::Continue;
      }
      case Option::ChamferAngle: {
        if (text.empty()) return Step::Continue;
        // The text is read in the drawing's angle units and comes back in radians. In degrees,
        // 179.9 gives about 3.1398 and passes, while 180 gives pi and is refused.
        std::optional<AngleReading> a = parse_angle(text, angle_settings(*header()).aunits);
        if (!a || !std::isfinite(a->radians) || a->radians < 0 || a->radians >= M_PI)
          return std::unexpected(CommandError::message("Requires an angle from 0 to 180 degrees."));
        store("CHAMFERD", a->radians);
        return Step::Continue;
      }
      case Option::None:
        break;
    }
    return Step::Continue;
  }

  StepResult keyword(Session& session, const std::string& k) {
    if (k == "Trim") {
      option_ = Option::TrimMode;
    } else if (k == "Undo") {
      undo(session);
    } else if (k == "Angle" && chamfer_) {
      if (!header()) return std::unexpected(CommandError::no_active_document());
      // The method switches at once, before the numbers are given. Pressing Enter at both
      // questions therefore still changes the method while keeping the stored length and angle.
      store("CHAMMODE", std::int64_t{1});
      option_ = Option::ChamferLength;
    } else if (k == "Radius" || k == "Distance") {
      // Choosing distances also leaves the angle method; a fillet has no method to switch.
      if (chamfer_) {
        if (!header()) return std::unexpected(CommandError::no_active_document());
        store("CHAMMODE", std::int64_t{0});
      }
      // Shared by the fillet radius and the first chamfer distance; value_input() tells them apart
      // by chamfer_.
      value_ = Value::First;
    } else if (k == "mEthod" || k == "Method") {
      // Both spellings are needed, since the first prompt offers "mEthod" and the second offers
      // "Method".
      option_ = Option::TrimMethod;
    } else if (k == "Multiple") {
      // Nothing clears this flag, so it holds until the command ends.
      multiple_ = true;
    } else if (k == "Polyline") {
      // Stays on through refused picks; only succeeded() turns it off.
      polyline_ = true;
    }
    return Step::Continue;
  }

  // The drawing before the last operation comes back with the header as it is now, so
  // settings changed since survive.
  void undo(Session& session) {
    // The held object was picked in the drawing about to be replaced, so it is let go, even when
    // the stack turns out to be empty.
    first_.reset();
    set_selection(session, {});
    if (undo_.empty()) {
      session_echo(session, "Nothing to undo.");
      return;
    }
    DrawingPtr restored = std::move(undo_.back());
    undo_.pop_back();
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return;
    // Written to only when the headers differ; otherwise the very drawing that was saved goes back
    // in place.
    if (restored->header != slot->drawing->header) doc::drawing_make_mut(restored).header = slot->drawing->header;
    slot->drawing = std::move(restored);
  }

  StepResult picked(Session& session, doc::Handle h, geom::Vec2 at) {
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    if (polyline_) {
      // Taken before the edit because succeeded() needs the earlier state. This relies on the edit
      // leaving the drawing held here unchanged.
      DrawingPtr before = slot->drawing;
      std::expected<std::size_t, CommandError> n;
      if (chamfer_) {
        auto settings = chamfer_settings(session);
        if (!settings) return std::unexpected(settings.error());
        n = chamfer_polyline(session, h, settings->setting());
      } else {
        n = fillet_polyline(session, h, real("FILLETRAD"));
      }
      // Returned as an error with polyline_ still set, so another polyline can be picked straight
      // away.
      if (!n) return std::unexpected(n.error());
      session_echo_string(session, fmt::format("{} lines were {}", *n, chamfer_ ? "chamfered" : "filleted"));
      return succeeded(session, std::move(before));
    }
    // The first pick is only remembered, with the point that later decides which side is kept. Its
    // kind is not looked at until the second pick.
    if (!first_) {
      first_ = {h, at};
      set_selection(session, {h});
      return Step::Continue;
    }
    // Left empty for a fillet. For a chamfer it is filled from the header at the second pick, so
    // settings changed between the two picks apply to this corner.
    std::optional<ChamferSpec> setting;
    if (chamfer_) {
      auto settings = chamfer_settings(session);
      if (!settings) return std::unexpected(settings.error());
      setting = settings->setting();
    }
    DrawingPtr before = slot->drawing;
    auto made = fillet_or_chamfer_pair(session, first_->first, first_->second, h, at, real("FILLETRAD"), setting,
                                       trim_mode(session));
    // Unlike a refused polyline, a refused pair is echoed and the command goes on normally, with
    // both objects to be picked again.
    if (!made) {
      echo_refused_input(session, made.error().text());
      first_.reset();
      set_selection(session, {});
      return Step::Continue;
    }
    return succeeded(session, std::move(before));
  }

  // Common end of both kinds of success. The caller passes the drawing as it was before the edit,
  // and Polyline mode lasts for one polyline even under Multiple.
  StepResult succeeded(Session& session, DrawingPtr before) {
    undo_.push_back(std::move(before));
    first_.reset();
    polyline_ = false;
    set_selection(session, {});
    // Without Multiple the first success ends the command, so the undo stack can be used only in
    // Multiple mode.
    return multiple_ ? Step::Continue : Step::Done;
  }

  // Refreshed on entry to start(), prompt() and input(), because header(), store() and the other
  // private readers take no session.
  Session* session_ = nullptr;
  // The first object and its pick point, empty until one is picked. Success, a refused pair and
  // Undo all empty it again.
  std::optional<std::pair<doc::Handle, geom::Vec2>> first_;
  // One drawing per success, newest last, each as it stood before that operation.
  std::vector<DrawingPtr> undo_;
  bool chamfer_;
  bool polyline_ = false;
  bool multiple_ = false;
  Option option_ = Option::None;
  Value value_ = Value::None;
};

}  // namespace

std::expected<CommandPtr, CommandError> fillet_command_factory(Session&) {
  return std::make_unique<FilletCommand>(false);
}
std::expected<CommandPtr, CommandError> chamfer_command_factory(Session&) {
  return std::make_unique<FilletCommand>(true);
}

}  // namespace quodra::engine
