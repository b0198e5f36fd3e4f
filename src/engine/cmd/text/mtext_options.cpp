// MTEXT option steps.
#include "engine/cmd/text/mtext_options.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/cmd/text/mtext_args.h"
#include "engine/cmd/text/text_edit_helpers.h"
#include "engine/cmd/text/text_internal.h"
#include "engine/session/session.h"
#include "engine/sysvars/header_real_rules.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "text/mtext_paragraph.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using text_detail::fail;

// Indexed by attachment number minus one: 1 is TL, 5 is MC, 9 is BR. The row-by-row order must
// stay in step with the numbers `parse_attach_keyword` returns.
constexpr const char* kAttachWords[] = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};

// Keeps trailing zeros, so 2.5 shows as "2.5000", unlike `format_trimmed_number`.
std::string four(double v) { return fmt::format("{:.4f}", v); }

// Only prompts that take a point get a base point. It is the same first corner from which
// `mtext_option_input` measures the picked point.
Prompt asking(std::string_view text, bool point, bool number, geom::Vec2 first) {
  Prompt p = new_prompt(text, point, number, false, false, true);
  if (point) p.base_point = first;
  return p;
}

// `shown` is display only for the steps that use this: on Enter they leave the setting alone and
// don't parse the shown word.
Prompt choosing(std::string_view text, std::vector<std::string> keywords, std::string shown) {
  Prompt p = prompt_with_keywords(new_prompt(text, false, false, false, false, true), keywords);
  p.default_keyword = std::move(shown);
  return p;
}

// A flattened view of one input. The input holds one alternative at a time, so at most one of the
// three members is filled.
struct Answer {
  // Points into the CommandInput that was read, so an Answer must not outlive it.
  const CommandInput::Point* point = nullptr;
  std::optional<std::string> text;  // a keyword or typed text, trimmed
  bool enter = false;
};

Answer read(const CommandInput& in) {
  Answer a;
  a.point = std::get_if<CommandInput::Point>(&in.v);
  // Keywords and typed text both land in `text`. Steps that must tell them apart test `input.v`
  // again.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) a.text = std::string(base::trim_unicode(k->text));
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) a.text = std::string(base::trim_unicode(t->text));
  a.enter = std::holds_alternative<CommandInput::Enter>(in.v);
  return a;
}

// Along and across the text from the first corner.
double along(const MTextSettings& s, geom::Vec2 first, const CommandInput::Point& p) {
  // Projects the offset from the corner onto the text direction. The absolute value lets the pick
  // lie on either side: with rotation 0, corner (2, 1) and point (-3, 9) give 5.
  return std::fabs((p.x - first.x) * std::cos(s.rotation) + (p.y - first.y) * std::sin(s.rotation));
}
double across(const MTextSettings& s, geom::Vec2 first, const CommandInput::Point& p) {
  // The component at right angles to `along`: the same corner (2, 1) and point (-3, 9) give 8.
  return std::fabs((p.y - first.y) * std::cos(s.rotation) - (p.x - first.x) * std::sin(s.rotation));
}

// A point's measure, a typed distance or, on Enter, the fallback; none when unreadable.
std::optional<double> value_of(const Answer& a, double measure_of_point, std::optional<double> on_enter) {
  // The measure is computed by the caller before this call, so callers pass 0.0 when there is no
  // point; that 0.0 is never returned, because this test comes first.
  if (a.point) return measure_of_point;
  if (a.enter) return on_enter;
  if (a.text) return parse_distance(*a.text);
  return std::nullopt;
}

// Creates default columns on first use, so the later column steps can write without depending on
// step 7 having run. Call it only once the value is accepted, since the call itself changes the
// settings.
doc::MTextColumns& columns_of(MTextSettings& s) {
  if (!s.columns) s.columns = doc::MTextColumns{};
  return *s.columns;
}

}  // namespace

std::string format_trimmed_number(double value) { return text::format_code_number(value); }

std::optional<std::uint8_t> mtext_option_keyword(std::string_view keyword) {
  static constexpr std::pair<std::string_view, std::uint8_t> kSteps[] = {
      {"Height", 0}, {"Justify", 1}, {"Line spacing", 2}, {"Rotation", 4}, {"Style", 5}, {"Width", 6}, {"Columns", 7}};
  // The match is exact, case included. Steps 3 and 8 to 11 have no word here because they are
  // reached only from step 2 or step 7.
  for (const auto& [word, step] : kSteps)
    if (keyword == word) return step;
  return std::nullopt;
}

