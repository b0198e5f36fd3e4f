/*
 * Turns typed answers into plotter changes, one question at a time. The command holds one state:
 * prompt words the question for it, and input reads the answer and then moves to the next state,
 * finishes, or returns an error. An error leaves the state as it was, so the same question stands
 * and can be answered again. Names gathered on the way travel inside the states, and the change
 * itself is one call to plottermanager_handler at the last step, so nothing is changed before
 * that.
 */
#include "engine/cmd/plot/plotter_manager_command.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/layout.h"
#include "engine/cmd/plot/plotter_manager.h"
#include "engine/plotting/plot_devices.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

StepResult fail(std::string message) { return std::unexpected(CommandError::message(std::move(message))); }

// Echoes one line per device, such as "Pen (pdf, user, 26 paper sizes)".
void list_devices(Session& session) {
  for (const doc::PlotterConfig& c : list_plot_devices()) {
    const bool printer = c.output == doc::PlotOutput::Printer;
    // The output decides first: a system printer is called that whatever its name, and only then
    // does the name tell a built-in device from a user's own.
    const std::string_view kind = printer ? "system printer" : is_builtin_plot_device(c.name) ? "built-in" : "user";
    session_echo_string(session, fmt::format("{} ({}, {}, {} paper sizes)", doc::canonical_plot_device_name(c.name),
                                             doc::plot_output_name(c.output), kind, c.papers.size()));
  }
}

// The manager's refusal as the command line shows it.
std::expected<Json, CommandError> manage(Session& session, const Json& args) {
  // All changes go through the handler of the structured call, so its checks hold for typed
  // answers too; only the wording of the error differs.
  auto r = plottermanager_handler(session, args);
  if (!r) return std::unexpected(invalid_params_to_message(r.error()));
  return r;
}

}  // namespace

std::optional<std::string> typed_answer_text(const CommandInput& in) {
  std::string_view t;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v))
    t = k->text;
  else if (const auto* x = std::get_if<CommandInput::Text>(&in.v))
    t = x->text;
  else
    return std::nullopt;
  // The view points into the caller's input, which is why the result is returned as a copy. An
  // answer of blanks trims to nothing and counts as no answer.
  t = base::trim_unicode(t);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// Asks only and changes no state. The checks mirror the states one by one, and the last return
// serves the one that remains, PaperSize.
Prompt PlotterManagerCommand::prompt(Session&) {
  // Plotter and paper names hold blanks: the whole line is the answer.
  auto text = [](std::string_view t) {
    Prompt p = new_prompt(t, false, false, true, false, false);
    p.literal_text = true;
    return p;
  };
  using S = PlotterManagerState;
  if (std::holds_alternative<S::Menu>(state_.v)) {
    Prompt p = prompt_with_keywords(new_prompt("Enter a plotter option", false, false, false, false, true),
                                    {"?", "New", "Delete", "Paper"});
    p.default_keyword = "?";
    return p;
  }
  if (std::holds_alternative<S::NewName>(state_.v)) return text("Enter a name for the new plotter");
  if (std::holds_alternative<S::NewOutput>(state_.v)) {
    Prompt p = prompt_with_keywords(new_prompt("Enter the output", false, false, false, false, true), {"Pdf", "PNg", "Svg"});
    p.default_keyword = "Pdf";
    return p;
  }
  if (std::holds_alternative<S::DeleteName>(state_.v)) return text("Enter the plotter to delete");
  if (std::holds_alternative<S::PaperPlotter>(state_.v)) return text("Enter the plotter to add a paper size to");
  if (std::holds_alternative<S::PaperName>(state_.v)) return text("Enter the paper name");
  return text("Enter the paper width,height in mm");
}

