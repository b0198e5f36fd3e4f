// The drawing clipboard and the system clipboard (the toolkit's own in a headless frame):
// a copy goes out once as DXF text, pasting it back does not read it again, text from
// another copy of the program is read once, and other text is left alone.
#include "ui/shell/clipboard_exchange.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/keys.h"

namespace quodra::ui {
namespace {

constexpr const char* kPastedLine = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";

struct ClipboardApp {
  std::unique_ptr<AppState> app;
  testing::HeadlessFrame frame;
  ClipboardApp() {
    engine::install_drawing_hooks();
    engine::clear_clipboard();
    app = new_app_state(engine::new_session());
    engine::new_drawing_document(app->session, true);
  }
  ~ClipboardApp() { engine::clear_clipboard(); }
  engine::Session& session() { return app->session; }
  std::size_t count() { return session().current_document()->drawing->model.count(); }
  // One frame's clipboard hand-off and shortcut handler, with these key presses.
  void keys(std::vector<Modifiers> ctrl_presses, int key) {
    std::vector<RawEvent>& events = command_line_state(*app).frame_events;
    events.clear();
    for (const Modifiers& m : ctrl_presses) events.push_back(KeyEvent{key, 0, KeyRole::Other, true, false, m});
    export_session_clipboard(*app);
    handle_keyboard_shortcuts(*app, false);
  }
  std::string system_text() { return ImGui::GetClipboardText() ? ImGui::GetClipboardText() : ""; }
};

constexpr Modifiers kClipCtrl{.ctrl = true}, kClipCtrlShift{.ctrl = true, .shift = true};

TEST(ClipboardExchange, TextHashReadsCrLfAsLf) {
  EXPECT_EQ(clipboard_text_hash("0\r\nSECTION\r\n"), clipboard_text_hash("0\nSECTION\n"));
  EXPECT_NE(clipboard_text_hash("0\rSECTION"), clipboard_text_hash("0SECTION"));  // a lone CR counts
  EXPECT_NE(clipboard_text_hash("a"), clipboard_text_hash("b"));
  EXPECT_NE(clipboard_text_hash(""), clipboard_text_hash("\n"));

  std::string storage;
  const std::string_view plain = "a\nb";
  EXPECT_EQ(normalize_line_breaks(plain, storage).data(), plain.data());  // borrowed, not copied
  for (auto [in, out] : {std::pair{"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\rb"}, {"\r\r\n", "\r\n"}, {"\r", "\r"}})
    EXPECT_EQ(normalize_line_breaks(in, storage), out) << in;
}

TEST(ClipboardExchange, ACopyGoesOutOnceAndPastesBackWithoutBeingReadAgain) {
  ClipboardApp c;
  ASSERT_TRUE(engine::submit_typed_line(c.session(), "CIRCLE 0,0 4"));
  ASSERT_TRUE(engine::run_command_handler(c.session(), "selectall", nlohmann::json::object()));
  c.keys({kClipCtrl}, kKeyC);  // COPYCLIP takes the selection at once
  ASSERT_EQ(engine::session_clipboard().objects.size(), 1u);
  const std::uint64_t copied = engine::session_clipboard().generation;

  // The next frame hands the exchange text out; it reads back as the same objects.
  c.keys({}, kKeyC);
  const std::string out = c.system_text();
  EXPECT_TRUE(out.starts_with("  0\r\nSECTION") && out.find("CIRCLE") != std::string::npos) << out.substr(0, 40);
  // Once only: what another program puts there later stays.
  ImGui::SetClipboardText("notes");
  c.keys({}, kKeyC);
  EXPECT_EQ(c.system_text(), "notes");
  ImGui::SetClipboardText(out.c_str());

  // Pasted back, the same text is not read again: the clipboard keeps its filling.
  c.keys({kClipCtrl}, kKeyV);
  EXPECT_EQ(engine::session_clipboard().generation, copied);
  ASSERT_TRUE(c.session().running);
  EXPECT_EQ(c.session().running->name, "pasteclip");
  ASSERT_TRUE(engine::submit_typed_line(c.session(), "20,0"));
  EXPECT_EQ(c.count(), 2u);
}

TEST(ClipboardExchange, TextFromAnotherCopyIsReadOnce) {
  ClipboardApp c;
  ImGui::SetClipboardText(kPastedLine);
  c.keys({kClipCtrlShift}, kKeyV);
  const engine::Clipboard& clip = engine::session_clipboard();
  ASSERT_EQ(clip.objects.size(), 1u);
  EXPECT_FALSE(clip.source_document);
  const std::uint64_t read = clip.generation;
  ASSERT_TRUE(c.session().running);
  EXPECT_EQ(c.session().running->name, "pasteblock");
  ASSERT_TRUE(engine::submit_typed_line(c.session(), "5,5"));
  EXPECT_EQ(c.count(), 1u);  // one block reference

  // The new filling goes out like any other; pasted again, that text is not read a
  // second time, nor is it with its CR LF line ends turned into LF.
  c.keys({kClipCtrl}, kKeyV);
  const std::string out = c.system_text();
  EXPECT_TRUE(out.starts_with("  0\r\nSECTION") && out.find("LINE") != std::string::npos) << out.substr(0, 40);
  EXPECT_EQ(engine::session_clipboard().generation, read);
  ASSERT_TRUE(engine::submit_typed_line(c.session(), "9,9"));
  EXPECT_EQ(c.count(), 2u);
  std::string lf = out;
  std::erase(lf, '\r');
  ImGui::SetClipboardText(lf.c_str());
  c.keys({kClipCtrl}, kKeyV);
  EXPECT_EQ(engine::session_clipboard().generation, read);
  EXPECT_EQ(c.system_text(), lf);
  ASSERT_TRUE(engine::submit_typed_line(c.session(), "12,12"));
  EXPECT_EQ(c.count(), 3u);

  // Text that is no drawing leaves the clipboard as it was; the paste still runs.
  ImGui::SetClipboardText("0\nSECTION\nnot a drawing");
  c.keys({kClipCtrl}, kKeyV);
  EXPECT_EQ(engine::session_clipboard().generation, read);
  ASSERT_TRUE(c.session().running);
  EXPECT_EQ(c.session().running->name, "pasteclip");
}

TEST(ClipboardExchange, ATextFieldKeepsThePasteKey) {
  ClipboardApp c;
  ImGui::SetClipboardText(kPastedLine);
  std::vector<RawEvent>& events = command_line_state(*c.app).frame_events;
  events = {KeyEvent{kKeyV, 0, KeyRole::Other, true, false, kClipCtrl}};
  handle_keyboard_shortcuts(*c.app, true);
  EXPECT_TRUE(engine::session_clipboard().objects.empty());
  EXPECT_FALSE(c.session().running);
  EXPECT_EQ(events.size(), 1u);
}

// The older clipboard keys do what Ctrl+C, Ctrl+X and Ctrl+V do; plain Delete stays with
// the command line, which erases.
TEST(ClipboardExchange, InsertAndDeleteChords) {
  struct Case {
    int key;
    Modifiers mods;
    const char* running;  // the command left waiting, or none
    std::size_t copied;   // objects on the drawing clipboard afterwards
    std::size_t left;     // objects left in the drawing
    bool key_kept;        // the press stays in the frame for the command line
  };
  const Case cases[] = {
      {kKeyInsert, kClipCtrl, nullptr, 1, 1, false},
      {kKeyInsert, kClipCtrlShift, "copybase", 0, 1, false},
      {kKeyDelete, {.shift = true}, nullptr, 1, 0, false},
      {kKeyDelete, {}, nullptr, 0, 1, true},
      {kKeyDelete, kClipCtrl, nullptr, 0, 1, true},
  };
  for (const Case& k : cases) {
    ClipboardApp c;
    ASSERT_TRUE(engine::submit_typed_line(c.session(), "CIRCLE 0,0 4"));
    ASSERT_TRUE(engine::run_command_handler(c.session(), "selectall", nlohmann::json::object()));
    c.keys({k.mods}, k.key);
    const std::string at = std::to_string(k.key) + (k.mods.ctrl ? " ctrl" : "") + (k.mods.shift ? " shift" : "");
    EXPECT_EQ(c.session().running ? c.session().running->name : "", k.running ? k.running : "") << at;
    EXPECT_EQ(engine::session_clipboard().objects.size(), k.copied) << at;
    EXPECT_EQ(c.count(), k.left) << at;
    EXPECT_EQ(command_line_state(*c.app).frame_events.size(), k.key_kept ? 1u : 0u) << at;
  }
  // Shift+Insert is a paste with Shift held: it pastes as a block, like Ctrl+Shift+V.
  ClipboardApp c;
  ImGui::SetClipboardText(kPastedLine);
  c.keys({{.shift = true}}, kKeyInsert);
  ASSERT_EQ(engine::session_clipboard().objects.size(), 1u);
  ASSERT_TRUE(c.session().running);
  EXPECT_EQ(c.session().running->name, "pasteblock");
  ASSERT_TRUE(engine::submit_typed_line(c.session(), "5,5"));
  EXPECT_EQ(c.count(), 1u);
}

}  // namespace
}  // namespace quodra::ui
