// The Drawing Recovery window: the recovery copies that earlier runs left, each with
// its drawing's name, time and size, and Open and Discard.
#include <imgui.h>

#include <ctime>

#include <fmt/format.h>

#include "engine/session/session.h"
#include "ui/documents/documents.h"

namespace quodra::ui {

namespace {

std::string local_time_text(std::uint64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return std::to_string(seconds);
  char buf[64];
  return std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm) ? buf : std::to_string(seconds);
}

}  // namespace

void draw_recovery_dialog(Documents& docs, DocumentsHost& host, engine::Autosaver* service, bool& open) {
  if (!open) return;
  ImGui::SetNextWindowSize(ImVec2(560, 300), ImGuiCond_Appearing);
  if (!ImGui::Begin("Drawing Recovery###qz_drawing_recovery", &open, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    return;
  }
  if (docs.recovery_offers.empty()) ImGui::TextUnformatted("No recovery copies were found.");
  else ImGui::TextUnformatted("Quodra kept recovery copies of drawings that had unsaved changes:");
  std::optional<std::size_t> to_open, to_discard;
  for (std::size_t i = 0; i < docs.recovery_offers.size(); ++i) {
    const RecoveryOffer& offer = docs.recovery_offers[i];
    ImGui::PushID(static_cast<int>(i));
    ImGui::Separator();
    ImGui::TextUnformatted(offer.drawing.c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("%s", fmt::format("{}, {} bytes", local_time_text(offer.modified), offer.bytes).c_str());
    if (ImGui::Button("Open")) to_open = i;
    ImGui::SameLine();
    if (ImGui::Button("Discard")) to_discard = i;
    ImGui::PopID();
  }
  ImGui::End();
  if (to_open) {
    if (auto opened = recover_offer(docs, host, service, *to_open); !opened) host.report_message(opened.error());
  } else if (to_discard) {
    discard_recovery_offer(docs, *to_discard);
  }
  if (docs.recovery_offers.empty() && (to_open || to_discard)) open = false;
}

}  // namespace quodra::ui
