// LONGSECTION at the command line.
#include "engine/cmd/survey/long_section_command.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/helpers/result_echo.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Drives a dialogue that picks an alignment, shows the sheet's outline at the cursor and draws the
// section where the user clicks. start loads the ground surface, then either takes a preselected
// object or waits in Select. take_alignment fills alignment_ and moves to Locate, where a keyword
// opens one option stage and its answer, or Enter, leads back. Option values pass through
// set_option, which tries the layout before it replaces params_. The layout dereferences surface_
// and alignment_, so both must be set before Locate is reached.
StepResult fail(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

struct Option {
  std::string_view keyword;
  SectionStage stage;
};
// One table serves both the keywords offered at Locate and the match of the chosen one in input.
// That match is exact, including case, so the spelling here is what a keyword answer has to carry.
constexpr std::array<Option, 4> kOptions{{{"Hscale", SectionStage::Hscale},
                                          {"Vscale", SectionStage::Vscale},
                                          {"Interval", SectionStage::Interval},
                                          {"Datum", SectionStage::Datum}}};

// Typed text and a chosen keyword are read alike; a point, Enter or another kind of input gives
// nullopt. The view owns no characters, so it must not be kept beyond the step.
std::optional<std::string_view> typed_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  return std::nullopt;
}

// The default is display only: Enter in input leaves params_ as it is and never reads this text
// back.
Prompt number_prompt(std::string_view text, double value) {
  return prompt_with_default(new_prompt(text, false, true, true, false, true), fmt::format("{}", value));
}

// Lays out the whole sheet at the origin just to learn its width and height, so a layout that
// can't be made shows its error before a place is chosen. The zero offset puts the outline's
// corner right on the cursor.
std::expected<OutlineRect, CommandError> long_section_outline(const survey::GroundSurface& surface,
                                                              const AlignmentPath& path, const LongSectionParams& params) {
  auto laid = long_section_sheet(surface, path, params, {0, 0});
  if (!laid) return std::unexpected(laid.error());
  return OutlineRect{{0, 0}, laid->sheet.width, laid->sheet.height};
}

std::string datum_text(const std::optional<double>& datum) {
  return datum ? fmt::format("{:.3f}", *datum) : std::string("Auto");
}

}  // namespace

std::expected<double, std::string> read_section_option(SectionStage stage, std::string_view raw) {
  std::string_view text = base::trim_unicode(raw);
  switch (stage) {
    case SectionStage::Hscale:
    case SectionStage::Vscale: {
      // " 1: 250 " is trimmed to "1: 250", loses its prefix and is trimmed again to "250". Only
      // one prefix is taken off, so "1:1:250" still holds a colon and is refused below.
      if (text.starts_with("1:")) text = base::trim_unicode(text.substr(2));
      const std::optional<double> n = parse_distance(text);
      // A scale is a plain decimal; the length forms with feet and inches are no scale.
      const bool plain = !text.empty() && text.find_first_not_of("+-.0123456789eE") == std::string_view::npos;
      if (!plain || !n || !std::isfinite(*n) || *n < 1 || *n > 100000)
        return std::unexpected("Enter a scale 1:n with n from 1 to 100000.");
      return *n;
    }
    case SectionStage::Interval: {
      const std::optional<double> d = parse_distance(text);
      // The bound is written as a negated comparison because NaN fails every comparison and is
      // thus refused too. Zero and negative lengths fail the second test.
      if (!d || !(std::abs(*d) <= 1e9) || !(*d > 0)) return std::unexpected("Enter a length above zero, in metres.");
      return *d;
    }
    case SectionStage::Datum: {
      const std::optional<double> d = parse_distance(text);
      // Unlike the interval, a datum may be zero or negative, since ground can lie below level
      // zero.
      if (!d || !(std::abs(*d) <= 1e9)) return std::unexpected("Enter a datum level, such as 20, or Auto.");
      return *d;
    }
    // These stages take no typed value; they are listed so that the switch covers the whole enum,
    // and they end in the general message below.
    case SectionStage::Select:
    case SectionStage::Locate: break;
  }
  return std::unexpected("Enter a value.");
}

Prompt LongSectionCommand::prompt(Session&) {
  switch (stage_) {
    case SectionStage::Select: {
      Prompt p = object_selection_prompt(selection_);
      p.text = "Select alignment";
      return p;
    }
    case SectionStage::Locate: {
      std::vector<std::string> keywords;
      for (const Option& o : kOptions) keywords.emplace_back(o.keyword);
      return prompt_with_keywords(new_prompt("Specify section location", true, false, true, false, true), keywords);
    }
    case SectionStage::Hscale: return number_prompt("Horizontal scale 1:n", params_.hscale);
    case SectionStage::Vscale: return number_prompt("Vertical scale 1:n", params_.vscale);
    case SectionStage::Interval: return number_prompt("Station interval in metres", params_.interval);
    case SectionStage::Datum:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Datum level", false, true, true, false, true), {"Auto"}),
          params_.datum ? fmt::format("{}", *params_.datum) : std::string("Auto"));
  }
  // Reached only if stage_ holds no named stage, since each case above returns.
  return new_prompt("", false, false, false, false, true);
}

StepResult LongSectionCommand::start(Session& session) {
  surface_ = load_default_ground_surface(session);
  if (!surface_) return Step::Done;  // the reason is on the command line already
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) return take_alignment(session, selection_.selected);
  stage_ = SectionStage::Select;
  return Step::Continue;
}

