#include "ui/palettes/assistant/routine_keep.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

std::atomic<std::uint64_t> g_recorded_routine_ids{0};

constexpr std::string_view kNameClashStart = "A command or another routine already has the name ";

std::string name_clash_text(std::string_view name) {
  return std::string(kNameClashStart) + std::string(name) + ".";
}

chat::Activity* routine_step(ChatItem& item) {
  auto* a = std::get_if<chat::Activity>(&item);
  return a && a->tool == "routine" ? a : nullptr;
}

nlohmann::json keep_arguments(const lisp::Routine& r) {
  return nlohmann::json{{"name", r.name},
                        {"does", r.does},
                        {"asks", lisp::routine_inputs_json(r.asks)},
                        {"code", r.code},
                        {"kept", r.kept}};
}


}  // namespace

std::optional<lisp::Routine> reported_routine(std::string_view name, std::string_view code, std::string_view does,
                                              std::string_view asks_json) {
  nlohmann::json given{{"name", name}, {"code", code}, {"does", does}};
  if (!asks_json.empty()) {
    nlohmann::json asks = nlohmann::json::parse(asks_json, nullptr, false);
    if (asks.is_discarded()) return std::nullopt;
    given["asks"] = std::move(asks);
  }
  auto routine = lisp::routine_from_json(given);
  if (!routine) return std::nullopt;
  return std::move(*routine);
}

void attach_recorded_routine(DrawingChat& chat, lisp::Routine routine) {
  auto& items = chat.items;
  std::size_t at = items.size();
  while (at > 0 && !routine_step(items[at - 1])) --at;
  if (at == 0) return;
  chat::Activity& step = *routine_step(items[--at]);
  if (step.state != 1 || step.routine) return;
  const std::string name = routine.name;
  step.routine = RecordedRoutine{std::move(routine), std::nullopt, keep_state::Idle{}, ++g_recorded_routine_ids, false};
  // An older offer of the same routine in this exchange goes.
  for (std::size_t i = at; i-- > 0;) {
    if (std::holds_alternative<chat::Instruction>(items[i])) break;
    chat::Activity* older = routine_step(items[i]);
    if (older && older->routine && std::holds_alternative<keep_state::Idle>(older->routine->keep) &&
        base::ascii_iequal(older->routine->routine.name, name))
      older->routine.reset();
  }
}

RecordedRoutine* find_chat_routine(std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t id) {
  for (auto& [drawing, chat] : chats)
    for (ChatItem& item : chat.items)
      if (chat::Activity* a = std::get_if<chat::Activity>(&item); a && a->routine && a->routine->id == id)
        return &*a->routine;
  return nullptr;
}

void keep_routine(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t id,
                  std::optional<std::string> name) {
  const RecordedRoutine* found = find_chat_routine(chats, id);
  if (!found) return;
  nlohmann::json args = keep_arguments(found->routine);
  const std::string own_name = found->routine.name;
  if (name) args["as"] = std::string(base::trim_ascii(*name));
  auto kept = run_command_from_ui(app, "routine.keep", base::JsonValue(std::move(args)));
  // The command ran frames of the interface's own: the chat may have lost the step.
  RecordedRoutine* routine = find_chat_routine(chats, id);
  if (!routine) return;
  routine->error.reset();
  if (kept) {
    const nlohmann::json& result = kept->get();
    const bool named = result.is_object() && result.contains("name") && result["name"].is_string();
    routine->keep = keep_state::Kept{named ? chat_preview_text(result["name"].get<std::string>()) : own_name};
    return;
  }
  std::string proposed = own_name;
  if (name) {
    auto checked = lisp::validate_routine_name(base::trim_ascii(*name));
    proposed = checked ? *checked : std::string();
  }
  if (kept.error() == name_clash_text(proposed)) {
    routine->keep = keep_state::Naming{std::move(proposed), kept.error()};
    routine->focus_request = true;
  } else if (!name) {
    routine->error = kept.error();
  } else {
    routine->keep = keep_state::Naming{std::move(*name), kept.error()};
    routine->focus_request = true;
  }
}

void run_routine_actions(AppState& app, std::map<std::uint64_t, DrawingChat>& chats,
                         std::vector<RoutineAction>& actions) {
  for (RoutineAction& action : actions) {
    if (const auto* keep = std::get_if<routine_action::Keep>(&action)) {
      keep_routine(app, chats, keep->id, std::nullopt);
    } else if (auto* keep_as = std::get_if<routine_action::KeepAs>(&action)) {
      keep_routine(app, chats, keep_as->id, std::move(keep_as->name));
    } else if (RecordedRoutine* r = find_chat_routine(chats, std::get<routine_action::Cancel>(action).id)) {
      r->keep = keep_state::Idle{};
    }
  }
  actions.clear();
}

std::string assistant_notice_text(std::string_view text) {
  if (text.starts_with(kNameClashStart) && text.ends_with(".") && text.size() > kNameClashStart.size() + 1) {
    const std::string_view name = text.substr(kNameClashStart.size(), text.size() - kNameClashStart.size() - 1);
    return tr_fill("A command or another routine already has the name {name}.", {{"name", name}});
  }
  return tr_string(text);
}

void show_assistant_notice(AppState& app, std::string_view text, std::uint32_t colour) {
  const std::string shown = assistant_notice_text(text);
  panel_small_text(shown, colour);
  observe_panel_text(app, shown);
}

void show_routine_keep_section(AppState& app, RecordedRoutine& routine, bool busy, std::vector<RoutineAction>& actions) {
  const Palette palette = theme_palette();
  ImGui::PushID(static_cast<int>(routine.id));
  if (std::holds_alternative<keep_state::Idle>(routine.keep)) {
    if (!busy && panel_button(app, "Keep as a command")) actions.push_back(routine_action::Keep{routine.id});
    if (routine.error) show_assistant_notice(app, *routine.error, kAssistantWarningColour);
  } else if (auto* naming = std::get_if<keep_state::Naming>(&routine.keep)) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr("Name"));
    ImGui::SameLine();
    char buffer[kRoutineNameFieldChars + 1] = {};
    naming->name.copy(buffer, kRoutineNameFieldChars);
    if (std::exchange(routine.focus_request, false)) take_text_focus(app, routine.focus_mark);
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (gui::InputText("##vt-routine-keep-name", buffer, sizeof buffer)) naming->name = buffer;
    mark_text_focus(app, ImGui::GetItemID(), routine.focus_mark);
    observe_last_item(app.control, tr_string("Name"), "textbox");
    if (field_left_with_key(ImGuiKey_Escape))
      actions.push_back(routine_action::Cancel{routine.id});
    else if (!busy && (field_left_with_key(ImGuiKey_Enter) || field_left_with_key(ImGuiKey_KeyPadEnter)))
      actions.push_back(routine_action::KeepAs{naming->name, routine.id});
    show_assistant_notice(app, naming->message, kAssistantWarningColour);
    if (panel_button(app, "Keep", !busy)) actions.push_back(routine_action::KeepAs{naming->name, routine.id});
    ImGui::SameLine();
    if (panel_button(app, "Cancel")) actions.push_back(routine_action::Cancel{routine.id});
  } else {
    const std::string line = tr_fill("Type {name} to run it again.",
                                     {{"name", chat_preview_text(std::get<keep_state::Kept>(routine.keep).name)}});
    panel_small_text(line, packed(palette[palette_index::kSecondaryText]));
    observe_panel_text(app, line);
  }
  ImGui::PopID();
}

}  // namespace quodra::ui
