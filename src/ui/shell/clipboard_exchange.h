// The drawing clipboard joined to the system clipboard: objects copied or cut here go
// out as their DXF exchange text, once per filling, so that another running copy of the
// program can paste them; the copy, cut and paste keys become the clipboard commands,
// and a pasted text from elsewhere is read into the drawing clipboard first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;

/// What the exchange last did, so that it does not repeat itself within a run.
struct ClipboardMarks {
  std::optional<std::uint64_t> text;        ///< hash of the text last put on or taken from the system clipboard
  std::optional<std::uint64_t> generation;  ///< the drawing clipboard's filling last exported
};

/// The text with every CR LF pair as one LF (a lone CR stays). A text without CR comes
/// back as the same view; otherwise the normalised text is built in `storage`.
std::string_view normalize_line_breaks(std::string_view text, std::string& storage);

/// A 64-bit hash of the text's bytes after normalize_line_breaks, so that a text whose
/// line ends another program rewrote still counts as the same.
std::uint64_t clipboard_text_hash(std::string_view text);

/// Once a frame: when new objects filled the drawing clipboard since the last export, puts its exchange text on the system clipboard. An
/// export that cannot be made leaves the system clipboard as it was and is not retried.
void export_session_clipboard(AppState& app);

/// Takes the frame's copy, cut and paste keys (the command key with C, X or V; Ctrl+Insert,
/// Shift+Delete and Shift+Insert) out of `events` and gives their commands in the order
/// pressed: copy `copyclip` (`copybase` with Shift), cut `cutclip`, paste `pasteclip`
/// (`pasteblock` with Shift held). A paste first offers the system
/// clipboard's text to the drawing clipboard.
std::vector<std::string_view> collect_clipboard_commands(AppState& app, std::vector<RawEvent>& events, bool apple);

}  // namespace quodra::ui
