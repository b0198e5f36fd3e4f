// The assistant panel scrolling through a long chat: whole frames of the panel (the
// chat list, the account line and the instruction area) built by the interface toolkit,
// the list moved by a wheel step every frame. The goal is under 8 ms a frame.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "engine/session/operations.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/settings/prefs.h"
#include "ui/shell/app_state.h"

namespace {

using namespace quodra;

struct ChatDesk {
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  ui::AssistantPanelState panel;
  ui::AppPrefs prefs;

  explicit ChatDesk(int items) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 1000);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    engine::new_drawing_document(app->session, true);
    prefs.assistant_consent = ui::AssistantConsent::On;
    ui::DrawingChat& chat = panel.chat.chats[app->session.current_document()->id];
    const std::string reply(280, 'w');
    for (int i = 0; i < items; ++i) {
      switch (i % 4) {
        case 0: ui::push_chat_item(chat, ui::chat::Instruction{"draw a row of " + std::to_string(i) + " circles", {}}); break;
        case 1: ui::push_chat_item(chat, ui::chat::Activity{"execute", "circle", 1, "Drew a circle", "{\"handle\":\"2A\"}"}); break;
        case 2: ui::push_chat_item(chat, ui::chat::AssistantText{reply + "\nDone with step " + std::to_string(i)}); break;
        default: ui::push_chat_item(chat, ui::chat::Notice{"Stopped after 25 steps"}); break;
      }
    }
    ImGui::SetCurrentContext(previous);
  }
  ~ChatDesk() { ImGui::DestroyContext(imgui); }

  void frame(float wheel) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = ImVec2(1400, 400);
    io.MouseWheel = wheel;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(1240, 0));
    ImGui::SetNextWindowSize(ImVec2(360, 1000));
    ImGui::Begin("assistant bench", nullptr, ImGuiWindowFlags_NoDecoration);
    ui::show_assistant_panel(*app, panel, prefs, dock::ScreenRect{1240, 0, 1600, 1000});
    ImGui::End();
    ImGui::Render();
  }
};

void BM_AssistantChatScroll(benchmark::State& state) {
  ChatDesk desk(static_cast<int>(state.range(0)));
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(desk.imgui);
  for (int i = 0; i < 3; ++i) desk.frame(0);  // laid out, every item measured once it showed
  int step = 0;
  for (auto _ : state) {
    // Up the list and back down again, one wheel step a frame.
    desk.frame((step++ / 400) % 2 == 0 ? 1.0f : -1.0f);
  }
  std::size_t measured = 0;
  for (float h : desk.panel.list.heights) measured += h > 0;
  state.counters["measured"] = static_cast<double>(measured);
  ImGui::SetCurrentContext(previous);
}
BENCHMARK(BM_AssistantChatScroll)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
