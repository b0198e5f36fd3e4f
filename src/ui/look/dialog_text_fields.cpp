/*
 * Draws single-line fields that return nothing while they are edited and report a result once they
 * lose the keyboard. Both go through one input helper that lets the toolkit grow a std::string.
 * The value field keeps unfinished typing in a static map, while the rename field edits the
 * caller's buffer and keeps only a started flag in the window's storage.
 */
#include "ui/look/dialog_text_fields.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <utility>

#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

int dtf_resize(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* s = static_cast<std::string*>(data->UserData);
    s->resize(std::size_t(data->BufTextLen));
    // The resize may have moved the characters, so the toolkit must be given the new address
    // before it writes on.
    data->Buf = s->data();
  }
  return 0;
}

bool dtf_input(const char* id, std::string& s, ImGuiInputTextFlags flags = 0) {
  const bool changed =
      gui::InputText(id, s.data(), s.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize, dtf_resize, &s);
  observe_field_text_here(s);
  return changed;
}

// Typing in progress, per toolkit context and field key.
std::map<std::pair<const void*, std::uint64_t>, std::string>& dtf_buffers() {
  static std::map<std::pair<const void*, std::uint64_t>, std::string> buffers;
  return buffers;
}

}  // namespace

std::string trimmed_field_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // A non-blank character exists here, so the second search succeeds too: for "  ab " first is 2,
  // last is 3 and the length is 2.
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::optional<std::string> dialog_text_field(ObservedControls& controls, std::uint64_t key, std::string_view current,
                                             std::string_view label) {
  auto& buffers = dtf_buffers();
  const std::pair<const void*, std::uint64_t> slot{ImGui::GetCurrentContext(), key};
  const auto stored = buffers.find(slot);
  std::string buffer = stored != buffers.end() ? stored->second : std::string(current);
  ImGui::PushID("te");
  ImGui::PushID(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(key)));
  ImGui::SetNextItemWidth(150);
  dtf_input("##field", buffer);
  ImGui::PopID();
  ImGui::PopID();
  observe_last_item(controls, label.empty() ? tr("Value") : std::string(label), "text");
  // These queries refer to the item submitted last, so no other widget may come between. In the
  // frame the field is left, its stored typing is erased, but the local buffer still holds the
  // text to return.
  const bool focused = ImGui::IsItemActive();
  const bool finished = ImGui::IsItemDeactivated();
  if (focused) buffers[slot] = buffer;
  else buffers.erase(slot);
  if (!finished) return std::nullopt;
  std::string text = trimmed_field_text(buffer);
  if (text.empty() || text == current) return std::nullopt;
  return text;
}

std::optional<std::string> inline_rename_field(ObservedControls& controls, std::string_view id, std::string& buffer) {
  const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
  const bool first = ImGui::GetStateStorage()->GetInt(gid, 0) == 0;
  if (first) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(120);
  ImGui::PushID(id.data(), id.data() + id.size());
  dtf_input("##rename", buffer, ImGuiInputTextFlags_AutoSelectAll);
  ImGui::PopID();
  observe_last_item(controls, tr("Name"), "text");
  // The focus request is made once only; repeated every frame, it would keep pulling the keyboard
  // back.
  if (first) ImGui::GetStateStorage()->SetInt(gid, 1);
  if (!ImGui::IsItemDeactivated()) return std::nullopt;
  ImGui::GetStateStorage()->SetInt(gid, 0);
  // Enter over a blank buffer also gives an empty text, which callers can't tell from a dropped
  // rename.
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  // Blanks typed around a name are not part of it, as in every other name field.
  return enter ? trimmed_field_text(buffer) : std::string();
}

}  // namespace quodra::ui