// Returns Continue after a step that asks something more and Done once the list is shown or the
// change is made.
StepResult PlotterManagerCommand::input(Session& session, const CommandInput& in) {
  using S = PlotterManagerState;
  // Cancel is handled before the state is looked at, so it ends the command from every question.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const std::optional<std::string> text = typed_answer_text(in);
  if (std::holds_alternative<S::Menu>(state_.v)) {
    const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
    if (k && k->text == "New") state_.v = S::NewName{};
    else if (k && k->text == "Delete") state_.v = S::DeleteName{};
    else if (k && k->text == "Paper") state_.v = S::PaperPlotter{};
    else if (k || std::holds_alternative<CommandInput::Enter>(in.v)) {
      // Both the "?" keyword and a bare Enter end up here, as "?" is the prompt's default.
      list_devices(session);
      return Step::Done;
    } else {
      return fail("Invalid option keyword.");
    }
    return Step::Continue;
  }
  if (const auto* s = std::get_if<S::NewOutput>(&state_.v)) {
    // A bare Enter has no text, so the output falls back to "pdf", the default the prompt shows.
    auto r = manage(session, Json{{"action", "new"}, {"name", s->plotter}, {"output", text.value_or("pdf")}});
    if (!r) return std::unexpected(r.error());
    session_echo_string(session, fmt::format("Plotter \"{}\" created.", s->plotter));
    return Step::Done;
  }
  // From here on every question needs text. The test has to stay below the output question, where
  // an empty answer is allowed.
  if (!text) return fail("Requires a name.");
  if (std::holds_alternative<S::NewName>(state_.v)) {
    // Checked before the output is asked for, so that a taken name is reported at once and not
    // after a further answer.
    if (find_plot_device(*text)) return fail(fmt::format("Plotter \"{}\" already exists.", *text));
    state_.v = S::NewOutput{*text};
    return Step::Continue;
  }
  if (std::holds_alternative<S::DeleteName>(state_.v)) {
    auto r = manage(session, Json{{"action", "delete"}, {"name", *text}});
    if (!r) return std::unexpected(r.error());
    // Echoes the name the manager reports, which is the stored spelling and not the one typed.
    const Json* deleted = r->is_object() && r->contains("deleted") ? &r->at("deleted") : nullptr;
    session_echo_string(session, fmt::format("Plotter \"{}\" deleted.", deleted && deleted->is_string() ? deleted->get<std::string>() : ""));
    return Step::Done;
  }
  if (std::holds_alternative<S::PaperPlotter>(state_.v)) {
    auto device = find_plot_device(*text);
    if (!device) return fail(fmt::format("Plotter \"{}\" not found.", *text));
    if (is_builtin_plot_device(device->name))
      return fail(fmt::format("\"{}\" is built in; create a new plotter first.", doc::canonical_plot_device_name(device->name)));
    // Keeps the device's own spelling, so typing "pen" for a plotter named "Pen" gives messages
    // that say "Pen".
    state_.v = S::PaperName{device->name};
    return Step::Continue;
  }
  if (auto* s = std::get_if<S::PaperName>(&state_.v)) {
    // The new state is built from the old one before the assignment replaces it. After this line
    // `s` points at a state that is gone and must not be used.
    state_.v = S::PaperSize{std::move(s->plotter), *text};
    return Step::Continue;
  }
  // Every other state has returned above, so the get cannot find a different one.
  const auto& s = std::get<S::PaperSize>(state_.v);
  std::vector<double> sizes;
  std::string_view rest = *text;
  // Splits at each comma and reads the trimmed pieces: "210,297" gives 210, then 297, and stops as
  // no comma is left. "210" gives one size and "1,2,3" three, which the count below refuses.
  for (;;) {
    std::size_t comma = rest.find(',');
    auto v = parse_distance(base::trim_unicode(rest.substr(0, comma)));
    if (!v) return fail("Enter width,height in mm.");
    sizes.push_back(*v);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (sizes.size() != 2) return fail("Enter width,height in mm.");
  // JSON has no number for infinity or NaN, so such a size is passed on as null.
  auto number = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  auto r = manage(session, Json{{"action", "set"},
                                {"name", s.plotter},
                                {"paper", {{"name", s.paper}, {"width", number(sizes[0])}, {"height", number(sizes[1])}}}});
  if (!r) return std::unexpected(r.error());
  session_echo_string(session, fmt::format("Paper \"{}\" added to \"{}\".", s.paper, s.plotter));
  return Step::Done;
}

}  // namespace quodra::engine
