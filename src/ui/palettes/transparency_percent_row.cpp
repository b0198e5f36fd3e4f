/*
 * Draws a slider that edits the caller's value in place and mirrors it in the current window's
 * ImGui storage while held, where live_transparency reads it; both calls need the same window and
 * id.
 */
#include "ui/palettes/transparency_percent_row.h"

#include <imgui.h>

#include <nlohmann/json.hpp>

#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

// The toolkit's store holds integers and cannot forget a key: -1 stands for "at rest".
constexpr int kAtRest = -1;

}  // namespace

std::optional<std::uint8_t> live_transparency(std::uint32_t id) {
  const int v = ImGui::GetStateStorage()->GetInt(id, kAtRest);
  // Covers kAtRest as well as a key that was never written, which GetInt reports as -1 too.
  if (v < 0 || v > 90) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

void transparency_percent_row(TransparencyRowState state) {
  ImGui::TextUnformatted(tr("Percent"));
  ImGui::SameLine();
  int v = std::min<int>(state.value, 90);
  if (gui::SliderInt("##percent", &v, 0, 90, "%d", ImGuiSliderFlags_AlwaysClamp))
    state.value = static_cast<std::uint8_t>(v);
  ImGuiStorage* store = ImGui::GetStateStorage();
  if (ImGui::IsItemActive()) store->SetInt(state.id, state.value);
  if (!ImGui::IsItemDeactivated()) return;
  // Having no opening value counts as a difference: opened with none and released at 0 still sends
  // 0.
  if (!state.opened_with || *state.opened_with != state.value) {
    nlohmann::json handles = nlohmann::json::array();
    for (const std::string& h : state.handles) handles.push_back(h);
    state.pending = base::JsonValue(nlohmann::json{{"handles", std::move(handles)}, {"transparency", state.value}});
  }
  store->SetInt(state.id, kAtRest);
}

}  // namespace quodra::ui
