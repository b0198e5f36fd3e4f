// DIMEDIT, DIMTEDIT and DIMOVERRIDE.
#include "engine/cmd/dimedit/dimedit_commands.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/dim_style.h"
#include "doc/dim_text_metrics.h"
#include "engine/cmd/dimedit/command_inputs.h"
#include "engine/cmd/dimedit/dimedit_calls.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/dimensions/dimension_overrides.h"
#include "engine/session/session.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Keeps one set of prompt flags for the three angle questions, the text angle and obliquing angle
// of DIMEDIT and the text angle of DIMTEDIT, so they accept the same kinds of input.
Prompt value_prompt(std::string_view text) { return new_prompt(text, false, true, true, false, true); }

}  // namespace

// ---------------------------------------------------------------------------------------
// DIMEDIT

Prompt DimEditCommand::prompt(Session&) {
  // The tests run in the same order as those in input(). The selection must come first, because
  // the mode is usually set by the time objects are picked; otherwise the question shown would not
  // match the answer being read.
  if (selection_) return object_selection_prompt(*selection_);
  if (!mode_)
    return prompt_with_default(prompt_with_keywords(new_prompt("Enter type of dimension editing", false, false, true,
                                                               false, true),
                                                    {"Home", "New", "Rotate", "Oblique"}),
                               "Home");
  // New and Rotate ask for their value before any object is picked, while Oblique asks after the
  // dimensions are known.
  if (*mode_ == Mode::New && !new_text_) {
    Prompt p = free_text_prompt("Enter new dimension text");
    // Only what the prompt shows: pressing Enter stores an empty text, which the structured call
    // treats like "<>", as the measurement.
    p.default_keyword = "<>";
    return p;
  }
  if (*mode_ == Mode::Rotate && !rotation_) return value_prompt("Specify angle for dimension text");
  return value_prompt("Enter obliquing angle (press ENTER for none)");
}

StepResult DimEditCommand::start(Session& session) {
  // Without a preset mode nothing can be selected yet, since the type question still has to be
  // answered.
  if (mode_ == Mode::Oblique) return begin_selection(session);
  return Step::Continue;
}

// Objects chosen beforehand can complete the selection immediately. Then the command goes on
// within the same step and selection_ stays empty; otherwise selection_ is set and input() routes
// what follows to it.
StepResult DimEditCommand::begin_selection(Session& session) {
  ObjectSelection sel = new_object_selection(session);
  if (sel.done) return take_selection(session, sel.selected);
  selection_ = std::move(sel);
  return Step::Continue;
}

// Drops everything that is not a dimension without a message: of two dimensions and a line, two
// handles remain. Only when none is left does the command end with a refusal.
StepResult DimEditCommand::take_selection(Session& session, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> dims = dimension_handles(session, handles);
  if (dims.empty()) {
    return finish_refused(session, "No dimensions selected.");
  }
  // Oblique still lacks its angle, so the dimensions are parked until input() has read it. The
  // other modes have all they need and run now; rotation_ is empty for Home and New.
  if (mode_ == Mode::Oblique) {
    oblique_dimensions_ = std::move(dims);
    oblique_chosen_ = true;
    return Step::Continue;
  }
  return run_edit(session, dims, rotation_);
}

// Builds the arguments of the structured call and passes them to its handler, so typed and
// structured edits change the drawing through the same code.
StepResult DimEditCommand::run_edit(Session& session, const std::vector<doc::Handle>& dimensions,
                                    std::optional<double> angle) {
  Json args{{"handles", handles_json(dimensions)}};
  switch (mode_.value_or(Mode::Home)) {
    case Mode::Home:
      args["mode"] = "home";
      break;
    case Mode::New:
      args["mode"] = "new";
      args["text"] = new_text_.value_or("");
      break;
    case Mode::Rotate:
      args["mode"] = "rotate";
      // The call takes degrees, so the stored angle is converted here; typing 90 ends as a text
      // rotation of π/2.
      args["angle"] = degrees_json(angle.value_or(0.0));
      break;
    case Mode::Oblique:
      args["mode"] = "oblique";
      // Null, not 0, carries "no angle": pressing Enter at the oblique question removes the
      // obliquing that a dimension had.
      args["angle"] = angle ? degrees_json(*angle) : Json();
      break;
  }
  HandlerResult r = dimedit_handler(session, args);
  // Returns before the echo and before the selection is cleared, so a failed edit reports no count
  // and leaves the selection as it was.
  if (!r) return std::unexpected(r.error());
  session_echo_string(session, fmt::format("{} dimension(s) changed.", result_count(*r, "changed")));
  set_selection(session, {});
  return Step::Done;
}

