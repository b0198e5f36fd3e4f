// LONGSECTION and CROSSSECTION at the command line.
#include "engine/cmd/survey/section_commands.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <span>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/survey/survey_commands.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_internal.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "survey/point_file.h"

namespace quodra::engine {

namespace {

using survey_detail::fail;

// The Locate prompt offers the keywords in this order, and input() looks the chosen one up in the
// same table, so an entry added here is both offered and understood.
constexpr std::array<SectionOption, 4> kLongOptions{{{"Hscale", SectionStage::Hscale},
                                                     {"Vscale", SectionStage::Vscale},
                                                     {"Interval", SectionStage::Interval},
                                                     {"Datum", SectionStage::Datum}}};
// Cross sections have no Datum and long sections no Left, Right or Step, which is why input() can
// store those four values without testing `cross_`.
constexpr std::array<SectionOption, 6> kCrossOptions{{{"Interval", SectionStage::Interval},
                                                      {"Left", SectionStage::Left},
                                                      {"Right", SectionStage::Right},
                                                      {"Step", SectionStage::Step},
                                                      {"Hscale", SectionStage::Hscale},
                                                      {"Vscale", SectionStage::Vscale}}};

// The span points into the constant tables above, so it stays valid after the return. The two
// arrays differ in size and therefore in type, so a single conditional expression could not return
// them.
std::span<const SectionOption> options_of(bool cross) {
  if (cross) return kCrossOptions;
  return kLongOptions;
}

// The default is the value now in force, printed with as many digits as it needs to read back the
// same. It is only shown: on Enter, input() keeps the stored value and does not parse this text.
Prompt number_prompt(std::string_view text, double value) {
  return prompt_with_default(new_prompt(text, false, true, true, false, true), fmt::format("{}", value));
}

std::string datum_text(const std::optional<double>& datum) {
  return datum ? survey::format_survey_number(*datum) : std::string("Auto");
}

}  // namespace

// Reads without touching the command's state, so a refused value changes nothing. The limits
// depend on the stage; checks that need several settings together are left to set_option().
std::expected<double, std::string> read_section_option(SectionStage stage, std::string_view raw) {
  std::string_view text = base::trim_unicode(raw);
  switch (stage) {
    case SectionStage::Hscale:
    case SectionStage::Vscale: {
      // The second trim lets "1: 250" read as 250. Only one prefix is removed, so "1:1:50" still
      // holds a colon and is refused below.
      if (text.starts_with("1:")) text = base::trim_unicode(text.substr(2));
      const std::optional<double> n = parse_distance(text);
      // A scale is a plain decimal; the length forms with feet and inches are no scale.
      const bool plain = !text.empty() && text.find_first_not_of("+-.0123456789eE") == std::string_view::npos;
      // The finite test is needed because a NaN would pass both range comparisons. Both ends are
      // allowed: 1 and 100000 are taken, 0.5 is not.
      if (!plain || !n || !std::isfinite(*n) || *n < 1 || *n > 100000)
        return std::unexpected("Enter a scale 1:n with n from 1 to 100000.");
      return *n;
    }
    case SectionStage::Interval:
    case SectionStage::Step: {
      const std::optional<double> d = parse_distance(text);
      // The comparisons are written negated so that a NaN, which fails each of them, is refused
      // too. Zero is refused, as it could not serve as a spacing.
      if (!d || !(std::abs(*d) <= 1e9) || !(*d > 0)) return std::unexpected("Enter a length above zero, in metres.");
      return *d;
    }
    case SectionStage::Datum: {
      const std::optional<double> d = parse_distance(text);
      // A level may be zero or negative, so only its size is limited. The Auto keyword does not
      // get here; input() handles it first.
      if (!d || !(std::abs(*d) <= 1e9)) return std::unexpected("Enter a datum level, such as 20, or Auto.");
      return *d;
    }
    case SectionStage::Left:
    case SectionStage::Right: {
      const std::optional<double> d = parse_distance(text);
      // Zero is allowed here, unlike for a spacing: it leaves out one side of the alignment.
      if (!d || !(std::abs(*d) <= 1e9) || !(*d >= 0)) return std::unexpected("Enter a width of zero or more, in metres.");
      return *d;
    }
    // These stages ask for no number and end at the general message below. With each stage listed
    // and no default, a compiler can warn when a new one is added.
    case SectionStage::Select:
    case SectionStage::Locate: break;
  }
  return std::unexpected("Enter a value.");
}

Prompt SectionCommand::prompt(Session&) {
  const LongSectionParams& lp = params_.long_section;
  const CrossSectionParams& cp = params_.cross;
  switch (stage_) {
    case SectionStage::Select: {
      Prompt p = object_selection_prompt(selection_);
      p.text = "Select alignment";
      return p;
    }
    case SectionStage::Locate: {
      std::vector<std::string> keywords;
      for (const SectionOption& o : options_of(cross_)) keywords.emplace_back(o.keyword);
      return prompt_with_keywords(
          new_prompt(cross_ ? "Specify location of first section" : "Specify section location", true, false, true,
                     false, true),
          keywords);
    }
    case SectionStage::Hscale: return number_prompt("Horizontal scale 1:n", cross_ ? cp.hscale : lp.hscale);
    case SectionStage::Vscale: return number_prompt("Vertical scale 1:n", cross_ ? cp.vscale : lp.vscale);
    case SectionStage::Interval:
      return cross_ ? number_prompt("Interval between sections in metres", cp.interval)
                    : number_prompt("Station interval in metres", lp.interval);
    // Built apart from number_prompt() because it also offers a keyword, and an unset datum has to
    // show as Auto instead of a number.
    case SectionStage::Datum:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Datum level", false, true, true, false, true), {"Auto"}),
          lp.datum ? fmt::format("{}", *lp.datum) : std::string("Auto"));
    case SectionStage::Left: return number_prompt("Width left of the alignment in metres", cp.left);
    case SectionStage::Right: return number_prompt("Width right of the alignment in metres", cp.right);
    case SectionStage::Step: return number_prompt("Offset step in metres", cp.step);
  }
  return new_prompt("", false, false, false, false, true);
}

