#include "ui/dialogs/exchange/exchange_front_ends.h"

#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/documents/file_dialogs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

std::string_view exchange_command_of(std::string_view word) {
  if (word == "export" || word == "exp") return "export";
  if (word == "import" || word == "imp") return "import";
  if (word == "publish") return "publish";
  return {};
}

std::string exchange_file_stem(const std::optional<std::string>& path) {
  if (!path) return "Drawing";
  const std::string name = std::filesystem::path(*path).filename().string();
  if (name.empty()) return "Drawing";
  const std::size_t dot = name.rfind('.');
  // A name whose only dot leads it (".plan") and ".." are their own stem.
  // A file name is bytes; the suggested name is shown and typed as text.
  const std::string stem =
      base::utf8_lossy(dot == std::string::npos || dot == 0 || name == ".." ? name : name.substr(0, dot));
  return stem.empty() ? std::string("Drawing") : stem;
}

UiCommandResult run_exchange_command(AppState& app, std::string_view word) {
  using K = UiCommandResult::Kind;
  const std::string_view command = exchange_command_of(word);
  const engine::DocumentSlot* doc = app.session.current_document();
  if (command.empty() || !doc) return {};
  if (!app.services.choose_file) {
    const char* example = command == "export"   ? "export {\"format\": \"svg\"}"
                          : command == "import" ? "import {\"path\": \"parts.dxf\"}"
                                                : "publish {}";
    std::string upper(command);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    // The caller puts the refusal on the command line.
    return {K::Failed, fmt::format("{}: there is no file dialog here; run it with parameters, e.g. {}", upper, example), {}};
  }
  FileDialogRequest request;
  if (command == "import") {
    request = open_drawing_dialog();
  } else {
    const bool pdf = command == "publish";
    request = save_file_dialog(exchange_file_stem(doc->path) + (pdf ? ".pdf" : ".svg"));
    request.title = pdf ? "Publish" : "Export";
  }
  const bool asked =
      app.services.choose_file(app, request, [id = std::string(command)](AppState& a, const std::optional<std::string>& path) {
        if (!path) return;  // given up: nothing runs, nothing is said
        // A refusal is already on the command line; the status bar shows it too.
        if (auto done = run_command_from_ui(a, id, base::JsonValue(nlohmann::json{{"path", *path}})); !done)
          set_status_message(a, done.error());
      });
  if (!asked) return {K::Failed, "another file dialog is open", {}};
  return {K::Done, {}, {}};
}

}  // namespace quodra::ui