// The step numbers are shared with `mtext_option_input`, so a step added or moved here must change
// there too. The defaults of steps 8, 9 and 11 use the same conditions as the Enter handling
// there, so that Enter gives what was shown.
Prompt mtext_option_prompt(std::uint8_t step, const MTextSettings& s, geom::Vec2 first) {
  const bool is_static = s.columns && s.columns->kind == doc::MTextColumnKind::Static;
  switch (step) {
    case 0: {
      Prompt p = asking("Specify height", true, true, first);
      p.default_keyword = four(s.height);
      return p;
    }
    case 1:
      // The clamp keeps the index within 0 to 8 whatever the settings hold: an attachment of 0
      // shows TL, one of 12 shows BR.
      return choosing("Enter justification", {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"},
                      kAttachWords[std::clamp<int>(s.attach, 1, 9) - 1]);
    case 2: return choosing("Enter line spacing type", {"At least", "Exactly"}, s.line_spacing_exact ? "Exactly" : "At least");
    case 3: {
      Prompt p = new_prompt("Enter line spacing factor or distance", false, true, true, false, true);
      // The "x" marks a factor. Without it the input step would read the same number as a distance
      // between lines.
      p.default_keyword = format_trimmed_number(s.line_spacing) + "x";
      return p;
    }
    case 4: {
      Prompt p = asking("Specify rotation angle", true, true, first);
      // The rotation is held in radians and shown in degrees: pi/2 shows as 90.
      p.default_keyword = format_trimmed_number(s.rotation * 57.29577951308232);
      return p;
    }
    case 5: {
      Prompt p = prompt_with_keywords(new_prompt("Enter style name", false, false, true, false, true), {"?"});
      p.default_keyword = s.style;
      return p;
    }
    case 6: return asking("Specify width", true, true, first);
    case 7:
      return choosing("Enter column type", {"Dynamic", "Static", "No"},
                      !s.columns ? "No" : s.columns->kind == doc::MTextColumnKind::Dynamic ? "Dynamic" : "Static");
    case 8: {
      Prompt p = asking(is_static ? "Specify total width" : "Specify column width", true, true, first);
      // Static columns show the larger of the two widths: a width of 10 with a total of 25 gives
      // "25.0000". With no positive width nothing is shown, and Enter is then refused by the input
      // step.
      if (s.width && *s.width > 0.0) p.default_keyword = four(is_static ? std::max(*s.width, s.total_width) : *s.width);
      return p;
    }
    case 9: {
      Prompt p = asking("Specify number of columns", false, true, first);
      // Counts below 3 show as 2, and so do missing columns; a stored count of 1 is therefore not
      // offered again.
      p.default_keyword = std::to_string(s.columns && s.columns->count >= 3 ? s.columns->count : 2);
      return p;
    }
    case 10: {
      Prompt p = asking("Specify gutter width", true, true, first);
      p.default_keyword = four(s.columns ? s.columns->gutter : s.height);
      return p;
    }
    default: {
      Prompt p = asking("Specify column height", true, true, first);
      // A height of 0 means none has been set yet, as in the columns step 7 creates, so no default
      // is shown.
      if (s.columns && s.columns->height > 0.0) p.default_keyword = four(s.columns->height);
      return p;
    }
  }
}

// Returning the current step asks it again. Step 2 leads to 3 and then the corner; step 7 leads to
// 8, then 9 for static columns only, then 10, 11 and the corner; the rest go straight to the
// corner. Each column step stores its own value, so a refusal late in the chain doesn't undo the
// earlier ones.
std::expected<std::uint8_t, CommandError> mtext_option_input(std::uint8_t step, Session& session,
                                                             const CommandInput& input, MTextSettings& s,
                                                             geom::Vec2 first) {
  const Answer a = read(input);
  // May be null. Steps 0 and 5 refuse without a drawing, step 4 falls back to an empty header, and
  // the others don't need one.
  DocumentSlot* slot = session.current_document();
  const bool dynamic = s.columns && s.columns->kind == doc::MTextColumnKind::Dynamic;
  switch (step) {
    case 0: {
      if (a.enter) return kMTextCornerStep;
      // A picked height is the straight distance from the corner whatever the rotation: an offset
      // of (3, 4) gives 5.
      const std::optional<double> h =
          value_of(a, a.point ? std::hypot(a.point->x - first.x, a.point->y - first.y) : 0.0, std::nullopt);
      if (!a.point && !a.text) return step;
      // The value also goes into the header below, so it has to pass the rule for TEXTSIZE, which
      // supplies the refusal text as well.
      if (!h || !header_real_accepted("TEXTSIZE", *h)) return fail(std::string(header_real_rule("TEXTSIZE").refusal));
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      s.height = *h;
      // Makes the height the drawing's current one, which `current_text_height` then returns for
      // later text.
      doc::set_drawing_header_var(slot->drawing, "TEXTSIZE", *h);
      return kMTextCornerStep;
    }
    case 1: {
      if (a.enter) return kMTextCornerStep;
      const auto attach = a.text ? parse_attach_keyword(*a.text) : std::nullopt;
      if (!attach) return fail("Invalid option keyword.");
      s.attach = *attach;
      return kMTextCornerStep;
    }
    case 2: {
      // Enter keeps the type but still goes on to ask for the factor.
      if (a.enter) return 3;
      const std::string word = a.text ? base::ascii_to_lower(*a.text) : "";
      if (word == "a" || word == "at" || word == "at least") {
        s.line_spacing_exact = false;
      } else if (word == "e" || word == "exactly") {
        s.line_spacing_exact = true;
      } else {
        return fail("Invalid option keyword.");
      }
      return 3;
    }
    case 3: {
      if (a.enter) return kMTextCornerStep;
      // Lets only typed text through, which also guarantees that `a.text` is filled for the
      // dereference below.
      if (!std::holds_alternative<CommandInput::Text>(input.v)) return step;
      const std::string& t = *a.text;
      std::optional<double> factor;
      if (!t.empty() && (t.back() == 'x' || t.back() == 'X')) {
        factor = parse_distance(t.substr(0, t.size() - 1));
      } else if (const auto d = parse_distance(t)) {
        // Single spacing is 5/3 of the text height. With height 3 that is 5, so a typed distance
        // of 7.5 becomes a factor of 1.5.
        factor = *d / (s.height * 5.0 / 3.0);
      }
      // The small margins keep 0.25 and 4 acceptable after rounding in the division above. Written
      // as a negated range, the test also refuses NaN.
      if (!factor || !(*factor >= 0.249999999 && *factor <= 4.000000001))
        return fail("Requires a factor between 0.25x and 4x, or a distance.");
      s.line_spacing = *factor;
      return kMTextCornerStep;
    }
    case 4: {
      if (a.enter) return kMTextCornerStep;
      if (a.point) {
        s.rotation = direction_angle(first, {a.point->x, a.point->y});
        return kMTextCornerStep;
      }
      if (!a.text) return step;
      const doc::HeaderMap header = slot && slot->drawing ? slot->drawing->header : doc::HeaderMap{};
      // Typed angles are read under the drawing's own angle settings, taken from its header.
      const std::optional<double> r = parse_angle_text(angle_settings(header), *a.text);
      if (!r || !std::isfinite(*r)) return fail(std::string(angle_required()));
      s.rotation = *r;
      return kMTextCornerStep;
    }
    case 5: {
      if (a.enter) return kMTextCornerStep;
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      const std::string name = a.text.value_or("");
      // Lists the styles and stays on this step, so a name can be given next.
      if (name == "?") {
        std::string names;
        for (const doc::TextStyle& t : slot->drawing->text_styles) names += (names.empty() ? "" : ", ") + t.name;
        session_echo(session, "Text styles: " + names);
        return step;
      }
      const doc::TextStyle* found = doc::text_style_by_name(*slot->drawing, name);
      if (!found) return fail("Cannot find text style \"" + name + "\".");
      // Stores the name as the drawing spells it, not as it was typed.
      s.style = found->name;
      return kMTextCornerStep;
    }
    case 6: {
      if (a.enter) return kMTextCornerStep;
      if (a.point) {
        s.width = along(s, first, *a.point);
        return kMTextCornerStep;
      }
      if (!a.text) return step;
      const auto w = parse_distance(*a.text);
      // Zero is accepted here, but step 8 doesn't count it as a usable default.
      if (!w || !std::isfinite(*w) || *w < 0.0) return fail("Requires a non-negative width.");
      s.width = *w;
      return kMTextCornerStep;
    }
    case 7: {
      if (a.enter) return kMTextCornerStep;
      const std::string word = a.text ? base::ascii_to_lower(*a.text) : "";
      const bool d = word == "d" || word == "dynamic", st = word == "s" || word == "static";
      if (word == "n" || word == "no") {
        s.columns.reset();
        return kMTextCornerStep;
      }
      // Must come before the columns are created, or a mistyped word would leave column settings
      // behind.
      if (!d && !st) return fail("Invalid option keyword.");
      // Only new columns get these starting values. Switching the type of existing ones keeps
      // their gutter, height and count.
      if (!s.columns) {
        doc::MTextColumns c;
        c.gutter = s.height;
        c.height = 0.0;
        c.count = 2;
        s.columns = c;
      }
      s.columns->kind = d ? doc::MTextColumnKind::Dynamic : doc::MTextColumnKind::Static;
      s.columns->heights.clear();
      s.columns->auto_height = d;
      return 8;
    }
    case 8: {
      const bool is_static = s.columns && s.columns->kind == doc::MTextColumnKind::Static;
      std::optional<double> shown;
      // Enter takes the value at full precision, not the four decimals on display.
      if (s.width && *s.width > 0.0) shown = is_static ? std::max(*s.width, s.total_width) : *s.width;
      // `read` puts keywords into `text`, where `value_of` would try to parse them as a distance,
      // so they are turned away first.
      if (std::holds_alternative<CommandInput::Keyword>(input.v)) return fail("Requires a positive value.");
      const auto v = value_of(a, a.point ? along(s, first, *a.point) : 0.0, shown);
      if (!a.point && !a.text && !a.enter) return step;
      if (!v || !std::isfinite(*v) || !(*v > 0.0)) return fail("Requires a positive value.");
      if (is_static) {
        s.total_width = *v;
        return 9;
      }
      s.width = *v;
      return 10;
    }
    case 9: {
      const double shown = s.columns && s.columns->count >= 3 ? s.columns->count : 2;
      std::optional<double> v;
      if (a.enter) v = shown;
      else if (std::holds_alternative<CommandInput::Text>(input.v)) v = parse_distance(*a.text);
      // The range test also refuses NaN and guarantees that the cast to 16 bits below is exact.
      // 2.5 fails the floor comparison.
      if (!v || !(*v >= 1.0 && *v <= 100.0) || std::floor(*v) != *v)
        return fail("Requires a whole number of columns from 1 to 100.");
      columns_of(s).count = static_cast<std::uint16_t>(*v);
      return 10;
    }
    case 10: {
      if (std::holds_alternative<CommandInput::Keyword>(input.v)) return fail("Requires a gutter width of 0 or more.");
      const std::optional<double> current = s.columns ? std::optional<double>(s.columns->gutter) : std::nullopt;
      const auto v = value_of(a, a.point ? along(s, first, *a.point) : 0.0, current);
      if (!a.point && !a.text && !a.enter) return step;
      if (!v || !std::isfinite(*v) || *v < 0.0) return fail("Requires a gutter width of 0 or more.");
      // Dynamic columns already have a width of their own from step 8, so no fit has to be
      // checked.
      if (dynamic) {
        columns_of(s).gutter = *v;
        return 11;
      }
      const double count = s.columns && s.columns->count > 0 ? s.columns->count : 1;
      // Shares out what the gutters leave: a total of 32 with gutter 1 and 3 columns gives (32 -
      // 2) / 3 = 10. One column takes the whole total.
      const double width = (s.total_width - *v * (count - 1)) / count;
      // Tested before either value is stored. A total of 10 with gutter 5 and 3 columns leaves 0
      // and is refused.
      if (!std::isfinite(width) || !(width > 0.0)) return fail("The columns and gutters don't fit in the total width.");
      s.width = width;
      columns_of(s).gutter = *v;
      return 11;
    }
    default: {
      if (std::holds_alternative<CommandInput::Keyword>(input.v)) return fail("Requires a positive value.");
      const std::optional<double> current =
          s.columns && s.columns->height > 0.0 ? std::optional<double>(s.columns->height) : std::nullopt;
      // Column height runs across the text lines, hence `across` where the width steps use
      // `along`.
      const auto v = value_of(a, a.point ? across(s, first, *a.point) : 0.0, current);
      if (!a.point && !a.text && !a.enter) return step;
      if (!v || !std::isfinite(*v) || !(*v > 0.0)) return fail("Requires a positive value.");
      columns_of(s).height = *v;
      return kMTextCornerStep;
    }
  }
}

}  // namespace quodra::engine
