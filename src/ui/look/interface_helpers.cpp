// The reference-edit bar, notices, Quick Select defaults and list filters.
#include "ui/look/interface_helpers.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/startup_resources.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"

namespace quodra::ui {

RefEditBarResult reference_edit_bar_content(bool blocked, std::string_view block_name, std::size_t working_set) {
  RefEditBarResult result;
  const Palette palette = theme_palette();
  const Rgba title = palette[palette_index::kText];
  ImGui::TextColored(ImVec4(title.r / 255.0f, title.g / 255.0f, title.b / 255.0f, 1.0f), "%s", tr("Edit Reference"));
  ImGui::SameLine();
  ImGui::TextUnformatted(block_name.data(), block_name.data() + block_name.size());
  const std::string count = std::to_string(working_set);
  ImGui::TextUnformatted(tr_fill("Working set: {n}", {{"n", count}}).c_str());
  if (blocked) ImGui::BeginDisabled();
  struct Button { const char* label; const char* id; RefEditBarResult::Action action; };
  static constexpr Button kButtons[] = {
      {"Add to Working Set", "refset.add", RefEditBarResult::Action::Start},
      {"Remove from Working Set", "refset.remove", RefEditBarResult::Action::Start},
      {"Discard Changes", "refclose.discard", RefEditBarResult::Action::Run},
      {"Save Changes", "refclose.save", RefEditBarResult::Action::Run},
  };
  bool first = true;
  for (const Button& b : kButtons) {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::PushID(b.id);
    if (ImGui::Button(tr(b.label))) result = {b.action, b.id};
    ImGui::PopID();
  }
  if (blocked) ImGui::EndDisabled();
  return result;
}

void show_reference_edit_bar(engine::Session& session, bool blocked, CanvasRect canvas,
                             const CommandStarters& starters) {
  const engine::DocumentSlot* slot = session.current_document();
  if (slot == nullptr || !slot->drawing || !slot->drawing->reference_edit) return;
  const std::string block = slot->drawing->reference_edit->block_name;
  const std::size_t working = slot->drawing->reference_edit->working_set.size();

  ImGui::SetNextWindowPos(ImVec2((canvas.left + canvas.right) * 0.5f, canvas.top + 8.0f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.0f));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
  RefEditBarResult result;
  if (ImGui::Begin("vantel-edit-reference-bar", nullptr, flags)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    result = reference_edit_bar_content(blocked, block, working);
  }
  ImGui::End();
  carry_out_reference_edit_action(session, blocked, result, starters);
}

void carry_out_reference_edit_action(engine::Session& session, bool blocked, const RefEditBarResult& result,
                                     const CommandStarters& starters) {
  if (result.action == RefEditBarResult::Action::None || blocked) return;
  if (result.action == RefEditBarResult::Action::Start) {
    if (starters.start_command) starters.start_command(result.command_id);
    return;
  }
  if (session.running) engine::submit_input(session, engine::CommandInput::cancel());
  if (starters.run_command) starters.run_command(result.command_id);
}

const Notice& post_notice(Notice& notice, std::string_view text) {
  notice.text = std::string(text);
  notice.set_at_ms = interface_clock_ms();
  return notice;
}

bool notice_visible(const Notice& notice, double now_ms) {
  return notice.text.has_value() && now_ms - notice.set_at_ms < kNoticeMillis;
}

QuickSelectState default_quick_select_state() { return QuickSelectState{}; }

std::optional<std::pair<std::string, std::uint64_t>> read_type_count(const nlohmann::json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto type = v.find("type");
  if (type == v.end() || !type->is_string()) return std::nullopt;
  std::uint64_t count = 0;
  if (const auto c = v.find("count"); c != v.end() && c->is_number_unsigned()) count = c->get<std::uint64_t>();
  return std::pair{type->get<std::string>(), count};
}

bool is_listed_linetype(std::string_view name) {
  return !base::ascii_iequal(name, "bylayer") && !base::ascii_iequal(name, "byblock");
}

bool is_listed_block(const doc::BlockDefinition& block) {
  if (block.anonymous) return false;
  const bool xref = block.xref_path.has_value();
  if (block.name.empty()) return !xref;
  if (block.name.front() == '*' || xref) return false;
  return block.name.find('|') == std::string::npos;
}

std::optional<RibbonLauncher> ribbon_group_launcher(std::string_view group_name) {
  static constexpr std::pair<std::string_view, RibbonLauncher> kLaunchers[] = {
      {"Properties", {"ui.panel.properties", "Properties", 18}},
      {"Reference", {"xref", "External References", 201}},
      {"Text", {"style", "Text Style...", 210}},
      {"Leaders", {"mleaderstyle", "Multileader Style...", 225}},
      {"Tables", {"tablestyle", "Table Style...", 226}},
      {"Geometric", {"constraintsettings", "Constraint Settings", 105}},
      {"Dimensional", {"constraintsettings", "Constraint Settings", 105}},
  };
  for (const auto& [name, launcher] : kLaunchers)
    if (name == group_name) return launcher;
  return std::nullopt;
}

bool apply_on_param(bool& state, const nlohmann::json& params) {
  const auto on = params.is_object() ? params.find("on") : params.end();
  state = params.is_object() && on != params.end() && on->is_boolean() ? on->get<bool>() : !state;
  return state;
}

}  // namespace quodra::ui
