/*
 * Collects a layout, an output device and, where one is needed, a file name, then passes them as
 * JSON to the `plot` command handler. prompt() words the question for the current state; input()
 * checks the answer, stores it and moves the state on. The order matters: the device default is
 * read from the chosen layout's page setup, and the default file name is built from both earlier
 * answers. A refused answer leaves the state as it was, so the same question stands.
 */
#include "engine/cmd/plot/plot_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/layout.h"
#include "engine/cmd/plot/plotter_manager.h"
#include "engine/cmd/plot/plotter_manager_command.h"
#include "engine/plotting/plot_devices.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

std::string current_layout_name(Session& session) {
  std::optional<std::string> space = current_space(session);
  return space ? *space : std::string("Model");
}

// "None" is the answer both without a document and without a page setup. For "model" the sheet
// stays empty, which is how page_setup_of is asked for model space.
std::string page_setup_device(Session& session, const std::string& layout) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return "None";
  std::optional<std::string_view> sheet;
  if (!base::ascii_iequal(layout, "model")) sheet = layout;
  auto page = doc::page_setup_of(*slot->drawing, sheet);
  return page ? doc::canonical_plot_device_name(page->device) : std::string("None");
}

// A device that find_plot_device doesn't know gets "pdf". For a printer the extension depends on
// the device's name, for other devices on their kind of output.
std::string file_extension(const std::string& device) {
  auto found = find_plot_device(device);
  if (!found) return "pdf";
  return std::string(found->output == doc::PlotOutput::Printer ? doc::print_file_extension(found->name)
                                                              : doc::plot_output_name(found->output));
}

Prompt literal(Prompt p) {
  p.literal_text = true;  // layout, device and file names hold blanks
  return p;
}

}  // namespace

Prompt PlotCommand::prompt(Session& session) {
  switch (state_) {
    case State::Layout:
      return literal(prompt_with_default(
          prompt_with_keywords(new_prompt("Enter a layout name", false, false, true, false, true), {"?"}),
          current_layout_name(session)));
    case State::Device:
      return literal(prompt_with_default(
          prompt_with_keywords(new_prompt("Enter an output device name", false, false, true, false, true), {"?"}),
          page_setup_device(session, layout_)));
    case State::File: {
      const DocumentSlot* slot = session.current_document();
      std::string stem = slot ? slot->title : std::string("Drawing");
      // Cuts the last extension only: "site.v2.dwg" on Layout1 with a PDF device is offered as
      // "site.v2-Layout1.pdf". A title whose only dot comes first, such as ".plan", is kept whole.
      if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
      return literal(prompt_with_default(new_prompt("Enter file name", false, false, true, false, true),
                                         fmt::format("{}-{}.{}", stem, layout_, file_extension(device_))));
    }
  }
  return new_prompt("", false, false, false, false, true);
}

// Leaves "device" out of the call when the answer was "none", and "path" when the plot goes
// straight to a printer. An answer with a text "message" echoes that instead of the path.
StepResult PlotCommand::plot(Session& session, const std::optional<std::string>& path) {
  Json args{{"layout", layout_}};
  if (!base::ascii_iequal(device_, "none")) args["device"] = device_;
  if (path) args["path"] = *path;
  auto r = run_command_handler(session, "plot", args);
  if (!r) return std::unexpected(invalid_params_to_message(r.error()));
  if (r->contains("message") && r->at("message").is_string())
    session_echo_string(session, fmt::format("{}: {}", device_, r->at("message").get<std::string>()));
  else if (r->contains("path"))
    session_echo_string(session, fmt::format("Plot written to {}", r->at("path").get<std::string>()));
  return Step::Done;
}

StepResult PlotCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  std::optional<std::string> text = typed_answer_text(in);
  if (!enter && !text) return std::unexpected(CommandError::message("Requires a name."));
  switch (state_) {
    case State::Layout: {
      // "?" lists the names and keeps the state, so the layout is asked for again.
      if (text && *text == "?") {
        session_echo(session, "Model");
        if (const DocumentSlot* slot = session.current_document())
          for (const doc::DrawingLayout& l : slot->drawing->layouts) session_echo(session, l.name);
        return Step::Continue;
      }
      // Without typed text the default is worked out by the same function the prompt used, so the
      // layout taken is the one that was offered.
      std::string name = text.value_or(current_layout_name(session));
      if (!base::ascii_iequal(name, "model")) {
        const DocumentSlot* slot = session.current_document();
        const doc::DrawingLayout* l = slot ? doc::layout_by_name(*slot->drawing, name) : nullptr;
        if (!l) return std::unexpected(CommandError::message(fmt::format("No layout \"{}\".", name)));
        // Keeps the drawing's own spelling, since layout_ goes into the call and the default file
        // name.
        name = l->name;
      } else {
        name = "Model";
      }
      layout_ = name;
      state_ = State::Device;
      return Step::Continue;
    }
    case State::Device: {
      if (text && *text == "?") {
        for (const doc::PlotterConfig& c : list_plot_devices()) session_echo(session, doc::canonical_plot_device_name(c.name));
        return Step::Continue;
      }
      device_ = text.value_or(page_setup_device(session, layout_));
      // "None" is accepted without a lookup and still needs a file name; plot() then names no
      // device.
      if (base::ascii_iequal(device_, "none")) {
        state_ = State::File;
        return Step::Continue;
      }
      auto found = find_plot_device(device_);
      if (!found) return std::unexpected(invalid_params_to_message(unknown_plotter_error("plot", device_)));
      device_ = found->name;
      if (found->output == doc::PlotOutput::Printer) {
        // Only a printer that the system knows and that writes to a file goes on to the file
        // question. Any other is plotted here, without a path.
        auto printer = find_system_printer(found->name);
        if (!printer || !printer->writes_to_file) return plot(session, std::nullopt);
      }
      state_ = State::File;
      return Step::Continue;
    }
    case State::File: {
      // state_ is still File, so asking prompt() again yields the very name that was shown.
      std::string path = text ? *text : prompt(session).default_keyword.value_or("plot.pdf");
      return plot(session, path);
    }
  }
  return Step::Done;
}

}  // namespace quodra::engine