// The surface comes first, since without one there is nothing to draw and the command ends before
// asking for anything. A selection made beforehand skips the Select stage; if it is refused,
// `stage_` is still Select.
StepResult SectionCommand::start(Session& session) {
  surface_ = load_default_ground_surface(session);
  if (!surface_) return Step::Done;  // the reason is on the command line already
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) return take_selected(session, selection_.selected);
  stage_ = SectionStage::Select;
  return Step::Continue;
}

SectionStage match_section_option(std::string_view keyword, std::span<const SectionOption> options) {
  for (const SectionOption& o : options)
    if (keyword == o.keyword) return o.stage;
  return SectionStage::Locate;
}

// Both selections are emptied before the checks, so after a refusal the next pick starts from
// nothing. For that reason `handles` must not refer to the list inside `selection`, which the
// first line clears. The count is tested before handles[0] is read, so an empty list is refused as
// "0 objects selected".
std::expected<AlignmentPath, CommandError> take_alignment(Session& session, std::string_view command,
                                                          ObjectSelection& selection, const std::vector<doc::Handle>& handles) {
  selection = ObjectSelection{};
  set_selection(session, {});
  if (handles.size() != 1)
    return std::unexpected(CommandError::message(fmt::format("{} objects selected: select one alignment", handles.size())));
  if (auto ok = check_in_current_space(session, command, handles[0]); !ok) return std::unexpected(ok.error());
  return alignment_path(session, handles[0]);
}

// Takes the settings as an argument, not from `params_`, so that set_option() can try new ones
// before storing them. Without a surface or an alignment the result is an empty list, not an
// error. The whole section is computed although only its width and height are kept.
std::expected<std::vector<OutlineRect>, CommandError> SectionCommand::longsection_outline(const Params& params) const {
  if (!surface_ || !alignment_) return std::vector<OutlineRect>{};
  auto plan = compute_long_section(params.long_section, *surface_, alignment_->second);
  if (!plan) return std::unexpected(plan.error());
  return std::vector<OutlineRect>{{{0, 0}, plan->width, plan->height}};
}

