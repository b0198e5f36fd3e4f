/*
 * Supplies the value editors that property rows are built from. A row derives a widget id from its
 * key and the selected handles, draws a field or drop-down under it, and gets back an optional
 * that stays empty until the user commits or picks something. Number rows then pack the result
 * with the handles as JSON into the caller's slots, which is as far as an edit travels here.
 */
#include "ui/palettes/properties/row_contents.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ui/look/observed_widgets.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/value_editors.h"

namespace quodra::ui {

std::uint32_t row_widget_id(std::string_view salt, std::span<const std::string> handles, std::string_view record) {
  ImGuiID id = ImGui::GetID(salt.data(), salt.data() + salt.size());
  // Each hash seeds the next, so the order of the handles counts. The comma closes each handle:
  // without it {"1A", "2"} and {"1", "A2"} would both hash as 1A2 and share an edit buffer.
  for (const std::string& h : handles) {
    id = ImHashStr(h.data(), h.size(), id);
    id = ImHashStr(",", 1, id);
  }
  // An empty record must be skipped, because ImHashStr takes length 0 to mean a zero-terminated
  // string, which a string_view need not be.
  if (!record.empty()) id = ImHashStr(record.data(), record.size(), ImHashStr("|", 1, id));
  return id;
}

base::JsonValue handles_params(std::span<const std::string> handles, std::string_view key,
                               const nlohmann::json& value) {
  nlohmann::json params = nlohmann::json::object();
  params["handles"] = nlohmann::json(std::vector<std::string>(handles.begin(), handles.end()));
  params[std::string(key)] = value;
  return params;
}

// JSON has no form for NaN or infinity, hence the null.
nlohmann::json number_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

std::optional<std::string> text_value_field(std::uint32_t id, std::string_view value) {
  return palette_text_field(id, value);
}

std::optional<double> number_value_field(std::uint32_t id, std::string_view value, std::optional<std::string>& invalid,
                                         bool positive_only) {
  return keep_invalid_distance_text(text_value_field(id, value), invalid, positive_only);
}

// The key serves both as the id salt and as the JSON member name, so rows with different keys keep
// separate buffers for one selection. Text that does not read leaves the object parameters
// untouched.
void distance_value_field(std::string_view value, std::string_view key, std::span<const std::string> handles,
                          PropertyEditSlots& slots) {
  const std::uint32_t id = row_widget_id(key, handles);
  if (std::optional<double> v = number_value_field(id, value, slots.invalid_text))
    slots.object_params = handles_params(handles, key, number_or_null(*v));
}

void menu_button(std::string_view id, std::string_view caption, const std::function<void()>& list) {
  // OpenPopup and BeginPopup must run under this same id; it also keeps the "##list" of one button
  // apart from that of the next.
  ImGui::PushID(id.data(), id.data() + id.size());
  const std::string face(name_label(caption));
  if (drawing_inside_menu()) {
    if (gui::BeginMenu(face.c_str())) {
      list();
      ImGui::EndMenu();
    }
  } else {
    if (value_box(face, true, true)) ImGui::OpenPopup("##list");
    // The list drops from the box, as wide as it, wherever in the box it was clicked.
    const ImVec2 box_min = ImGui::GetItemRectMin(), box_max = ImGui::GetItemRectMax();
    ImGui::SetNextWindowPos({box_min.x, box_max.y}, ImGuiCond_Appearing);
    // The box gives only the minimum width, so longer entries can still widen the list.
    ImGui::SetNextWindowSizeConstraints({box_max.x - box_min.x, 0}, {FLT_MAX, FLT_MAX});
    if (ImGui::BeginPopup("##list")) {
      list();
      ImGui::EndPopup();
    }
  }
  ImGui::PopID();
}

std::optional<std::string> picker_button(std::string_view id, std::string_view caption,
                                         std::span<const std::string> names) {
  std::optional<std::string> chosen;
  // The list runs before menu_button returns, which makes capturing the local by reference sound.
  menu_button(id, caption, [&] { chosen = name_list(names); });
  return chosen;
}

std::optional<bool> yes_no_button(std::string_view id, bool current) {
  switch (yes_no_menu(id, current)) {
    case YesNoChoice::Yes: return true;
    case YesNoChoice::No: return false;
    case YesNoChoice::None: break;
  }
  // No choice this frame has to stay distinct from a chosen "No".
  return std::nullopt;
}

}  // namespace quodra::ui
