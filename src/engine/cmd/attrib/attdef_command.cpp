// The ATTDEF command.
#include "engine/cmd/attrib/attdef_command.h"

#include <cmath>
#include <numbers>

#include <fmt/core.h>
#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/text_justification.h"
#include "engine/blocks/attdef_property_args.h"
#include "engine/cmd/attrib/attrib_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/sysvars/header_real_rules.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using attrib_detail::fail;

using H = doc::TextHAlign;
using V = doc::TextVAlign;

// These two justifications take a baseline with two ends. The baseline gives the text its angle,
// so the steps below ask for a second point and skip the rotation.
bool align_or_fit(H h) { return h == H::Aligned || h == H::Fit; }

// The angle is in radians in [0, 2pi). atan2 answers in (-pi, pi], so a negative result is moved
// up one turn: straight down gives -pi/2, which becomes 3pi/2.
double direction(geom::Vec2 from, geom::Vec2 to) {
  double a = std::atan2(to.y - from.y, to.x - from.x);
  if (a < 0.0) a += 2.0 * std::numbers::pi;
  // A tiny negative angle plus 2pi can round to exactly 2pi, which lies outside the range, so it
  // becomes 0. Non-finite coordinates also end as 0.
  return std::isfinite(a) && a < 2.0 * std::numbers::pi ? a : 0.0;
}

std::string point_prompt(H h, V v) {
  if (align_or_fit(h)) return "Specify first endpoint of text baseline";
  if (h == H::Middle) return "Specify middle point of text";
  // Rows follow the numeric values of left, center and right, columns those of baseline, bottom,
  // middle and top. Aligned, Fit and Middle must return before the lookup because the table has no
  // row for them. Reordering either enum would pick the wrong wording.
  static constexpr const char* table[3][4] = {
      {"Specify start point of text", "Specify bottom-left point of text", "Specify middle-left point of text",
       "Specify top-left point of text"},
      {"Specify center point of text", "Specify bottom-center point of text", "Specify middle point of text",
       "Specify top-center point of text"},
      {"Specify right endpoint of text baseline", "Specify bottom-right point of text",
       "Specify middle-right point of text", "Specify top-right point of text"},
  };
  return table[static_cast<int>(h)][static_cast<int>(v)];
}

std::string four_decimals(double x) { return fmt::format("{:.4f}", x); }

}  // namespace

// The modes are echoed only when the command begins at step 0. A preset command begins at step 4
// with its modes already settled, so it prints nothing here.
StepResult AttdefCommand::start(Session& session) {
  if (step_ == 0) session_echo(session, attribute_modes_line(setup_.modes));
  return Step::Continue;
}

Prompt AttdefCommand::prompt(Session& session) {
  // The step numbers are shared with input() and preview(), so a renumbered step has to change in
  // all three. Step 9, the rotation, is the default branch here and in input().
  switch (step_) {
    case 0:
      return prompt_with_default_string(
          prompt_with_keywords(new_prompt("Enter an option to change", false, false, false, false, true),
                               {"Invisible", "Constant", "Verify", "Preset", "Lock position", "Multiple lines"}),
          "done");
    case 1: return new_prompt("Enter attribute tag name", false, false, true, false, true);
    case 2: {
      Prompt p = new_prompt("Enter attribute prompt", false, false, true, false, true);
      p.literal_text = true;
      return p;
    }
    case 3: {
      Prompt p = new_prompt(setup_.modes.constant ? "Enter attribute value" : "Enter default attribute value", false,
                            false, true, false, true);
      // The hint appears only for multiple-line attributes because input() turns \P into a line
      // break only for them.
      if (setup_.modes.multiline) p.text += " (use \\P for new lines)";
      p.literal_text = true;
      return p;
    }
    case 4: {
      // A preset command offers no keywords here, since its style and justification came with the
      // settings and input() refuses typed words at this step.
      if (preset_)
        return new_prompt(align_or_fit(setup_.halign) ? "Specify first endpoint of text baseline" : "Specify start point",
                          true, false, false, false, true);
      Prompt p = new_prompt(point_prompt(setup_.halign, setup_.valign), true, false, false, false, true);
      if (setup_.halign == H::Left && setup_.valign == V::Baseline) p = prompt_with_keywords(std::move(p), {"Justify", "Style"});
      return p;
    }
    case 5:
      return prompt_with_keywords(new_prompt("Enter an option", false, false, true, false, true),
                                  {"Left", "Center", "Right", "Align", "Middle", "Fit", "TL", "TC", "TR", "ML", "MC",
                                   "MR", "BL", "BC", "BR"});
    case 6:
      return prompt_with_default_string(
          prompt_with_keywords(new_prompt("Enter style name", false, false, true, false, true), {"?"}), setup_.style);
    case 7: {
      Prompt p = new_prompt("Specify second endpoint of text baseline", true, false, false, false, false);
      p.base_point = first_;
      return p;
    }
    case 8: {
      // The default shown comes from current_text_size(), the same call that input() makes on
      // Enter, so the height offered is the height used.
      Prompt p = prompt_with_default_string(new_prompt("Specify text height", true, true, false, false, true),
                                            four_decimals(current_text_size(session)));
      p.base_point = first_;
      return p;
    }
    default: {
      Prompt p = prompt_with_default_string(new_prompt("Specify rotation angle of text", true, true, false, false, true), "0");
      p.base_point = first_;
      return p;
    }
  }
}