StepResult DimEditCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  // While a selection is open, any input but a cancel belongs to it. No result means that picking
  // goes on; an empty result ends the command quietly, unlike a pick holding only other objects,
  // which gets a message.
  if (selection_) {
    std::optional<std::vector<doc::Handle>> picked = selection_ended(selection_, session, in);
    if (!picked) return Step::Continue;
    return picked->empty() ? StepResult(Step::Done) : take_selection(session, *picked);
  }
  if (!mode_) {
    if (std::optional<std::string> k = keyword_of(in)) {
      if (*k == "New") {
        mode_ = Mode::New;
        return Step::Continue;
      }
      if (*k == "Rotate") {
        mode_ = Mode::Rotate;
        return Step::Continue;
      }
      // New and Rotate returned above because they need a value first. What is left is Oblique or,
      // for any other keyword, Home, and both go straight to the objects.
      mode_ = *k == "Oblique" ? Mode::Oblique : Mode::Home;
      return begin_selection(session);
    }
    if (is_enter(in)) {
      mode_ = Mode::Home;
      return begin_selection(session);
    }
    if (typed_text(in)) return stay_with("Invalid option keyword.");
    return Step::Continue;
  }
  const std::optional<std::string> text = typed_text(in);
  if (*mode_ == Mode::New && !new_text_) {
    // Enter is a real answer here and means the measurement, whereas for Rotate it cancels, as a
    // text angle has no default.
    if (text || is_enter(in)) {
      new_text_ = text.value_or("");
      return begin_selection(session);
    }
    return Step::Continue;
  }
  if (*mode_ == Mode::Rotate && !rotation_) {
    if (text) {
      std::optional<double> a = typed_angle(session, *text);
      if (!a) return stay_with(valid_angle_required());
      rotation_ = *a;
      return begin_selection(session);
    }
    return is_enter(in) ? StepResult(Step::Cancel) : StepResult(Step::Continue);
  }
  // Reached only after take_selection() has stored the dimensions. Text must be a readable angle
  // or the question stays; Enter passes no angle, which removes the obliquing.
  if (*mode_ == Mode::Oblique && oblique_chosen_) {
    if (text) {
      std::optional<double> a = typed_angle(session, *text);
      if (!a) return stay_with(valid_angle_required());
      return run_edit(session, oblique_dimensions_, a);
    }
    if (is_enter(in)) return run_edit(session, oblique_dimensions_, std::nullopt);
    return Step::Continue;
  }
  return is_enter(in) ? StepResult(Step::Cancel) : StepResult(Step::Continue);
}

// ---------------------------------------------------------------------------------------
// DIMTEDIT

Prompt DimTextEditCommand::prompt(Session&) {
  if (!dimension_) {
    Prompt p = new_prompt("Select dimension", false, false, false, true, true);
    p.single_object = true;
    return p;
  }
  if (angle_entry_) return value_prompt("Specify angle for dimension text");
  return prompt_with_keywords(new_prompt("Specify new location for dimension text", true, false, false, false, true),
                              {"Left", "Right", "Center", "Home", "Angle"});
}

// A line and one dimension chosen beforehand skip the first question; two dimensions leave
// dimension_ empty, and the user is asked to pick.
StepResult DimTextEditCommand::start(Session& session) {
  // Exactly one dimension among the objects chosen beforehand is the one to edit.
  if (session.settings.pickfirst)
    if (std::vector<doc::Handle> dims = dimension_handles(session, selection_handles(session)); dims.size() == 1)
      dimension_ = dims.front();
  return Step::Continue;
}

// Dereferences dimension_, so it may be called only once a dimension is set; input() ensures this
// by returning earlier while there is none.
StepResult DimTextEditCommand::run_change(Session& session, Json args) {
  if (auto r = dimtedit_one(*dimension_, session, args); !r) return std::unexpected(r.error());
  return Step::Done;
}

StepResult DimTextEditCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in) || is_enter(in)) return Step::Cancel;
  if (!dimension_) {
    if (std::optional<std::vector<doc::Handle>> picked = picked_handles(in); picked && !picked->empty()) {
      std::vector<doc::Handle> dims = dimension_handles(session, *picked);
      if (dims.empty()) return stay_with("Object selected is not a dimension.");
      // When one pick brings several dimensions, the first is edited and the rest are ignored.
      dimension_ = dims.front();
    }
    return Step::Continue;
  }
  // Tested before points and keywords, so a click does nothing while an angle is awaited.
  if (angle_entry_) {
    if (std::optional<std::string> text = typed_text(in)) {
      std::optional<double> a = typed_angle(session, *text);
      if (!a) return stay_with(valid_angle_required());
      return run_change(session, Json{{"mode", "angle"}, {"angle", degrees_json(*a)}});
    }
    return Step::Continue;
  }
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v))
    return run_change(session, Json{{"at", point_json({p->x, p->y})}});
  if (std::optional<std::string> k = keyword_of(in)) {
    if (*k == "Angle") {
      angle_entry_ = true;
      return Step::Continue;
    }
    // The remaining keywords are the call's mode names apart from case, so "Right" is sent as
    // "right". A new keyword must keep that match or get its own branch.
    return run_change(session, Json{{"mode", base::ascii_to_lower(*k)}});
  }
  return Step::Continue;
}

