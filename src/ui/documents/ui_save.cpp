// Saving from the interface without stopping the window: the file's bytes are written on
// a worker thread from the drawing as it was when Save was chosen, and the save command
// itself runs once they are ready, taking them from the session's encoding made ahead.
#include <nlohmann/json.hpp>

#include <filesystem>

#include <fmt/format.h>

#include "engine/cmd/file/save_request.h"
#include "engine/session/session.h"
#include "ui/documents/documents.h"

namespace quodra::ui {

namespace {

std::string file_name_of(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

}  // namespace

std::expected<nlohmann::json, std::string> DocumentsHost::save_drawing(std::string_view id,
                                                                       const nlohmann::json& params) {
  return run_save_command(*this, id, params);
}

std::expected<nlohmann::json, std::string> run_save_command(DocumentsHost& host, std::string_view id,
                                                            const nlohmann::json& params) {
  auto saved = host.run_command(id, params);
  if (!saved) return saved;
  if (const engine::DocumentSlot* doc = host.session().current_document(); doc && doc->path)
    push_recent_file(host.recent_files(), *doc->path);
  return saved;
}

UiCommandResult ui_save_drawing(Documents& docs, DocumentsHost& host, std::string_view id,
                                const nlohmann::json& params) {
  if (docs.running_save) return {UiCommandResult::Kind::Failed, std::string(kSaveStillRunning)};
  // A save that would remove content asks first; the prompt's answer saves again.
  if (check_save_loss(docs, host, id, params)) return {UiCommandResult::Kind::Done, {}};
  // A command or the assistant at work: the save command answers as it does there.
  if (host.work_running() || host.assistant_turn_active()) return {};
  engine::Session& session = host.session();
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return {};
  std::optional<engine::SaveRequest> request = engine::save_request_for(session, id, params);
  if (!request) return {};
  std::string file_name = file_name_of(request->path);
  auto channel = engine::start_file_writer_job({request->drawing, request->path, request->options, request->source});
  if (!channel) return {};
  docs.running_save = RunningSave{std::move(*channel), doc->id, std::string(id),
                                  std::make_shared<const nlohmann::json>(params), std::move(file_name)};
  return {UiCommandResult::Kind::Done, {}};
}

void poll_ui_save(Documents& docs, DocumentsHost& host) {
  if (!docs.running_save) return;
  auto received = docs.running_save->channel.try_receive();
  if (std::holds_alternative<engine::FileWriterChannel::Empty>(received)) return;
  RunningSave save = std::move(*docs.running_save);
  docs.running_save.reset();
  engine::Session& session = host.session();
  const std::optional<std::size_t> index = document_index(session, save.document_id);
  if (!index) {
    host.push_command_log(fmt::format("{} was not saved: the drawing is no longer open.", save.file_name));
    host.repaint();
    return;
  }
  switch_to_document(host, *index);
  if (const engine::DocumentSlot* current = session.current_document(); !current || current->id != save.document_id) {
    const std::string text = fmt::format("{} was not saved: its drawing could not be made current.", save.file_name);
    if (!closing_saves(docs, save.document_id)) host.push_command_log(text);
    host.note_save_failure(save.command, text);
    note_closing_save_failure(docs, save.document_id, text);
    host.repaint();
    return;
  }
  // A job that ended without a result leaves the save to encode the drawing itself.
  if (auto* result = std::get_if<2>(&received)) session.prepared_save = engine::prepared_save_from(std::move(*result));
  auto outcome = run_save_command(host, save.command, *save.params);
  session.prepared_save.reset();
  if (!outcome) {
    host.note_save_failure(save.command, outcome.error());
    note_closing_save_failure(docs, save.document_id, outcome.error());
  }
  host.repaint();
}

}  // namespace quodra::ui
