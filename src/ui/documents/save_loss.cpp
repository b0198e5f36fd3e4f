// The check before a save from the interface that would remove content (objects the
// chosen DWG version can't keep), and the answer of the prompt it raises.
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "dxf/drawing_version.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/files/file_access.h"
#include "engine/session/session.h"
#include "ui/documents/documents.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

// The file a save command writes: its "path", else (QSAVE) the drawing's own file.
std::optional<std::string> save_target(const engine::DocumentSlot& doc, std::string_view id,
                                       const nlohmann::json& params) {
  if (params.is_object())
    if (auto it = params.find("path"); it != params.end() && it->is_string()) return it->get<std::string>();
  if (id == "qsave") return doc.path;
  return std::nullopt;
}

bool plain_save(const nlohmann::json& params) { return params.is_null() || (params.is_object() && params.empty()); }

}  // namespace

bool check_save_loss(Documents& docs, DocumentsHost& host, std::string_view id, const nlohmann::json& params) {
  if (id != "qsave" && id != "saveas") return false;
  engine::Session& session = host.session();
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return false;
  const std::optional<std::string> path = save_target(*doc, id, params);
  if (!path || path->empty()) return false;
  SaveLossPrompt loss{*path, doc->id, {}, 0, {}};
  const engine::FileKind kind = engine::file_kind_from_extension(*path);
  if (kind == engine::FileKind::Dwg || kind == engine::FileKind::Dwt) {
    std::uint8_t version = dxf::kUnknownVersion;
    if (params.is_object())
      if (auto it = params.find("version"); it != params.end() && it->is_string())
        version = dxf::version_index_from_text(it->get<std::string>());
    if (version == dxf::kUnknownVersion) version = engine::default_save_version(session, *path);
    loss.lost_objects = engine::objects_lost_on_save(*doc->drawing, version);
  }
  // The records left out when the file was read are still in that file; saving over it
  // drops them.
  if (const auto& notice = doc->unread_records_notice; notice && same_path_components(notice->path, *path))
    loss.records_left_out = notice->count;
  if (loss.lost_objects.empty() && loss.records_left_out == 0) return false;
  if (docs.confirmed_loss && docs.confirmed_loss->same_loss(loss)) return false;
  if (!plain_save(params)) loss.params = std::make_shared<const nlohmann::json>(params);
  docs.save_loss_prompt = std::move(loss);
  host.repaint();
  return true;
}

void answer_save_loss_prompt(Documents& docs, DocumentsHost& host, RowAnswer answer) {
  if (!docs.save_loss_prompt) return;
  SaveLossPrompt prompt = std::move(*docs.save_loss_prompt);
  docs.save_loss_prompt.reset();
  const std::optional<std::size_t> index = document_index(host.session(), prompt.document);
  if (!index || (answer != RowAnswer::SaveAnyway && answer != RowAnswer::SaveAs)) {
    host.push_command_log(tr_fill("Save cancelled: {path} was not changed.", {{"path", prompt.path}}));
    return;
  }
  switch_to_document(host, *index);
  if (answer == RowAnswer::SaveAs) {
    (void)host.run_command("ui.saveas", nlohmann::json());
    return;
  }
  docs.confirmed_loss = prompt;
  if (prompt.params) (void)host.save_drawing("saveas", *prompt.params);
  else (void)host.save_drawing("qsave", nlohmann::json::object());
}

}  // namespace quodra::ui
