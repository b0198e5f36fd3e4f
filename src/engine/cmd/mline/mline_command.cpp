// The MLINE command.
#include "engine/cmd/mline/mline_command.h"

#include <cmath>
#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/entity/mline_geometry.h"
#include "doc/header_vars.h"
#include "engine/cmd/mline/mline_settings.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Runs the interactive drawing of a multiline as a small state machine. It starts in Points mode,
// where picks collect in vertices_; while that list is empty, a keyword can switch to one of the
// setting modes, which come back through back_to_points. An accepted setting is written both to
// the command's own member and to the drawing's header, so it outlives the command. Enter or Close
// leads to finish_mline, the one place that adds an entity; until then the vertices exist only in
// the command.
std::optional<std::string> word_of(const CommandInput& in) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  return std::nullopt;
}

// Null means there is no open drawing. Callers ask for it only after their input has passed its
// checks, so a refused value never requests write access.
doc::Drawing* writable_drawing(Session& session) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  return &doc::drawing_make_mut(slot->drawing);
}

StepResult no_document() { return std::unexpected(CommandError::no_active_document()); }

}  // namespace

// The settings are read once, here; afterwards only the setting prompts change them. Without an
// open drawing the standard style stands in, so style_ is filled in either way.
MLineCommand::MLineCommand(const Session& session) {
  const MLineSettings s = mline_settings(session);
  scale_ = s.scale;
  justification_ = s.justification;
  const DocumentSlot* slot = session.current_document();
  style_ = slot && slot->drawing ? doc::current_mline_style(*slot->drawing) : doc::standard_mline_style();
}

// Shared by start and the setting branches, so the values in force are echoed each time picking
// begins or resumes. The scale is only displayed with two decimals: 0.126 shows as 0.13 while
// scale_ keeps 0.126.
StepResult MLineCommand::back_to_points(Session& session) {
  mode_ = MLineMode::Points;
  session_echo_string(session, fmt::format("Current settings: Justification = {}, Scale = {:.2f}, Style = {}",
                                           mline_justification_display(justification_), scale_, style_.name));
  return Step::Continue;
}

StepResult MLineCommand::start(Session& session) { return back_to_points(session); }

// The keywords offered mirror what points_input accepts: settings with no vertices, Undo from one
// vertex, Close from three. Change both together.
Prompt MLineCommand::prompt(Session&) {
  switch (mode_) {
    case MLineMode::Points: {
      if (vertices_.empty())
        return prompt_with_keywords(new_prompt("Specify start point", true, false, false, false, true),
                                    {"Justification", "Scale", "STyle"});
      Prompt p = new_prompt("Specify next point", true, false, false, false, true);
      p = prompt_with_keywords(std::move(p), vertices_.size() >= 3 ? std::vector<std::string>{"Close", "Undo"}
                                                                   : std::vector<std::string>{"Undo"});
      p.base_point = vertices_.back();
      return p;
    }
    case MLineMode::Justification:
      return prompt_with_default(prompt_with_keywords(new_prompt("Enter justification type", false, false, false,
                                                                 false, true),
                                                      {"Top", "Zero", "Bottom"}),
                                 mline_justification_display(justification_));
    case MLineMode::Scale:
      return prompt_with_default_string(new_prompt("Enter mline scale", false, true, false, false, true),
                                        fmt::format("{:.2f}", scale_));
    case MLineMode::Style:
      return prompt_with_default_string(new_prompt("Enter mline style name or [?]", false, false, true, false, true),
                                        style_.name);
  }
  // Reached only if mode_ holds none of the enumerators, since each case above returns.
  return new_prompt("", false, false, false, false, true);
}

// An error from adding the entity is returned in place of Step::Done. Both callers have already
// checked the vertex count.
StepResult MLineCommand::finish_mline(Session& session, bool closed) {
  if (vertices_.size() < 2) return Step::Done;
  doc::MLine ml = doc::new_mline(style_, vertices_, closed && vertices_.size() > 2, justification_, scale_);
  if (auto h = add_entity_to_current_space(session, std::move(ml)); !h) return std::unexpected(h.error());
  return Step::Done;
}

