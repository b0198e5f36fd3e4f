#include "ui/statusbar/toggle_popup.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quodra::ui {

namespace {

dock::ScreenRect screen_rect_of(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }

// The toolkit closes a popup itself at the end of a frame whose press lands outside it;
// a press on a floating window keeps it open here, so it is opened again the next frame.
constexpr ImGuiID kReopenSalt = 0x5eed;

// Its level in the toolkit's stack of open popups (asked from inside the popup as well).
std::optional<int> popup_level(ImGuiID popup_id) {
  const ImGuiContext& g = *GImGui;
  for (int i = 0; i < g.OpenPopupStack.Size; ++i)
    if (g.OpenPopupStack[i].PopupId == popup_id) return i;
  return std::nullopt;
}

bool popup_open_in_toolkit(ImGuiID popup_id) { return popup_level(popup_id).has_value(); }

void close_toolkit_popup(ImGuiID popup_id) {
  if (std::optional<int> level = popup_level(popup_id)) ImGui::ClosePopupToLevel(*level, false);
}

// A press on an ordinary floating window: not a popup or tooltip, and not one of the
// background panels that never come to the front.
bool hovered_floating_window() {
  const ImGuiWindow* hovered = GImGui->HoveredWindow;
  if (!hovered || !hovered->RootWindow) return false;
  const ImGuiWindowFlags f = hovered->RootWindow->Flags;
  return !(f & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoBringToFrontOnFocus));
}

}  // namespace

bool toggle_popup_stays_open(const TogglePopupFrame& f) {
  if (!f.shown || f.close_requested || f.escape) return false;
  if (!f.press) return true;
  if (dock::contains_point(f.popup, *f.press) || dock::contains_point(f.button, *f.press)) return true;
  return f.press_on_floating_window;
}

void show_toggle_popup(bool clicked, const std::function<void()>& content) {
  ImGuiContext& g = *GImGui;
  const ImRect button = g.LastItemData.Rect;
  ImGui::PushOverrideID(g.LastItemData.ID);
  const ImGuiID holder = ImGui::GetID("holder");
  ImGui::PopID();
  ImGui::PushOverrideID(holder);
  const ImGuiID popup_id = ImGui::GetID("popup");
  ImGui::PopID();
  ImGuiStorage* store = ImGui::GetStateStorage();
  const ImGuiID reopen = holder ^ kReopenSalt;

  bool open = store->GetBool(holder, false);
  const bool may_reopen = store->GetBool(reopen, false);
  store->SetBool(reopen, false);
  if (clicked) {
    if (open) {
      close_toolkit_popup(popup_id);
      store->SetBool(holder, false);
      return;
    }
    ImGui::ClosePopupsExceptModals();
    open = true;
  } else if (open && !popup_open_in_toolkit(popup_id) && !may_reopen) {
    open = false;  // closed by something else: Escape, another popup
  }
  if (!open) {
    store->SetBool(holder, false);
    return;
  }
  if (!popup_open_in_toolkit(popup_id)) ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
  // Above a button in the lower half of the window, below it otherwise; from the button's
  // left edge rightwards, or, for a button in the right half, from its right edge leftwards,
  // so that a popup opened near the window's right edge stays in view.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const bool above = button.Min.y > vp->WorkPos.y + vp->WorkSize.y / 2;
  const bool leftwards = button.GetCenter().x > vp->WorkPos.x + vp->WorkSize.x / 2;
  ImGui::SetNextWindowPos(ImVec2(leftwards ? button.Max.x : button.Min.x, above ? button.Min.y : button.Max.y),
                          ImGuiCond_Always, ImVec2(leftwards ? 1.0f : 0.0f, above ? 1.0f : 0.0f));

  TogglePopupFrame f;
  f.button = screen_rect_of(button);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  if (ImGui::BeginPopupEx(popup_id, flags)) {
    f.shown = true;
    content();
    f.close_requested = !popup_open_in_toolkit(popup_id);
    f.popup = screen_rect_of(ImGui::GetCurrentWindow()->Rect());
    ImGui::EndPopup();
  }
  f.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
    if (ImGui::IsMouseClicked(b)) {
      f.press = dock::ScreenPoint{g.IO.MouseClickedPos[b].x, g.IO.MouseClickedPos[b].y};
      break;
    }
  f.press_on_floating_window = f.press && hovered_floating_window();
  const bool stays = toggle_popup_stays_open(f);
  if (!stays) close_toolkit_popup(popup_id);
  store->SetBool(holder, stays);
  store->SetBool(reopen, stays && f.press.has_value());
}

}  // namespace quodra::ui
