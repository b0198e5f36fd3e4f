// LOTAREA and AREATABLE at the command line.
#include "engine/cmd/survey/lot_area_commands.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/handle.h"
#include "engine/cmd/survey/survey_commands.h"
#include "engine/cmd/survey/survey_internal.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using survey_detail::fail;

// Runs two dialogues that gather lots by object selection: one labels them with their areas, the
// other draws a table of them at a clicked corner. In both, input first offers the answer to
// scale_option_step, which claims it if it concerns the drawing scale; the rest goes to the
// selection or, once lots_ is filled, to the corner. The scale is kept in the session, so both
// commands share it and it outlasts each of them. asking_scale_ only marks that the next answer is
// a scale.
constexpr std::string_view kScaleAnswerError = "Enter a scale 1:n with n from 1 to 1000000.";

bool usable_scale(double n) { return std::isfinite(n) && n >= 1 && n <= 1000000; }

std::string plain(double v) { return fmt::format("{}", v); }

Prompt scale_prompt(const Session& session) {
  Prompt p = new_prompt("Specify the drawing scale 1:n", false, false, true, false, true);
  p.default_keyword = plain(current_survey_scale(session));
  return p;
}

// Says nothing when the result has no message text. The checks must come first, since get_ref
// throws on a value that isn't a string.
void echo_result(Session& session, const Json& result) {
  if (result.is_object() && result.contains("message") && result["message"].is_string())
    session_echo(session, result["message"].get_ref<const std::string&>());
}

Json handle_texts(const std::vector<doc::Handle>& handles) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  Json hs = Json::array();
  for (doc::Handle h : handles) hs.push_back(doc::handle_hex(h));
  return hs;
}

// Labels the lots; the step ends with the call's error when there is one.
StepResult lotarea_run(Session& session, const std::vector<doc::Handle>& handles) {
  // Goes through the same handler as the lotarea call, so both apply the same checks. No height is
  // passed, which leaves the text height to follow from the scale: at 1:250 it is 250 * 2.5 / 1000
  // = 0.625.
  auto r = lotarea_handler(session, Json{{"handles", handle_texts(handles)}, {"scale", current_survey_scale(session)}});
  if (!r) return std::unexpected(r.error());
  echo_result(session, *r);
  return Step::Done;
}

}  // namespace

// An empty result means the input wasn't about the scale and the caller must handle it. Cancel is
// tested first, so at the scale prompt it ends the whole command and not just the question. A
// refused answer returns before asking_scale is cleared, so the scale is asked for again.
std::optional<StepResult> scale_option_step(Session& session, const CommandInput& in, bool& asking_scale) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (asking_scale) {
    if (auto r = read_scale_answer(session, in); !r) return std::unexpected(r.error());
    asking_scale = false;
    return Step::Continue;
  }
  if (!is_scale_keyword(in)) return std::nullopt;
  asking_scale = true;
  return Step::Continue;
}

// Screens the stored value on every read, so a session whose scale was never set or is out of
// range still gives a usable number.
double current_survey_scale(const Session& session) {
  return usable_scale(session.survey_scale) ? session.survey_scale : 500;
}

std::expected<void, CommandError> read_scale_answer(Session& session, const CommandInput& input) {
  if (std::holds_alternative<CommandInput::Enter>(input.v)) return {};
  const std::optional<std::string_view> typed = typed_text(input);
  if (!typed) return std::unexpected(CommandError::message(std::string(kScaleAnswerError)));
  std::string_view text = base::trim_unicode(*typed);
  // "1:250", "1: 250" and "250" all come down to "250" here.
  if (text.starts_with("1:")) text = base::trim_unicode(text.substr(2));
  const std::optional<double> n = base::parse_decimal_real(text);
  if (!n || !usable_scale(*n)) return std::unexpected(CommandError::message(std::string(kScaleAnswerError)));
  // Written only after parsing and range check have passed, so a refused answer leaves the former
  // scale in force.
  session.survey_scale = *n;
  return {};
}

bool is_scale_keyword(const CommandInput& input) {
  const std::optional<std::string_view> typed = typed_text(input);
  if (!typed) return false;
  const std::string word = base::ascii_to_lower(base::trim_unicode(*typed));
  return word == "s" || word == "scale";
}

// Replaces the prompt's keywords instead of adding to them, so a prompt passed in loses any it
// had.
Prompt with_scale_option(Prompt prompt, double scale) {
  prompt.text = fmt::format("{} (scale 1:{})", prompt.text, plain(usable_scale(scale) ? scale : 500));
  prompt.keywords = {"Scale"};
  return prompt;
}

Prompt LotAreaCommand::prompt(Session& session) {
  if (asking_scale_) return scale_prompt(session);
  return with_scale_option(object_selection_prompt(selection_), current_survey_scale(session));
}

StepResult LotAreaCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) {
    const std::vector<doc::Handle> handles = selection_.selected;
    auto r = lotarea_run(session, handles);
    // The document's selection is cleared only after success; when the call is refused, the
    // objects stay selected.
    if (r) set_selection(session, {});
    return r;
  }
  return Step::Continue;
}

StepResult LotAreaCommand::input(Session& session, const CommandInput& in) {
  if (auto step = scale_option_step(session, in, asking_scale_)) return *step;
  SelectionStep step = select_objects_step(selection_, session, in);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
    auto r = lotarea_run(session, done->handles);
    if (r) set_selection(session, {});
    return r;
  }
  return Step::Continue;
}

Prompt AreaTableCommand::prompt(Session& session) {
  if (asking_scale_) return scale_prompt(session);
  // lots_ doubles as the stage: while it is empty objects are asked for, and once it is filled the
  // corner is.
  Prompt p = lots_ ? new_prompt("Specify table location", true, false, false, false, true)
                   : object_selection_prompt(selection_);
  return with_scale_option(std::move(p), current_survey_scale(session));
}

StepResult AreaTableCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) {
    // A copy, because areatable_take_lots takes a reference and resets selection_ when the lots
    // are refused.
    const std::vector<doc::Handle> handles = selection_.selected;
    return areatable_take_lots(session, handles);
  }
  return Step::Continue;
}

// Measures the lots once, before the corner is asked for. On a refusal lots_ stays empty and the
// selection starts over; here the document's selection is cleared in either case, unlike in
// LotAreaCommand.
StepResult AreaTableCommand::areatable_take_lots(Session& session, const std::vector<doc::Handle>& handles) {
  set_selection(session, {});
  auto lots = collect_lots(session, "areatable", handles);
  if (!lots) {
    selection_ = ObjectSelection{};
    return std::unexpected(lots.error());
  }
  lots_ = std::move(*lots);
  return Step::Continue;
}

StepResult AreaTableCommand::input(Session& session, const CommandInput& in) {
  if (auto step = scale_option_step(session, in, asking_scale_)) return *step;
  if (!lots_) {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return areatable_take_lots(session, done->handles);
    return Step::Continue;
  }
  // build_area_table takes its lots by value and sorts them, so it works on a copy and lots_ keeps
  // its order.
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    // A refused table keeps the lots, so another corner may be tried.
    auto r = build_area_table(session, *lots_, {p->x, p->y}, current_survey_scale(session), true);
    if (!r) return std::unexpected(r.error());
    echo_result(session, *r);
    return Step::Done;
  }
  // Scale words were already claimed above, so text that gets here is neither a point nor an
  // option.
  if (typed_text(in)) return fail("Point or option keyword required.");
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  return Step::Continue;
}

}  // namespace quodra::engine