// handles is taken by value because start passes selection_.selected, and the first statement here
// replaces selection_; a reference would lose its contents. stage_ moves on only after the checks
// pass, so a refused object leaves the command in Select.
StepResult LongSectionCommand::take_alignment(Session& session, std::vector<doc::Handle> handles) {
  selection_ = ObjectSelection{};
  set_selection(session, {});
  if (handles.size() != 1) return fail(fmt::format("{} objects selected: select one alignment", handles.size()));
  if (auto ok = check_in_current_space(session, "longsection", handles[0]); !ok) return std::unexpected(ok.error());
  auto path = alignment_path(session, handles[0]);
  if (!path) return std::unexpected(path.error());
  alignment_.emplace(handles[0], std::move(*path));
  stage_ = SectionStage::Locate;
  session_echo(session, fmt::format("Settings: H 1:{}, V 1:{}, a station every {} m, datum {}", params_.hscale,
                                    params_.vscale, params_.interval, datum_text(params_.datum)));
  // A layout that fails here is reported but doesn't refuse the alignment. The command still
  // reaches Locate, without an outline, so that an option can cure the cause: an alignment off the
  // surface, for instance, can be drawn once a datum is given.
  outlines_.clear();
  auto outline = long_section_outline(*surface_, alignment_->second, params_);
  if (outline) {
    outlines_.push_back(*outline);
  } else {
    session_echo(session, outline.error().text());
  }
  return Step::Continue;
}

// Tries the new values before keeping them. If an outline existed and the new values break it, the
// error is returned, params_ stays and stage_ still asks for the same option. If there was no
// outline to lose, the values are kept although the layout fails, so several options can be
// changed in turn until one works.
StepResult LongSectionCommand::set_option(Session& session, LongSectionParams next) {
  auto outline = long_section_outline(*surface_, alignment_->second, next);
  if (!outline) {
    if (!outlines_.empty()) return std::unexpected(outline.error());
    session_echo(session, outline.error().text());
  } else {
    outlines_ = {*outline};
  }
  params_ = next;
  stage_ = SectionStage::Locate;
  return Step::Continue;
}

StepResult LongSectionCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (stage_ == SectionStage::Select) {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return take_alignment(session, std::move(done->handles));
    return Step::Continue;
  }
  if (stage_ == SectionStage::Locate) {
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      // Guards the two dereferences below; in the normal order of stages both are set before
      // Locate.
      if (!surface_ || !alignment_) return Step::Done;
      auto r = draw_long_section(session, *surface_, alignment_->second, params_, {p->x, p->y});
      if (!r) return std::unexpected(r.error());
      echo_result_message(session, *r);
      return Step::Done;
    }
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      // A keyword that matches no row leaves stage_ at Locate, and the location is asked for
      // again.
      for (const Option& o : kOptions)
        if (k->text == o.keyword) stage_ = o.stage;
      return Step::Continue;
    }
    if (std::holds_alternative<CommandInput::Text>(in.v)) return fail("Point or option keyword required.");
    return enter ? Step::Done : Step::Continue;
  }
  // Enter at an option prompt keeps the current value and skips the layout, as nothing has
  // changed.
  if (enter) {
    stage_ = SectionStage::Locate;
    return Step::Continue;
  }
  const std::optional<std::string_view> typed = typed_text(in);
  if (!typed) return fail("Enter a value.");
  // The answer goes into a copy, so a refused value never reaches params_.
  LongSectionParams next = params_;
  if (base::ascii_iequal(base::trim_unicode(*typed), "auto") && std::holds_alternative<CommandInput::Keyword>(in.v)) {
    // An empty datum is how Auto is stored; datum_text and the prompt both show it that way.
    if (stage_ == SectionStage::Datum) next.datum.reset();
    return set_option(session, next);
  }
  auto value = read_section_option(stage_, *typed);
  if (!value) return fail(value.error());
  switch (stage_) {
    case SectionStage::Hscale: next.hscale = *value; break;
    case SectionStage::Vscale: next.vscale = *value; break;
    case SectionStage::Interval: next.interval = *value; break;
    case SectionStage::Datum: next.datum = *value; break;
    case SectionStage::Select:
    case SectionStage::Locate: break;
  }
  return set_option(session, next);
}

// Builds one closed rectangle per outline, only while a location is asked for. With the cursor at
// (10, 20), no offset and a sheet 200 by 80, the corners are (10, 20), (210, 20), (210, 100) and
// (10, 100).
std::vector<doc::EntityKind> LongSectionCommand::preview(Session&, geom::Vec2 c) {
  std::vector<doc::EntityKind> out;
  if (stage_ != SectionStage::Locate) return out;
  for (const OutlineRect& r : outlines_) {
    const geom::Vec2 o{c.x + r.offset.x, c.y + r.offset.y};
    doc::LwPolyline pl;
    for (geom::Vec2 v : {o, geom::Vec2{o.x + r.width, o.y}, geom::Vec2{o.x + r.width, o.y + r.height},
                         geom::Vec2{o.x, o.y + r.height}})
      pl.vertices.push_back(geom::PolyVertex{v});
    // The closed flag supplies the fourth side, so the first corner isn't repeated.
    pl.closed = true;
    out.emplace_back(std::move(pl));
  }
  return out;
}

std::vector<doc::Handle> LongSectionCommand::highlighted(Session&) {
  if (alignment_) return {alignment_->first};
  return {};
}

}  // namespace quodra::engine