// Flips one mode and stores the whole set in the drawing's AFLAGS, which attdef_defaults() reads
// when the next definition starts. With only the lock on (16), "Constant" gives 18, and the same
// word again returns to 16.
StepResult AttdefCommand::mode_keyword(Session& session, std::string_view word) {
  AttributeModes& m = setup_.modes;
  // The words must be spelled exactly as in the step 0 keyword list. Anything else leaves the
  // pointer null and is refused before a mode changes.
  bool* flag = word == "Invisible"        ? &m.invisible
               : word == "Constant"       ? &m.constant
               : word == "Verify"         ? &m.verify
               : word == "Preset"         ? &m.preset
               : word == "Lock position"  ? &m.lock_position
               : word == "Multiple lines" ? &m.multiline
                                          : nullptr;
  if (!flag) return fail("Invalid option keyword.");
  // The document is looked up before the flag is flipped, so a failure here leaves the modes as
  // they were.
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  *flag = !*flag;
  doc::set_drawing_header_var(slot->drawing, "AFLAGS", attribute_mode_bits(m));
  session_echo(session, attribute_modes_line(m));
  return Step::Continue;
}

// Chooses what follows once the placement points are known. Left text in a style without a fixed
// height goes to step 8 and then 9, while a fixed height goes straight to 9.
StepResult AttdefCommand::after_point(Session& session) {
  if (preset_) return finish(session);
  // A style with its own height overrides the height held so far, and the height question is
  // skipped. Align and Fit are then complete, as their angle comes from the baseline.
  if (auto h = style_fixed_height(session, setup_.style)) {
    setup_.height = *h;
    if (align_or_fit(setup_.halign)) return finish(session);
    step_ = 9;
    return Step::Continue;
  }
  // Aligned text is never asked for a height and keeps the one already in the settings. Fit goes
  // on to step 8.
  if (setup_.halign == H::Aligned) return finish(session);
  step_ = 8;
  return Step::Continue;
}

// Builds the definition and adds it to the current space. Done is returned only after both
// succeed; on an error step_ and the settings stay unchanged.
StepResult AttdefCommand::finish(Session& session) {
  if (!first_) return fail("Specify a point.");
  auto def = attdef_build(setup_, *first_, second_);
  if (!def) return fail(def.error());
  auto added = add_entity_to_current_space(session, std::move(*def));
  if (!added) return std::unexpected(added.error());
  return Step::Done;
}

