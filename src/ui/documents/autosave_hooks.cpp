// The interface's side of autosave: the service started at creation and the recovery
// copies of earlier runs offered at start.
#include <nlohmann/json.hpp>

#include "engine/files/autosave_service.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/documents/documents.h"
#include "ui/settings/autosave_settings.h"

namespace quodra::ui {

namespace {

// An empty save folder and a failed listing both give an empty list, so callers can't tell an
// error from having nothing to recover.
std::vector<RecoveryOffer> list_offers(const engine::Autosaver& service) {
  const std::string folder = engine::save_file_path();
  if (folder.empty()) return {};
  return engine::list_recoverable_autosaves(folder, service.owner_id).value_or(std::vector<RecoveryOffer>{});
}

}  // namespace

void start_autosave_service(Documents& docs, std::unique_ptr<engine::Autosaver>& service,
                            const std::filesystem::path& default_folder) {
  use_default_autosave_folder(default_folder.string());
  auto started = std::make_unique<engine::Autosaver>();
  // Orphan locks go before the listing below, so the offers are gathered from a folder already
  // cleared of them.
  if (const std::string folder = engine::save_file_path(); !folder.empty()) engine::remove_orphan_locks(folder);
  docs.recovery_offers = list_offers(*started);
  service = std::move(started);
}

// Without a service there is no `owner_id` to list with, so the present offers stay and only their
// count is returned.
std::size_t refresh_recovery_list(Documents& docs, const engine::Autosaver* service) {
  if (service) docs.recovery_offers = list_offers(*service);
  return docs.recovery_offers.size();
}

std::expected<void, std::string> open_recovery_entry(Documents& docs, DocumentsHost& host, engine::Autosaver* service,
                                                    std::size_t index) {
  if (index >= docs.recovery_offers.size()) return std::unexpected(std::string("no such recovery file"));
  // A copy, because the erase below would leave a reference pointing at another offer or past the
  // end, while `offer.path` is still needed for the adoption.
  const RecoveryOffer offer = docs.recovery_offers[index];
  auto result =
      host.run_command("recover", nlohmann::json{{"path", offer.path}, {"copy", true}, {"title", offer.drawing}});
  // A failed recovery returns before the erase, so the offer stays in the list and can be tried
  // again.
  if (!result) return std::unexpected(result.error());
  docs.recovery_offers.erase(docs.recovery_offers.begin() + static_cast<std::ptrdiff_t>(index));
  // Adoption is optional: without a service or an unsigned `uid` in the result, the call still
  // succeeds.
  if (result->is_object() && service)
    if (auto it = result->find("uid"); it != result->end() && it->is_number_unsigned())
      engine::adopt_autosave_file(*service, host.session().documents, it->get<std::uint64_t>(), offer.path);
  host.hide_start_page();
  host.zoom_extents_next_frame();
  return {};
}

void discard_recovery_entry(Documents& docs, std::size_t index) {
  if (index >= docs.recovery_offers.size()) return;
  const std::string path = docs.recovery_offers[index].path;
  // Later offers move down: with three, discarding index 1 puts the former index 2 there, so
  // indices held from before no longer fit.
  docs.recovery_offers.erase(docs.recovery_offers.begin() + static_cast<std::ptrdiff_t>(index));
  engine::delete_autosave_file(path);
  docs.recovery_confirm.reset();
}

// Empties only the list in memory and deletes no files, unlike `discard_recovery_entry`; a later
// refresh can list them again.
void dismiss_recovery_offers(Documents& docs) {
  docs.recovery_offers.clear();
  docs.recovery_confirm.reset();
}

}  // namespace quodra::ui
