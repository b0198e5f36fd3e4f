// What the three survey dialogs (import, export, symbols by code) share: the state each
// keeps between frames, held together in `SurveyDialogs`, and the pieces all of them
// draw or run with. Each dialog includes this file; none includes another.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "ui/look/theme.h"

namespace quodra::ui {

struct AppState;

/// The column orders of a point file by index, as the dialogs list and send them.
inline constexpr std::array<std::string_view, 8> SURVEY_COLUMN_ORDERS = {"PENZD", "PNEZD", "ENZ",  "NEZ",
                                                                         "PENZ",  "PNEZ",  "ENZD", "NEZD"};

struct SurveyImportDialog {
  std::expected<std::string, std::string> preview;
  std::string path;
  std::optional<std::string> error;
  std::uint64_t document = 0;
  bool label = true;
  std::uint8_t metres = 0;  ///< 0 off, 1 on, 2 not offered
  std::uint8_t order = 0;
  bool popup_open = false;  ///< a pop-up of the dialog was open when the last frame ended
};

/// What `surveyexport` answers without a path: the first lines, how many the file holds
/// and how many selected objects are not written.
struct SurveyExportPreview {
  std::string text;  ///< the lines as shown, joined with line feeds
  std::optional<std::string> warning;
  std::uint64_t count = 0;
  std::uint64_t lines = 0;  ///< of `text`, at most 8
  std::uint64_t ignored = 0;
};

struct SurveyExportState {
  std::vector<std::string> handles;
  std::expected<SurveyExportPreview, std::string> preview;
  std::optional<std::string> error;  ///< of the last export that failed
  std::uint64_t document = 0;
  std::uint8_t order = 0;
  std::uint8_t previewed_order = 0;
  bool written = false;  ///< the file was written: the dialog closes
  bool popup_open = false;  ///< a pop-up of the dialog was open when the last frame ended
};

/// One code found among the points, the block chosen for it (none: no block) and how
/// many points carry it.
struct SurveyCodeRow {
  std::string code;
  std::optional<std::string> block;
  std::uint64_t count = 0;
};

struct SurveySymbolsDialog {
  std::vector<std::string> handles;
  std::vector<SurveyCodeRow> rows;
  std::vector<std::string> blocks;  ///< the drawing's blocks that can be placed
  std::optional<std::string> message;  ///< of the last Insert that failed
  std::uint64_t more_unmatched = 0;
  std::uint64_t no_code = 0;
  std::uint64_t ignored = 0;
  double scale = 1.0;
  std::uint64_t document = 0;
  bool scale_focused = false;
  bool popup_open = false;  ///< a pop-up of the dialog was open when the last frame ended
};

/// A survey dialog waiting for the `select` started for it to end.
struct PendingSurveySelection {
  enum class Kind : std::uint8_t { Export = 0, Symbols = 1 };
  Kind kind = Kind::Export;
  std::uint64_t document = 0;
};

/// The survey dialogs held between frames, at most one of each, and what a new one
/// starts with.
struct SurveyDialogs {
  std::optional<SurveyImportDialog> import;
  std::optional<SurveyExportState> export_points;
  std::optional<SurveySymbolsDialog> symbols;
  std::optional<PendingSurveySelection> pending;
  std::uint8_t last_export_order = 0;  ///< of the last export that was written
  double last_symbol_scale = 1.0;      ///< of the last symbols that were inserted
};

/// A file head as shown: a byte-order mark dropped, each invalid UTF-8 sequence as "?",
/// split at line feeds (carriage returns when there is none), at most 8 lines, tabs
/// expanded to the next multiple of 4 columns and other control characters as "?".
std::string preview_text(std::string_view bytes);

/// Handles as the survey commands take them: upper-case hexadecimal text.
std::vector<std::string> survey_handle_texts(const std::vector<doc::Handle>& handles);

/// A count in a command's answer: a non-negative integer, else 0.
std::uint64_t survey_count(const nlohmann::json& value);

/// The last item, a text, listed for the control channel under an id made from its words.
void survey_observe_text(AppState& app, const std::string& text);

/// A wrapped line in a colour (0xAABBGGRR), listed as a text.
void survey_note(AppState& app, const std::string& text, std::uint32_t colour);

/// Whether Escape, pressed this frame without modifiers, answers a survey dialog as
/// Cancel: only when none of its pop-ups (the order list) was open as the frame began.
/// The toolkit closes an open list on that same press before the dialog is drawn, so
/// `popup_open` carries what the last frame left; call it after the dialog's body.
bool survey_escape_cancels(bool& popup_open);

/// The column order row: its label, the order list under `id` and the letters' hint.
void survey_order_combo(AppState& app, const char* id, std::uint8_t& order, const Palette& palette);

/// A bordered box of 8 monospace rows: the text, the error in red, or "The file is empty.".
void survey_preview_box(AppState& app, const char* id, const std::expected<std::string, std::string>& preview,
                        const Palette& palette);

/// Begins a command the interface runs through a dialog as the engine begins a typed
/// one: text edited in place committed, a running command cancelled, the precondition
/// tested, the id remembered for repeat and echoed. The current drawing's identity, or
/// none when it cannot begin (the engine's own start then reports why).
std::optional<std::uint64_t> begin_dialog_command(AppState& app, std::string_view id);

/// Starts `select` for a survey dialog that wants objects: the dialog opens once it ends
/// with objects selected in the same drawing. The start's refusal when it cannot start.
std::expected<void, std::string> select_for_survey_dialog(AppState& app, SurveyDialogs& dialogs,
                                                          PendingSurveySelection::Kind kind, std::uint64_t document);

}  // namespace quodra::ui