// Works on a copy, so moving the cursor leaves the drawing untouched. Nothing is shown until a
// dimension is known, or while an angle is asked for.
std::vector<doc::EntityKind> DimTextEditCommand::preview(Session& session, geom::Vec2 cursor) {
  const DocumentSlot* slot = session.current_document();
  if (!dimension_ || angle_entry_ || !slot || !slot->drawing) return {};
  const doc::Dimension* found = find_dimension(*slot->drawing, *dimension_);
  if (!found) return {};
  doc::Dimension moved = *found;
  moved.text_mid = doc::Vec3{cursor.x, cursor.y, 0};
  moved.user_text_pos = true;
  moved.block.reset();
  // Has to follow the new text position set above, because the dimension line is derived from it.
  doc::dim_line_from_text_position(dimension_effective_style(*slot->drawing, moved), moved,
                                   dimension_scale_factor(*slot->drawing));
  return {std::move(moved)};
}

// ---------------------------------------------------------------------------------------
// DIMOVERRIDE

Prompt DimOverrideCommand::prompt(Session&) {
  if (selection_) return object_selection_prompt(*selection_);
  if (pending_name_)
    return free_text_prompt("Enter new value for dimension variable " + base::ascii_to_upper(*pending_name_));
  return prompt_with_keywords(new_prompt("Enter dimension variable name to override", false, false, true, false, true),
                              {"Clear overrides"});
}

StepResult DimOverrideCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  if (selection_) {
    std::optional<std::vector<doc::Handle>> picked = selection_ended(selection_, session, in);
    if (!picked) return Step::Continue;
    if (picked->empty()) return Step::Done;
    Json args = Json::object();
    // Each variable becomes a key of its own beside "handles" and "clear", for example {"dimtxt":
    // 0.1, "handles": [...]}. Pairs typed before choosing to clear are sent along with the clear
    // flag.
    for (const auto& [name, value] : overrides_) args[name] = value.get();
    args["handles"] = handles_json(*picked);
    if (clear_) args["clear"] = true;
    HandlerResult r = dimoverride_apply(session, args);
    if (!r) {
      // The failure answers the selection, so objects are asked for again; falling back
      // to the name prompt would read the next pick as a variable name.
      selection_ = ObjectSelection{};
      return std::unexpected(r.error());
    }
    session_echo_string(session, fmt::format("{} dimension(s) changed.", result_count(*r, "changed")));
    return Step::Done;
  }
  // Starts from an empty selection and, unlike DIMEDIT, does not check for one already completed
  // by objects chosen beforehand, so the user is asked to pick.
  auto begin_selection = [&] {
    ObjectSelection sel;
    selection_ = std::move(sel);
    return Step::Continue;
  };
  const std::optional<std::string> text = typed_text(in);
  // Comes before the keyword and "c" tests, so that text typed as a value is stored as a value and
  // does not start a clear.
  if (pending_name_) {
    if (!text) return Step::Continue;
    const std::string value(base::trim_ascii(*text));
    Json parsed;
    // Numbers are sent as numbers: "1e-1" becomes 0.1, while "abc" stays text and is judged by the
    // apply step. A non-finite number becomes null, since JSON has no form for it.
    if (std::optional<double> number = base::parse_decimal_real(value))
      parsed = std::isfinite(*number) ? Json(*number) : Json();
    else
      parsed = value;
    // Giving the same name twice keeps the later value.
    overrides_.insert_or_assign(*pending_name_, base::JsonValue(parsed));
    pending_name_.reset();
    return Step::Continue;
  }
  if (std::optional<std::string> k = keyword_of(in); k && k->starts_with("Clear")) {
    clear_ = true;
    return begin_selection();
  }
  if (text) {
    const std::string name(base::trim_ascii(*text));
    if (base::ascii_iequal(name, "c")) {
      clear_ = true;
      return begin_selection();
    }
    // Checks the name before asking for its value, so a misspelling is reported at once and the
    // name question stays open.
    if (!doc::dim_style_field_name(name)) return stay_with(fmt::format("Unknown dimension variable \"{}\".", name));
    pending_name_ = name;
    return Step::Continue;
  }
  // Enter ends the list of pairs and moves on to the objects; with no pair collected there is
  // nothing to apply, so the command cancels.
  if (is_enter(in)) return overrides_.empty() ? StepResult(Step::Cancel) : StepResult(begin_selection());
  return Step::Continue;
}

}  // namespace quodra::engine
