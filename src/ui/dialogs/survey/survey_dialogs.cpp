/*
 * Holds the drawing helpers and command steps that the survey dialogs have in common. Raw bytes go
 * through `preview_text`, which decodes, splits and expands them, and its result, or an error, is
 * drawn by `survey_preview_box`. A dialog reached by a command word goes through
 * `begin_dialog_command` first and, when it still needs objects, through
 * `select_for_survey_dialog`, which leaves a request in `SurveyDialogs::pending`. State stays with
 * the caller, in `AppState`, `SurveyDialogs` or arguments taken by reference.
 */
#include "ui/dialogs/survey/survey_dialogs.h"

#include <imgui.h>

#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// `survey_preview_box` reserves its height for the same eight rows with a literal of its own, so
// the two have to change together.
constexpr std::size_t kSurveyPreviewLines = 8;

// One line of a file head: tabs to the next multiple of 4 columns, control characters
// as "?".
std::string survey_preview_line(std::string_view line) {
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(line, i);
    if (c == U'\t') {
      // At column 2 a tab gives 4 - 2 = 2 spaces; at column 4, already a stop, it gives a full 4,
      // so a tab always takes up room.
      const std::size_t spaces = 4 - column % 4;
      out.append(spaces, ' ');
      column += spaces;
      continue;
    }
    if (c < 32 || (c >= 127 && c <= 159))
      out += '?';
    else
      out.append(line.substr(start, i - start));
    // One column per code point, however many bytes it has, so a tab after an accented letter
    // still lands on the right stop.
    ++column;
  }
  return out;
}