// Corners are worked out for a drawing placed at (0, 0), which makes them offsets that
// frame_rectangles() can add to the cursor position.
std::expected<std::vector<OutlineRect>, CommandError> SectionCommand::crosssection_outlines(const Params& params) const {
  if (!surface_ || !alignment_) return std::vector<OutlineRect>{};
  auto layout = build_cross_sections(*surface_, alignment_->second.points, params.cross);
  if (!layout) return std::unexpected(layout.error());
  std::vector<OutlineRect> out;
  for (std::size_t i = 0; i < layout->sheets.size(); ++i)
    out.push_back({cross_section_corner(*layout, i, params.cross.columns, {0, 0}), layout->sheets[i].width,
                   layout->sheets[i].height});
  return out;
}

std::expected<std::vector<OutlineRect>, CommandError> SectionCommand::outlines_for(const Params& params) const {
  return cross_ ? crosssection_outlines(params) : longsection_outline(params);
}

// Once take_alignment() succeeds there is exactly one handle, so handles[0] exists. The formatted
// settings text lives until the call ends, long enough for the string_view parameter.
StepResult SectionCommand::longsection_take_alignment(Session& session, const std::vector<doc::Handle>& handles) {
  auto path = take_alignment(session, "longsection", selection_, handles);
  if (!path) return std::unexpected(path.error());
  const LongSectionParams& lp = params_.long_section;
  return alignment_taken(session, handles[0], std::move(*path),
                         fmt::format("Settings: H 1:{}, V 1:{}, a station every {} m, datum {}", lp.hscale, lp.vscale,
                                     lp.interval, datum_text(lp.datum)));
}

StepResult SectionCommand::crosssection_take_alignment(Session& session, const std::vector<doc::Handle>& handles) {
  auto path = take_alignment(session, "crosssection", selection_, handles);
  if (!path) return std::unexpected(path.error());
  const CrossSectionParams& cp = params_.cross;
  return alignment_taken(session, handles[0], std::move(*path),
                         fmt::format("Settings: H 1:{}, V 1:{}, a section every {} m, {} m left and {} m right, "
                                     "offsets every {} m",
                                     cp.hscale, cp.vscale, cp.interval, cp.left, cp.right, cp.step));
}

// `handles` is taken by value on purpose: start() passes the list inside `selection_`, which
// take_alignment() resets while the handles are still needed.
StepResult SectionCommand::take_selected(Session& session, std::vector<doc::Handle> handles) {
  return cross_ ? crosssection_take_alignment(session, handles) : longsection_take_alignment(session, handles);
}

// The alignment is stored before outlines_for() runs, because that function returns an empty list
// without one. If the outlines fail, the message is echoed and the command still goes on to
// Locate, without a preview, so that the options can be changed until the section can be drawn.
StepResult SectionCommand::alignment_taken(Session& session, doc::Handle handle, AlignmentPath path,
                                           std::string_view settings) {
  alignment_.emplace(handle, std::move(path));
  stage_ = SectionStage::Locate;
  session_echo(session, settings);
  outlines_.clear();
  auto outlines = outlines_for(params_);
  if (outlines) {
    outlines_ = std::move(*outlines);
  } else {
    session_echo(session, outlines.error().text());
  }
  return Step::Continue;
}

// Tries the new settings and stores them only after the checks. If they give no outline while the
// present ones do, they are refused, and `params_`, `outlines_` and `stage_` stay as they were. If
// there was no outline before either, they are kept and the message is echoed, so settings that
// fail together can be corrected one at a time.
StepResult SectionCommand::set_option(Session& session, const Params& next) {
  if (cross_)
    if (auto wide = check_section_width(next.cross.left, next.cross.right); !wide) return fail(wide.error());
  auto outlines = outlines_for(next);
  if (!outlines) {
    if (!outlines_.empty()) return std::unexpected(outlines.error());
    session_echo(session, outlines.error().text());
  } else {
    outlines_ = std::move(*outlines);
  }
  params_ = next;
  stage_ = SectionStage::Locate;
  return Step::Continue;
}

// An error leaves the stage at Locate with the alignment and settings kept, so another point or
// option can follow; only a finished drawing ends the command.
StepResult SectionCommand::draw(Session& session, geom::Vec2 at) {
  if (!surface_ || !alignment_) return Step::Done;
  auto r = cross_ ? draw_cross_sections(session, *surface_, alignment_->second.points, params_.cross, at)
                  : draw_long_section(session, *surface_, alignment_->second, params_.long_section, at);
  if (!r) return std::unexpected(r.error());
  echo_result_message(session, *r);
  return Step::Done;
}

