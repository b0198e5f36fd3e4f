// The Drawing Recovery window: the recovery copies that earlier runs left, each with
// its drawing's name, age and size, and Open and Discard; Later keeps them all for
// DRAWINGRECOVERY.
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "ui/documents/documents.h"
#include "ui/documents/recovery_rows.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

std::uint64_t recovery_clock_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s > 0 ? static_cast<std::uint64_t>(s) : 0;
}

}  // namespace

void draw_recovery_dialog(Documents& docs, DocumentsHost& host, engine::Autosaver* service, bool& open) {
  if (!open) return;
  if (docs.recovery_confirm &&
      std::none_of(docs.recovery_offers.begin(), docs.recovery_offers.end(),
                   [&](const RecoveryOffer& o) { return o.path == *docs.recovery_confirm; }))
    docs.recovery_confirm.reset();
  ImGui::SetNextWindowSize(ImVec2(620, 300), ImGuiCond_Appearing);
  if (!gui::Begin("Drawing Recovery###qz_drawing_recovery", &open, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    return;
  }
  observe_current_window_here("Drawing Recovery", "dialog");
  if (docs.recovery_offers.empty()) ImGui::TextUnformatted(tr_string("No recovery copies were found.").c_str());
  else ImGui::TextUnformatted(tr_string("Quodra kept recovery copies of drawings that had unsaved changes:").c_str());
  RecoveryRowRequests asked;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 3));  // 12 by 6 between cells
  if (ImGui::BeginTable("cc_recovery_list", 4, ImGuiTableFlags_SizingFixedFit)) {
    recovery_list_rows(docs.recovery_offers, docs.recovery_confirm, recovery_clock_seconds(), asked);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::Separator();
  const bool later = show_prompt_row(PromptRow::RecoveryLater, {}, prompt_accent()) == RowAnswer::Later;
  observe_item_here("Later", "button");
  ImGui::End();
  if (asked.open) {
    if (auto opened = recover_offer(docs, host, service, *asked.open); !opened) host.report_message(opened.error());
  } else if (asked.discard) {
    discard_recovery_offer(docs, *asked.discard);
  } else if (asked.keep) {
    docs.recovery_confirm.reset();
  } else if (asked.confirm) {
    docs.recovery_confirm = std::move(asked.confirm);
  }
  if (later) dismiss_recovery_offers(docs);
  const bool acted = asked.open || asked.discard || later;
  if (docs.recovery_offers.empty() && acted) open = false;
}

}  // namespace quodra::ui
