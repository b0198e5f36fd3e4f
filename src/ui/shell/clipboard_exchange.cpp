#include "ui/shell/clipboard_exchange.h"

#include <imgui.h>

#include <string>

#include "engine/cmd/edit/clipboard.h"
#include "ui/shell/key_chords.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"

namespace quodra::ui {

namespace {

// The system clipboard is the interface toolkit's: without a toolkit context (a
// headless run) there is none to exchange with. The text stays the toolkit's, valid
// until its next clipboard call.
std::optional<std::string_view> system_clipboard_text() {
  if (!ImGui::GetCurrentContext()) return std::nullopt;
  const char* text = ImGui::GetClipboardText();
  if (!text) return std::nullopt;
  return std::string_view(text);
}

// The platform's clipboard keys: the command key with C, X or V, and the older Ctrl+Insert
// (copy), Shift+Delete (cut) and Shift+Insert (paste). Shift held picks a command's
// variant, so Shift+Insert, a paste with Shift held, pastes as a block like Ctrl+Shift+V.
struct ClipboardKey {
  KeyChord chord;
  std::string_view plain, shifted;
  bool paste = false;
};
constexpr ClipboardKey kClipboardKeys[] = {
    {{'C', true, false}, "copyclip", "copybase"},
    {{'X', true, false}, "cutclip", "cutclip"},
    {{'V', true, false}, "pasteclip", "pasteblock", true},
    {{kKeyInsert, true, false}, "copyclip", "copybase"},
    {{kKeyDelete, false, true}, "cutclip", "cutclip"},
    {{kKeyInsert, false, true}, "pasteclip", "pasteblock", true},
};

// Offers a pasted text to the drawing clipboard unless it is the text last exchanged.
void offer_pasted_text(AppState& app, std::string_view text) {
  const std::uint64_t hash = clipboard_text_hash(text);
  // The text this program put there, or took already: the drawing clipboard has it.
  if (app.clipboard_marks.text == hash) return;
  if (engine::clipboard_from_dxf(text)) app.clipboard_marks.text = hash;
}

}  // namespace

std::string_view normalize_line_breaks(std::string_view text, std::string& storage) {
  if (text.find('\r') == std::string_view::npos) return text;
  storage.clear();
  storage.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) storage.push_back(text[i]);
  return storage;
}

std::uint64_t clipboard_text_hash(std::string_view text) {
  std::string storage;
  // FNV-1a: the marks are compared only within one run, so any fixed hash serves.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char ch : normalize_line_breaks(text, storage)) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
  return h;
}

void export_session_clipboard(AppState& app) {
  const engine::Clipboard& clip = engine::session_clipboard();
  // Every new filling goes out, one read from the system clipboard too, so that the
  // system clipboard always holds what a paste here would give.
  if (clip.objects.empty() || !ImGui::GetCurrentContext()) return;
  if (app.clipboard_marks.generation == clip.generation) return;
  app.clipboard_marks.generation = clip.generation;
  const std::optional<std::string> text = engine::clipboard_to_dxf();
  if (!text) return;
  app.clipboard_marks.text = clipboard_text_hash(*text);
  ImGui::SetClipboardText(text->c_str());
}

std::vector<std::string_view> collect_clipboard_commands(AppState& app, std::vector<RawEvent>& events, bool apple) {
  std::vector<std::string_view> ids;
  std::erase_if(events, [&](const RawEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    if (!k) return false;
    for (const ClipboardKey& c : kClipboardKeys) {
      if (!chord_pressed(c.chord, *k, apple)) continue;
      const std::string_view id = k->modifiers.shift ? c.shifted : c.plain;
      if (c.paste)
        if (const std::optional<std::string_view> text = system_clipboard_text()) offer_pasted_text(app, *text);
      ids.push_back(id);
      return true;
    }
    return false;
  });
  return ids;
}

}  // namespace quodra::ui