// Cancel is tested first and so works in each stage. Select and Locate then handle their own input
// and return, which leaves the rest of the function to the option stages.
StepResult SectionCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (stage_ == SectionStage::Select) {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return take_selected(session, std::move(done->handles));
    return Step::Continue;
  }
  if (stage_ == SectionStage::Locate) {
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return draw(session, {p->x, p->y});
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      // A keyword that is not in this command's table gives Locate again, so the same prompt
      // returns.
      stage_ = match_section_option(k->text, options_of(cross_));
      return Step::Continue;
    }
    if (std::holds_alternative<CommandInput::Text>(in.v)) return fail("Point or option keyword required.");
    // Enter without a point ends the command with nothing drawn.
    return enter ? Step::Done : Step::Continue;
  }
  // Enter keeps the value shown as the default; nothing changed, so the outlines need no new
  // computation.
  if (enter) {
    stage_ = SectionStage::Locate;
    return Step::Continue;
  }
  const std::optional<std::string_view> typed = typed_text(in);
  if (!typed) return fail("Enter a value.");
  // Edits go into a copy, so a refused value leaves `params_` alone.
  Params next = params_;
  // Auto counts only when it arrives as a keyword, in upper or lower case. It clears the datum at
  // the Datum stage; at another stage the settings go on unchanged and the command returns to
  // Locate.
  if (base::ascii_iequal(base::trim_unicode(*typed), "auto") && std::holds_alternative<CommandInput::Keyword>(in.v)) {
    if (stage_ == SectionStage::Datum) next.long_section.datum.reset();
    return set_option(session, next);
  }
  auto value = read_section_option(stage_, *typed);
  if (!value) return fail(value.error());
  LongSectionParams& lp = next.long_section;
  CrossSectionParams& cp = next.cross;
  switch (stage_) {
    // The conditional in parentheses yields the field itself, so the assignment writes to the
    // settings of the running command and leaves the other set alone.
    case SectionStage::Hscale: (cross_ ? cp.hscale : lp.hscale) = *value; break;
    case SectionStage::Vscale: (cross_ ? cp.vscale : lp.vscale) = *value; break;
    case SectionStage::Interval: (cross_ ? cp.interval : lp.interval) = *value; break;
    case SectionStage::Datum: lp.datum = *value; break;
    case SectionStage::Left: cp.left = *value; break;
    case SectionStage::Right: cp.right = *value; break;
    case SectionStage::Step: cp.step = *value; break;
    case SectionStage::Select:
    case SectionStage::Locate: break;
  }
  return set_option(session, next);
}

// Corners run counter-clockwise from the bottom left, and the closed flag draws the fourth side
// without repeating a vertex. With base (100, 50), offset (10, 0), width 30 and height 20 they are
// (110, 50), (140, 50), (140, 70) and (110, 70).
std::vector<doc::EntityKind> frame_rectangles(geom::Vec2 base, const std::vector<OutlineRect>& frames) {
  std::vector<doc::EntityKind> out;
  for (const OutlineRect& r : frames) {
    const geom::Vec2 o{base.x + r.offset.x, base.y + r.offset.y};
    doc::LwPolyline pl;
    for (geom::Vec2 v : {o, geom::Vec2{o.x + r.width, o.y}, geom::Vec2{o.x + r.width, o.y + r.height},
                         geom::Vec2{o.x, o.y + r.height}})
      pl.vertices.push_back(geom::PolyVertex{v});
    pl.closed = true;
    out.emplace_back(std::move(pl));
  }
  return out;
}

// Shifts the stored outlines to the cursor instead of computing the sections again for each move.
// `outlines_` therefore has to be renewed whenever the alignment or the settings change.
std::vector<doc::EntityKind> SectionCommand::preview(Session&, geom::Vec2 c) {
  if (stage_ != SectionStage::Locate) return {};
  return frame_rectangles(c, outlines_);
}

// The alignment stays highlighted while option values are asked for too, since it is not cleared
// once taken.
std::vector<doc::Handle> SectionCommand::highlighted(Session&) {
  if (alignment_) return {alignment_->first};
  return {};
}

}  // namespace quodra::engine