// The bytes as UTF-8 with each invalid sequence as one "?".
std::string survey_decoded(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(bytes, i);
    // U+FFFD stands for a broken sequence but may also be a real character of the file; only its
    // own bytes EF BF BD tell the two apart, and then it is kept.
    if (c == U'\uFFFD' && bytes.substr(start, i - start) != "\xEF\xBF\xBD")
      out += '?';
    else
      out.append(bytes.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<std::string> survey_handle_texts(const std::vector<doc::Handle>& handles) {
  std::vector<std::string> texts;
  texts.reserve(handles.size());
  for (doc::Handle h : handles) texts.push_back(doc::handle_hex(h));
  return texts;
}

std::uint64_t survey_count(const nlohmann::json& value) {
  if (!value.is_number_integer()) return 0;
  // Unsigned values are read first because one above 2^63 - 1 does not fit the signed read below.
  // So 12 gives 12 and -3 gives 0, while 12.0 is a floating-point number and already gave 0 above.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  const std::int64_t n = value.get<std::int64_t>();
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

// Texts have no id of their own: each is listed under one made from its words.
void survey_observe_text(AppState& app, const std::string& text) {
  // `GetID` also hashes in the ID stack: the same words in two windows get different ids, but two
  // equal lines in one box share one.
  observe_last_item_as(app.control, ImGui::GetID(text.c_str()), text, "text");
}

void survey_note(AppState& app, const std::string& text, std::uint32_t colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // The text goes in as an argument, not as the format, so a "%" in a message is printed as it is.
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
  survey_observe_text(app, text);
}

bool survey_escape_cancels(bool& popup_open) {
  // The exchange runs before the tests, so `popup_open` is refreshed on each call, Escape or not.
  // With the list open at the end of frame 1, Escape in frame 2 finds `was_open` true and cancels
  // nothing; a new press in frame 3 finds it false and cancels.
  const bool was_open = std::exchange(popup_open, ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  return !was_open && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !ImGui::GetIO().KeyMods;
}

void survey_order_combo(AppState& app, const char* id, std::uint8_t& order, const Palette& palette) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Column order"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(96);
  // `order` indexes the array without a check and must stay below 8.
  const bool open = gui::BeginCombo(fmt::format("##{}", id).c_str(), SURVEY_COLUMN_ORDERS[order].data());
  observe_last_item(app.control, std::string(SURVEY_COLUMN_ORDERS[order]), "combobox");
  if (open) {
    std::size_t index = order;
    survey_column_order_list(index);
    order = static_cast<std::uint8_t>(index);
    ImGui::EndCombo();
  }
  ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[palette_index::kSecondaryText]));
  ImGui::TextUnformatted(tr("P point number, E easting, N northing, Z level, D description"));
  ImGui::PopStyleColor();
}

void survey_preview_box(AppState& app, const char* id, const std::expected<std::string, std::string>& preview,
                        const Palette& palette) {
  // Eight rows of the fixed-width face the lines are shown in, not of the interface font.
  ImFont* mono = ui_monospace_font();
  if (mono) ImGui::PushFont(mono);
  const float height = 8 * ImGui::GetTextLineHeightWithSpacing() + 4;
  if (mono) ImGui::PopFont();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, packed(palette[palette_index::kPanelFill]));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 3);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {6, 6});
  // The extra 12 make up for the padding of 6 above and below the rows.
  ImGui::BeginChild(id, {0, height + 12}, true, ImGuiWindowFlags_HorizontalScrollbar);
  if (!preview) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[palette_index::kError]));
    ImGui::TextUnformatted(preview.error().c_str());
    ImGui::PopStyleColor();
    survey_observe_text(app, preview.error());
  } else if (preview->empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[palette_index::kSecondaryText]));
    ImGui::TextUnformatted(tr("The file is empty."));
    ImGui::PopStyleColor();
  } else {
    // Columns of a point file line up only in a fixed-width face.
    if (mono) ImGui::PushFont(mono);
    std::string_view rest = *preview;
    while (true) {
      const std::size_t nl = rest.find('\n');
      // Without a further line feed `nl` is npos and `substr` takes all that is left, so the last
      // line is drawn before the loop ends.
      const std::string line(rest.substr(0, nl));
      ImGui::TextUnformatted(line.c_str());
      survey_observe_text(app, line);
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    if (mono) ImGui::PopFont();
  }
  // ImGui wants `EndChild` after each `BeginChild`, even one that returned false, so that result
  // is not tested.
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

std::string preview_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::string text = survey_decoded(bytes);
  // One line feed anywhere rules out splitting at carriage returns: "1,2\r\n3,4" splits at the
  // line feed and loses its "\r" below, while "1,2\r3,4" splits at the "\r". Both come out as
  // "1,2\n3,4".
  const char separator = text.find('\n') != std::string::npos ? '\n' : '\r';
  std::string out;
  std::string_view rest = text;
  for (std::size_t n = 0; n < kSurveyPreviewLines; ++n) {
    const std::size_t end = rest.find(separator);
    std::string_view line = rest.substr(0, end);
    while (line.ends_with('\r')) line.remove_suffix(1);
    if (n > 0) out += '\n';
    out += survey_preview_line(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

std::optional<std::uint64_t> begin_dialog_command(AppState& app, std::string_view id) {
  engine::Session& s = app.session;
  const engine::CommandSpec* entry = s.catalog ? engine::find_command(*s.catalog, id) : nullptr;
  const engine::DocumentSlot* doc = s.current_document();
  // Tested before anything is changed: with no such command or no drawing, the text edit and the
  // running command are left alone.
  if (!entry || !doc) return std::nullopt;
  // While a routine waits for input the edited text is left to it, as a typed start does.
  if (!engine::finish_text_edit(s)) return std::nullopt;
  if (s.running) engine::cancel_command(s);
  // Asked only after the cancel, so it judges the session without the old command. A refusal here
  // leaves repeat and echo untouched, but the edit stays committed and the old command cancelled.
  if (entry->precondition && entry->precondition(s)) return std::nullopt;
  s.repeat_command = std::string(entry->id);
  engine::session_echo(s, "Command: " + base::ascii_to_upper(entry->id));
  return s.current_document()->id;
}

std::expected<void, std::string> select_for_survey_dialog(AppState& app, SurveyDialogs& dialogs,
                                                          PendingSurveySelection::Kind kind, std::uint64_t document) {
  if (engine::Outcome started = engine::start_command(app.session, "select"); !started)
    return std::unexpected(started.error().text());
  // A later repeat opens the dialog again, not a bare selection.
  app.session.repeat_command = kind == PendingSurveySelection::Kind::Export ? "surveyexport" : "surveysymbols";
  // Set only once `select` has started; after a refusal no dialog is left waiting for a selection
  // that never ran.
  dialogs.pending = PendingSurveySelection{kind, document};
  return {};
}

}  // namespace quodra::ui