// Handles one answer and moves step_ on. The usual path is 0, 1, 2, 3, 4, 8, 9. A constant
// attribute skips 2, Align and Fit go from 4 to 7, and steps 5 and 6 are side trips that return to
// 4.
StepResult AttdefCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  // Free text of the steps that take it; a keyword typed there counts as its word.
  const std::optional<std::string> typed = text ? std::optional(text->text) : kw ? std::optional(kw->text) : std::nullopt;
  switch (step_) {
    case 0:
      // Each keyword keeps the command at step 0, so several modes can be changed in a row. Enter
      // ends the round.
      if (enter) {
        step_ = 1;
        return Step::Continue;
      }
      if (kw) return mode_keyword(session, kw->text);
      // Typed text is matched against the keywords of the prompt itself, and the matched word is
      // passed on because mode_keyword() compares whole words.
      if (text)
        if (auto word = match_prompt_keyword(prompt(session), text->text)) return mode_keyword(session, *word);
      return fail("Invalid option keyword.");
    case 1: {
      // A picked point is ignored and the question stays open. Enter counts as an empty tag, which
      // check_attribute_tag() refuses.
      if (!typed && !enter) return Step::Continue;
      auto tag = check_attribute_tag(typed.value_or(""));
      if (!tag) return fail(tag.error());
      setup_.tag = std::move(*tag);
      // A constant attribute is never asked for, so its prompt question is passed over.
      step_ = setup_.modes.constant ? 3 : 2;
      return Step::Continue;
    }
    case 2: {
      if (!typed && !enter) return Step::Continue;
      const std::string answer = typed.value_or("");
      // A blank answer falls back to the tag. Any other answer is kept with its outer spaces, as
      // the trimming serves only the test.
      setup_.prompt = base::trim_unicode(answer).empty() ? setup_.tag : answer;
      step_ = 3;
      return Step::Continue;
    }
    case 3: {
      if (!typed && !enter) return Step::Continue;
      const std::string answer = typed.value_or("");
      std::string value;
      for (std::size_t i = 0; i < answer.size(); ++i) {
        // Both characters of \P are replaced by one line feed, so "A\PB" becomes A, a line feed
        // and B. The bound on i + 1 keeps a backslash at the very end as an ordinary character,
        // and a lowercase p is not matched.
        const bool line_break = setup_.modes.multiline && answer[i] == '\\' && i + 1 < answer.size() && answer[i + 1] == 'P';
        value.push_back(line_break ? '\n' : answer[i]);
        i += line_break ? 1 : 0;
      }
      setup_.default_value = std::move(value);
      const DocumentSlot* slot = session.current_document();
      const doc::TextStyle* style = nullptr;
      if (slot)
        for (const doc::TextStyle& s : slot->drawing->text_styles)
          if (!style && base::ascii_iequal(s.name, setup_.style)) style = &s;
      session_echo_string(session, fmt::format("Current text style:  \"{}\"  Text height:  {}  Annotative:  {}", setup_.style,
                                               four_decimals(setup_.height), style && style->annotative ? "Yes" : "No"));
      step_ = 4;
      return Step::Continue;
    }
    case 4:
      if (point) {
        first_ = geom::Vec2{point->x, point->y};
        // Align and Fit need the other end of the baseline before after_point() can decide what
        // comes next.
        if (align_or_fit(setup_.halign)) {
          step_ = 7;
          return Step::Continue;
        }
        return after_point(session);
      }
      if (enter) {
        // The settings of a preset command call for a picked point, so Enter ends it without
        // adding anything.
        if (preset_) return Step::Cancel;
        auto previous = last_attribute_definition(session);
        if (!previous) return fail("There is no attribute definition yet to place this one under.");
        // Style, height, rotation and justification come from the previous definition and replace
        // those chosen in this run. The tag, prompt, value and modes remain the new ones.
        auto def = attdef_below_previous(setup_, *previous);
        if (!def) return fail(def.error());
        auto added = add_entity_to_current_space(session, std::move(*def));
        if (!added) return std::unexpected(added.error());
        return Step::Done;
      }
      if (!preset_ && typed) {
        // The list is written out here instead of taken from prompt(), so both words still work
        // after a justification has been chosen and the prompt no longer lists them.
        const std::optional<std::string> word =
            kw ? std::optional(kw->text)
               : match_prompt_keyword(prompt_with_keywords(Prompt{}, {"Justify", "Style"}), text->text);
        if (word == "Justify") step_ = 5;
        if (word == "Style") step_ = 6;
        // A step other than 4 means one of the words matched. Otherwise control falls through to
        // the refusal below.
        if (step_ != 4) return Step::Continue;
      }
      return fail("Point or option keyword required.");
    case 5: {
      if (enter) {
        step_ = 4;
        return Step::Continue;
      }
      if (!typed) return Step::Continue;
      auto j = parse_text_justification(base::trim_unicode(*typed));
      if (!j) return fail("Invalid option keyword.");
      // Refused here so that the user can choose again at once; attdef_build() would otherwise
      // turn the combination down only after the points were picked.
      if (align_or_fit(j->first) && setup_.modes.multiline) return fail("Align and Fit don't apply to multiple-line attributes.");
      std::tie(setup_.halign, setup_.valign) = *j;
      step_ = 4;
      return Step::Continue;
    }
    case 6: {
      if (enter) {
        step_ = 4;
        return Step::Continue;
      }
      if (!typed) return Step::Continue;
      const DocumentSlot* slot = session.current_document();
      if (!slot) return std::unexpected(CommandError::no_active_document());
      // Listing the styles leaves the command at step 6, so a name can still be typed afterwards.
      if (*typed == "?") {
        std::vector<std::string> names;
        for (const doc::TextStyle& s : slot->drawing->text_styles) names.push_back(s.name);
        session_echo_string(session, fmt::format("Text styles: {}", fmt::join(names, ", ")));
        return Step::Continue;
      }
      const std::string_view name = base::trim_unicode(*typed);
      for (const doc::TextStyle& s : slot->drawing->text_styles)
        if (base::ascii_iequal(s.name, name)) {
          // The drawing's own spelling is stored, not the typed one, as the match ignores ASCII
          // case. The height changes only when the style fixes one.
          setup_.style = s.name;
          if (auto h = style_fixed_height(session, s.name)) setup_.height = *h;
          step_ = 4;
          return Step::Continue;
        }
      return fail(fmt::format("Text style \"{}\" not found.", name));
    }
    case 7: {
      if (!point) return Step::Continue;
      const geom::Vec2 p{point->x, point->y};
      // attdef_build() makes the same test, but refusing here keeps second_ unset and the command
      // waiting for another end point. first_ is set by now because step 7 is entered only from a
      // pick at step 4.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::hypot(p.x - first_->x, p.y - first_->y) < 1e-12)
        return fail("The baseline's two ends must be different points.");
      second_ = p;
      return after_point(session);
    }
    case 8: {
      double h = 0.0;
      if (point) {
        // The height is the distance from the first point: with (0, 0) and a pick at (3, 4) it is
        // 5.
        h = std::hypot(point->x - first_->x, point->y - first_->y);
      } else if (typed) {
        const std::optional<double> parsed = parse_distance(*typed);
        if (!parsed || !header_real_accepted("TEXTSIZE", *parsed)) return fail(std::string(header_real_rule("TEXTSIZE").refusal));
        h = *parsed;
        // Only a typed height becomes the drawing's new TEXTSIZE, and it stays so even if the
        // command is cancelled later. A picked height applies to this definition alone.
        DocumentSlot* slot = session.current_document();
        if (slot) doc::set_drawing_header_var(slot->drawing, "TEXTSIZE", h);
      } else if (enter) {
        h = current_text_size(session);
      } else {
        return Step::Continue;
      }
      // Picking the first point again gives a distance of 0, which is refused here.
      if (!std::isfinite(h) || h <= 0.0) return fail("Requires a positive height.");
      setup_.height = h;
      // Fit ends here, as its angle comes from the baseline.
      if (align_or_fit(setup_.halign)) return finish(session);
      step_ = 9;
      return Step::Continue;
    }
    default: {
      if (point) {
        setup_.rotation = direction(*first_, {point->x, point->y});
      } else if (typed) {
        const DocumentSlot* slot = session.current_document();
        if (!slot) return std::unexpected(CommandError::no_active_document());
        // Typed angles are read with the drawing's own angle settings, so the same text can mean
        // different angles in different drawings.
        const std::optional<double> a = parse_angle_text(angle_settings(slot->drawing->header), *typed);
        if (!a || !std::isfinite(*a)) return fail(std::string(angle_required()));
        setup_.rotation = *a;
      } else if (enter) {
        setup_.rotation = 0.0;
      } else {
        return Step::Continue;
      }
      return finish(session);
    }
  }
}

