// The Drawing Recovery notice: the recovery copies that earlier runs left, each with its
// drawing's name, age and size, and Open and Discard; Later keeps them all for
// DRAWINGRECOVERY.
#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "ui/documents/documents.h"
#include "ui/documents/recovery_rows.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/theme.h"
#include "ui/menus/modal_dialog.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

std::uint64_t recovery_clock_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s > 0 ? static_cast<std::uint64_t>(s) : 0;
}

}  // namespace

void recovery_body(std::span<const engine::RecoverableAutosave> offers, const std::optional<std::string>& selected,
                   std::uint64_t now, RecoveryRowRequests& asked, bool& dismiss) {
  observe_current_window_here("Drawing Recovery", "dialog");
  // The notice keeps its width whatever its texts: long lines wrap. Its texts are the
  // program's own and stay as written in every language.
  constexpr float kWidth = 460;
  ImGui::Dummy(ImVec2(kWidth, 0));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWidth);
  draw_prompt_title("Drawing Recovery");
  ImGui::Dummy(ImVec2(0, 4));
  const char* lead =
      offers.empty() ? "No recovery copies were found." : "Quodra did not close normally. These drawings were autosaved:";
  ImGui::TextWrapped("%s", lead);
  observe_text_here(lead);
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 3));  // 12 by 6 between cells
  if (ImGui::BeginTable("cc_recovery_list", 4, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
    recovery_list_rows(offers, selected, now, asked);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, 6));
  constexpr const char* kKeepNote = "Opened drawings have no file name: save them to keep them.";
  ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[palette_index::kSecondaryText]));
  ImGui::TextWrapped("%s", kKeepNote);
  ImGui::PopStyleColor();
  observe_text_here(kKeepNote);
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  if (show_prompt_row(PromptRow::RecoveryLater, {}, prompt_accent(), kWidth) == RowAnswer::Later) dismiss = true;
  observe_item_here("Later", "button");
}

void show_drawing_recovery(Documents& docs, DocumentsHost& host, engine::Autosaver* service, bool& open) {
  static constexpr const char* kNotice = "Quodra###cc_drawing_recovery";
  if (!open) return drop_modal_dialog(kNotice);
  if (docs.recovery_confirm &&
      std::none_of(docs.recovery_offers.begin(), docs.recovery_offers.end(),
                   [&](const RecoveryOffer& o) { return o.path == *docs.recovery_confirm; }))
    docs.recovery_confirm.reset();
  if (!new_modal(kNotice)) return;
  RecoveryRowRequests asked;
  bool later = false;
  recovery_body(docs.recovery_offers, docs.recovery_confirm, recovery_clock_seconds(), asked, later);
  if (asked.open) {
    // The command runner has put the failure in the history already: the notice only.
    if (auto opened = open_recovery_entry(docs, host, service, *asked.open); !opened)
      host.set_status_message(opened.error());
  } else if (asked.discard) {
    discard_recovery_entry(docs, *asked.discard);
  } else if (asked.keep) {
    docs.recovery_confirm.reset();
  } else if (asked.confirm) {
    docs.recovery_confirm = std::move(asked.confirm);
  }
  if (later) dismiss_recovery_offers(docs);
  const bool acted = asked.open || asked.discard || later;
  if (docs.recovery_offers.empty() && acted) open = false;
  end_modal_dialog(!open);
}

}  // namespace quodra::ui
