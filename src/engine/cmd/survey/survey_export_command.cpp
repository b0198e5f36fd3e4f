// SURVEYEXPORT at the command line.
#include "engine/cmd/survey/survey_export_command.h"

#include <fmt/format.h>

#include "engine/cmd/survey/levelled_points.h"
#include "engine/cmd/survey/survey_commands.h"
#include "engine/cmd/survey/survey_export.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_internal.h"
#include "engine/files/export_file_saving.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using survey_detail::kPreviewLines;


}  // namespace

std::string survey_point_count_phrase(std::uint64_t count) {
  return fmt::format("{} point{}", count, plural(count));
}

std::string survey_left_out_message(std::uint64_t count) {
  return survey_point_count_phrase(count) +
         " left out: a coordinate or level isn't a number within ±1e9, which SURVEYIMPORT couldn't read back.";
}

// The question follows from which members are set: no `points_` asks for objects, no `export_`
// asks for the order, and after that the file is asked for. `input` tests them in the same order,
// so the two must change together.
Prompt SurveyExportCommand::prompt(Session& session) {
  if (!points_) return object_selection_prompt(selection_);
  if (!export_) {
    std::vector<std::string> orders;
    for (survey::SurveyPointOrder o : survey::ALL_SURVEY_POINT_ORDERS) orders.emplace_back(survey::survey_point_order_name(o));
    // The default shown here must stay the order that `input` takes on Enter.
    return prompt_with_default(prompt_with_keywords(new_prompt("Column order?", false, false, true, false, true), orders),
                               "PENZD");
  }
  return export_file_prompt(pending_overwrite_, session, "Export Survey Points", "points", "txt");
}

StepResult SurveyExportCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) {
    // A copy, because `gather` takes a reference and replaces `selection_` when it fails.
    const std::vector<doc::Handle> handles = selection_.selected;
    return gather(session, handles);
  }
  return Step::Continue;
}

// Turns the selection into points and moves the command on to the column order. No radius is given
// and whole numbers are off, so "25.340" counts as level text but "25" does not.
StepResult SurveyExportCommand::gather(Session& session, const std::vector<doc::Handle>& handles) {
  set_selection(session, {});
  auto exported = export_survey_points(session, handles, std::nullopt, false);
  if (!exported) {
    // With a fresh selection and `points_` still unset, the command asks for objects again after
    // the error.
    selection_ = ObjectSelection{};
    return std::unexpected(exported.error());
  }
  // The note goes with what was gathered, as the other survey commands report it.
  if (auto note = units_note(session)) session_echo(session, *note);
  if (const std::uint64_t n = exported->ignored)
    session_echo_string(session, fmt::format("{} object{} had no level and {} left out.", n, plural(n), n == 1 ? "was" : "were"));
  if (exported->zero_levels) session_echo(session, zero_level_warning(exported->zero_levels));
  points_ = std::move(exported->points);
  return Step::Continue;
}

StepResult SurveyExportCommand::choose_order(Session& session, survey::SurveyPointOrder order) {
  SurveyExportText exported = survey_export_text(*points_, order);
  const std::uint64_t written = exported.lines;
  const std::uint64_t left_out = exported.left_out;
  // Every point was left out, so the command ends without asking for a file name.
  if (written == 0) {
    session_echo(session, survey_left_out_message(left_out));
    return Step::Done;
  }
  session_echo(session, survey_point_count_phrase(written) + " to write:");
  for (const std::string& line : survey_export_preview(exported.text)) session_echo(session, line);
  // The test also keeps the unsigned subtraction from wrapping when the preview has shown
  // everything.
  if (written > kPreviewLines) session_echo_string(session, fmt::format("… and {} more", written - kPreviewLines));
  if (left_out) session_echo(session, survey_left_out_message(left_out));
  // Setting `export_` moves the command on to the file name. It comes last because the text is
  // moved away here and the preview above still reads it.
  export_ = std::move(exported);
  return Step::Continue;
}

// Cancel is handled first, so it works at every question.
StepResult SurveyExportCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (!points_) {
    SelectionStep step = select_objects_step(selection_, session, in);
    // Finishing with nothing chosen ends the command quietly, without the error that `gather`
    // gives for objects that have no level.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return gather(session, done->handles);
    return Step::Continue;
  }
  if (!export_) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return choose_order(session, survey::SurveyPointOrder::PENZD);
    const std::optional<std::string_view> typed = typed_text(in);
    // Input that carries no text, such as a click, is ignored and the question stays.
    if (!typed) return Step::Continue;
    const std::optional<survey::SurveyPointOrder> order = survey::survey_point_order_from_name(*typed);
    // An unknown order keeps `points_`, so only the order has to be typed again.
    if (!order) return std::unexpected(CommandError::message("Enter one of " + survey::survey_point_order_names() + "."));
    return choose_order(session, *order);
  }
  // The text is kept in `export_` for as long as saving takes, since `pending_overwrite_` carries
  // a file name from one answer to the next.
  return save_export_file(pending_overwrite_, session, in, "txt", export_->text,
                          "Wrote " + survey_point_count_phrase(export_->lines) + " to");
}

}  // namespace quodra::engine