// Builds the definition that a click at the cursor would lead to, working on copies so that moving
// the cursor never alters the real settings. An empty list means nothing to draw, as before a tag
// exists or when the build fails.
std::vector<doc::EntityKind> AttdefCommand::preview(Session&, geom::Vec2 cursor) {
  if (setup_.tag.empty()) return {};
  AttdefSettings setup = setup_;
  std::optional<geom::Vec2> first = first_, second = second_;
  switch (step_) {
    case 4:
      // With the first end still open there is no baseline, and attdef_build() would refuse Align
      // or Fit. Left text at the cursor stands in for it.
      if (align_or_fit(setup.halign)) setup.halign = H::Left;
      first = cursor;
      second.reset();
      break;
    case 7: second = cursor; break;
    // The lower bound keeps the height above zero while the cursor rests on the first point.
    case 8: setup.height = std::max(1e-9, std::hypot(cursor.x - first->x, cursor.y - first->y)); break;
    case 9: setup.rotation = direction(*first, cursor); break;
    default: return {};
  }
  if (!first) return {};
  auto def = attdef_build(setup, *first, second);
  if (!def) return {};
  return {doc::EntityKind(std::move(*def))};
}

Outcome start_attdef_preset(Session& session, const Json& args) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::not_available("attdef", "no drawing open"));
  // The arguments are checked before the command starts, so bad ones return an error without
  // touching the command that is running.
  std::expected<AttdefSettings, CommandError> setup = attdef_settings_from_args(session, args);
  if (!setup) return std::unexpected(setup.error());
  return start_prepared_command(session, "attdef", std::make_unique<AttdefCommand>(std::move(*setup), true), "ATTDEF");
}

}  // namespace quodra::engine
