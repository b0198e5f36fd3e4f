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

void list_devices(Session& session) {
  for (const doc::PlotterConfig& c : list_plot_devices()) {
    const bool printer = c.output == doc::PlotOutput::Printer;
    const std::string_view kind = printer ? "system printer" : is_builtin_plot_device(c.name) ? "built-in" : "user";
    session_echo_string(session, fmt::format("{} ({}, {}, {} paper sizes)", doc::canonical_plot_device_name(c.name),
                                             doc::plot_output_name(c.output), kind, c.papers.size()));
  }
}

// The manager's refusal as the command line shows it.
std::expected<Json, CommandError> manage(Session& session, const Json& args) {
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
  t = base::trim_unicode(t);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

Prompt PlotterManagerCommand::prompt(Session&) {
  // Plotter and paper names hold blanks: the whole line is the answer.
  auto text = [](std::string_view t) {
    Prompt p = new_prompt(t, false, false, true, false, false);
    p.literal_text = true;
    return p;
  };
  switch (state_) {
    case State::Menu: {
      Prompt p = prompt_with_keywords(new_prompt("Enter a plotter option", false, false, false, false, true),
                                      {"?", "New", "Delete", "Paper"});
      p.default_keyword = "?";
      return p;
    }
    case State::NewName: return text("Enter a name for the new plotter");
    case State::NewOutput: {
      Prompt p = prompt_with_keywords(new_prompt("Enter the output", false, false, false, false, true), {"Pdf", "PNg", "Svg"});
      p.default_keyword = "Pdf";
      return p;
    }
    case State::DeleteName: return text("Enter the plotter to delete");
    case State::PaperPlotter: return text("Enter the plotter to add a paper size to");
    case State::PaperName: return text("Enter the paper name");
    case State::PaperSize: return text("Enter the paper width,height in mm");
  }
  return text("");
}

StepResult PlotterManagerCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const std::optional<std::string> text = typed_answer_text(in);
  if (state_ != State::Menu && state_ != State::NewOutput && !text) return fail("Requires a name.");
  switch (state_) {
    case State::Menu: {
      const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
      if (k && k->text == "New") state_ = State::NewName;
      else if (k && k->text == "Delete") state_ = State::DeleteName;
      else if (k && k->text == "Paper") state_ = State::PaperPlotter;
      else if (k || std::holds_alternative<CommandInput::Enter>(in.v)) {
        list_devices(session);
        return Step::Done;
      } else {
        return fail("Invalid option keyword.");
      }
      return Step::Continue;
    }
    case State::NewName:
      if (find_plot_device(*text)) return fail(fmt::format("Plotter \"{}\" already exists.", *text));
      plotter_ = *text;
      state_ = State::NewOutput;
      return Step::Continue;
    case State::NewOutput: {
      auto r = manage(session, Json{{"action", "new"}, {"name", plotter_}, {"output", text.value_or("pdf")}});
      if (!r) return std::unexpected(r.error());
      session_echo_string(session, fmt::format("Plotter \"{}\" created.", plotter_));
      return Step::Done;
    }
    case State::DeleteName: {
      auto r = manage(session, Json{{"action", "delete"}, {"name", *text}});
      if (!r) return std::unexpected(r.error());
      const Json* deleted = r->is_object() && r->contains("deleted") ? &r->at("deleted") : nullptr;
      session_echo_string(session, fmt::format("Plotter \"{}\" deleted.", deleted && deleted->is_string() ? deleted->get<std::string>() : ""));
      return Step::Done;
    }
    case State::PaperPlotter: {
      auto device = find_plot_device(*text);
      if (!device) return fail(fmt::format("Plotter \"{}\" not found.", *text));
      if (is_builtin_plot_device(device->name))
        return fail(fmt::format("\"{}\" is built in; create a new plotter first.", doc::canonical_plot_device_name(device->name)));
      plotter_ = device->name;
      state_ = State::PaperName;
      return Step::Continue;
    }
    case State::PaperName:
      paper_ = *text;
      state_ = State::PaperSize;
      return Step::Continue;
    case State::PaperSize: {
      std::vector<double> sizes;
      std::string_view rest = *text;
      for (;;) {
        std::size_t comma = rest.find(',');
        auto v = parse_distance(base::trim_unicode(rest.substr(0, comma)));
        if (!v) return fail("Enter width,height in mm.");
        sizes.push_back(*v);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      if (sizes.size() != 2) return fail("Enter width,height in mm.");
      auto number = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
      auto r = manage(session, Json{{"action", "set"},
                                    {"name", plotter_},
                                    {"paper", {{"name", paper_}, {"width", number(sizes[0])}, {"height", number(sizes[1])}}}});
      if (!r) return std::unexpected(r.error());
      session_echo_string(session, fmt::format("Paper \"{}\" added to \"{}\".", paper_, plotter_));
      return Step::Done;
    }
  }
  return Step::Done;
}

}  // namespace quodra::engine