StepResult MLineCommand::points_input(Session& session, const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    const geom::Vec2 q{p->x, p->y};
    // Only the last vertex is compared, so a double pick adds no zero-length segment, yet the
    // multiline may return to an earlier vertex. Picks beyond kMaxMLineVertices are ignored
    // without a message.
    const bool repeat = !vertices_.empty() && geom::length(q - vertices_.back()) <= 1e-12;
    if (!repeat && vertices_.size() < kMaxMLineVertices) vertices_.push_back(q);
    return Step::Continue;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string w = base::ascii_to_lower(k->text);
    // Undo comes before the test for an empty list, so taking back the only vertex makes the
    // settings available again.
    if (w == "undo" && !vertices_.empty()) vertices_.pop_back();
    // The settings can change only before the first vertex, where they are offered.
    if (vertices_.empty()) {
      if (w == "justification") mode_ = MLineMode::Justification;
      if (w == "scale") mode_ = MLineMode::Scale;
      if (w == "style") mode_ = MLineMode::Style;
    }
    if (w == "close" && vertices_.size() >= 3) return finish_mline(session, true);
    return Step::Continue;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    if (vertices_.size() < 2) return Step::Cancel;
    return finish_mline(session, false);
  }
  return Step::Continue;
}

// Cancel is tested ahead of the mode, so it also ends the command from inside a setting prompt.
StepResult MLineCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (mode_ == MLineMode::Points) return points_input(session, in);
  const std::optional<std::string> w = word_of(in);
  switch (mode_) {
    case MLineMode::Justification: {
      if (!w) return back_to_points(session);
      const std::optional<doc::MLineJustification> j = parse_mline_justification(*w);
      // mode_ is left as it is on an error, so the command is still waiting for a justification.
      if (!j) return step_error("Enter Top, Zero or Bottom.");
      doc::Drawing* d = writable_drawing(session);
      if (!d) return no_document();
      justification_ = *j;
      // The enumerator's integer value is what the drawing stores, so renumbering
      // MLineJustification would change the meaning of stored values.
      doc::set_header_var(d->header, "CMLJUST", doc::HeaderValue{std::int64_t(*j)});
      return back_to_points(session);
    }
    case MLineMode::Scale: {
      // Text alone counts here, which guarantees that w is set below. An Enter keeps the unrounded
      // scale_ instead of the two-decimal default shown in the prompt.
      if (!std::holds_alternative<CommandInput::Text>(in.v)) return back_to_points(session);
      const std::optional<double> v = parse_distance(base::trim_ascii(*w));
      if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e12) return step_error("Requires a number.");
      doc::Drawing* d = writable_drawing(session);
      if (!d) return no_document();
      scale_ = *v;
      doc::set_header_var(d->header, "CMLSCALE", doc::HeaderValue{*v});
      return back_to_points(session);
    }
    case MLineMode::Style: {
      if (!w) return back_to_points(session);
      const std::string_view name = base::trim_ascii(*w);
      if (name.empty()) return back_to_points(session);
      // Tested before the lookup, so a question mark lists the names and stays in Style mode
      // instead of being searched for as a style.
      if (name == "?") {
        const DocumentSlot* slot = session.current_document();
        if (!slot || !slot->drawing) return no_document();
        std::string names;
        for (const doc::MLineStyle& s : slot->drawing->mline_styles) names += (names.empty() ? "" : ", ") + s.name;
        session_echo(session, "Loaded multiline styles: " + names);
        return Step::Continue;
      }
      std::expected<doc::MLineStyle, CommandError> found = find_mline_style(session, name);
      if (!found) return std::unexpected(found.error());
      doc::Drawing* d = writable_drawing(session);
      if (!d) return no_document();
      // style_ is set first because the header line takes the name from it: the header gets the
      // name the found style carries, not the text as typed.
      style_ = std::move(*found);
      doc::set_header_text(d->header, "CMLSTYLE", style_.name);
      return back_to_points(session);
    }
    case MLineMode::Points: break;
  }
  return Step::Continue;
}

// Builds the multiline as if the cursor were the next vertex, on a copy so that vertices_ stays
// untouched. With one vertex and the cursor on it there is no segment, hence no preview.
std::vector<doc::EntityKind> MLineCommand::preview(Session&, geom::Vec2 cursor) {
  if (vertices_.empty() || mode_ != MLineMode::Points) return {};
  std::vector<geom::Vec2> pts = vertices_;
  if (geom::length(cursor - pts.back()) > 1e-12) pts.push_back(cursor);
  if (pts.size() < 2) return {};
  return {doc::new_mline(style_, pts, false, justification_, scale_)};
}

std::expected<CommandPtr, CommandError> new_mline_command(Session& session) {
  return CommandPtr(std::make_unique<MLineCommand>(static_cast<const Session&>(session)));
}

}  // namespace quodra::engine
