// The Edit Attributes dialog: while the running command asks for the attribute values of
// a block being inserted (or the texts of an attribute definition), every text is typed
// in one window and handed to the command as its ordinary text input, in order.
#include <fmt/format.h>
#include <imgui.h>

#include <variant>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// Empty when no command is running or when its prompt does not ask for attributes; the dialog
// takes that as the sign to stay closed.
std::optional<engine::AttributeRequest> current_attribute_request(AppState& app) {
  if (!app.session.running) return std::nullopt;
  std::optional<engine::Prompt> p = engine::active_prompt(app.session);
  return p ? p->attributes : std::nullopt;
}

}  // namespace

std::vector<std::string> attribute_prompt_labels(const engine::AttributeRequest& r) {
  if (const auto* b = std::get_if<engine::BlockAttributesRequest>(&r)) {
    std::vector<std::string> out;
    for (const engine::AttributeRequestEntry& e : b->entries) out.push_back(e.label);
    return out;
  }
  // The same order as in attribute_prompt_values, because the dialog pairs labels and values by
  // index.
  return {"Tag", "Prompt", "Default"};
}

std::vector<std::string> attribute_prompt_values(const engine::AttributeRequest& r) {
  if (const auto* b = std::get_if<engine::BlockAttributesRequest>(&r)) {
    std::vector<std::string> out;
    for (const engine::AttributeRequestEntry& e : b->entries) out.push_back(e.initial);
    return out;
  }
  const auto& d = std::get<engine::AttributeDefinitionRequest>(r);
  return {d.tag, d.prompt, d.default_value};
}

// Feeds the values one by one to the running command as typed lines and stops at the first that is
// refused, returning the message to show. Values taken before that one are not withdrawn. An empty
// result means the whole list went through.
std::optional<std::string> submit_attribute_values(AppState& app, const engine::AttributeRequest& request,
                                                   const std::vector<std::string>& values) {
  command_line_state(app).line.clear();
  for (const std::string& v : values) {
    if (engine::Outcome r = engine::submit_typed_line(app.session, v); !r) return r.error().text();
    // A value that is taken moves the command on to a different request or ends it. With no
    // request left the optional is empty and cannot equal request, so equality here stands for a
    // refusal.
    if (current_attribute_request(app) == request) {
      // Asked again: the command did not take the text, and said why in its history.
      const auto& history = app.session.history;
      return history.empty() ? tr_string("Invalid input") : std::string(history.back());
    }
  }
  return std::nullopt;
}

void show_attribute_prompt_dialog(AppState& app) {
  std::optional<AttributePromptState>& kept = block_dialogs(app).prompt;
  // An assistant turn counts as having no request, so the dialog goes away and the texts typed so
  // far are dropped with its state.
  std::optional<engine::AttributeRequest> request = app.assistant_turn ? std::nullopt : current_attribute_request(app);
  if (!request) {
    kept.reset();
    return;
  }
  // The request is compared by value in each frame. While it is equal the typed texts stay; a
  // different one starts over from its own initial values, without an error and with the focus
  // still to be given.
  if (!kept || kept->request != *request)
    kept = AttributePromptState{*request, attribute_prompt_values(*request), std::nullopt, false};
  AttributePromptState& s = *kept;
  const auto* block = std::get_if<engine::BlockAttributesRequest>(&s.request);
  const std::vector<std::string> labels = attribute_prompt_labels(s.request);
  const Palette palette = theme_palette();
  bool ok = false, cancel = false;
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, {0.5f, 0.5f});
  const char* caption = block ? "Edit Attributes" : "Edit Attribute Definition";
  // ImGui takes the window ID from ### onwards, so the window keeps its identity when the caption
  // or the language changes.
  const std::string title = fmt::format("{}###attribute-prompt-dialog", tr(caption));
  if (gui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, caption, "dialog");
    DialogWidgets w{app};
    if (block) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(packed(palette[palette_index::kSecondaryText])));
      ImGui::TextUnformatted(tr("Block name:"));
      ImGui::PopStyleColor();
      ImGui::SameLine();
      ImGui::TextUnformatted(block->block.c_str());
      ImGui::Dummy({0, 4});
    }
    const std::string grid = fmt::format("attribute-fields{}", block ? "insert-edit-attributes" : "edit-attribute-definition");
    // Half of the 10 / 6 point gaps stands on each side of a cell.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
    const bool table = ImGui::BeginTable(grid.c_str(), 2);
    ImGui::PopStyleVar();
    if (table) {
      for (std::size_t i = 0; i < std::min(labels.size(), s.values.size()); ++i) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(labels[i].c_str());
        ImGui::TableNextColumn();
        // The focus is set once per request; setting it in each frame would pull the cursor back
        // to the first field.
        if (i == 0 && !s.focus_done) {
          ImGui::SetKeyboardFocusHere();
          s.focus_done = true;
        }
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetNextItemWidth(280);
        if (edit_text_field("##value", s.values[i])) s.error.reset();
        observe_last_item(app.control, labels[i], "textbox");
        // A field also deactivates on Tab or on a click elsewhere, so the key test separates
        // submitting from moving on. The false argument leaves out key repeats, so a held Enter
        // does not count again.
        if (ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
          ok = true;
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    if (s.error) w.coloured(palette[kWarningColour], *s.error);
    ImGui::Separator();
    // Unlike the block dialogs' rows, this one stands at the right edge with OK left of Cancel.
    const std::optional<RowAnswer> answer =
        show_prompt_row(PromptRow::OkCancel, {}, prompt_accent(), ImGui::GetContentRegionAvail().x);
    ok = ok || answer == RowAnswer::Accept;
    cancel = answer == RowAnswer::Cancel;
  }
  ImGui::End();
  // Cancel wins over an Enter from the same frame. s refers into kept, so it must not be used
  // after the reset.
  if (cancel) {
    kept.reset();
    engine::cancel_command(app.session);
    return;
  }
  if (ok) {
    // Copies, because s lives inside kept and the command may change or clear that state while it
    // takes the values. For the same reason kept is tested before the error is stored.
    const engine::AttributeRequest asked = s.request;
    const std::vector<std::string> values = s.values;
    if (std::optional<std::string> refused = submit_attribute_values(app, asked, values)) {
      if (kept) kept->error = std::move(*refused);
    } else {
      kept.reset();
    }
  }
}

}  // namespace quodra::ui
