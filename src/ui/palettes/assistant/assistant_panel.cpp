#include "ui/palettes/assistant/assistant_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>

#include "assistant/account_inputs.h"
#include "assistant/assistant_host.h"
#include "assistant/pictures.h"
#include "base/overloads.h"
#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/dialogs/account/account_panel.h"
#include "ui/dialogs/options/routines_tab.h"
#include "ui/look/assistant_step.h"
#include "ui/look/copyable_text.h"
#include "ui/look/display_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/menus/menu_bar.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/message_text.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/palettes/assistant/step_details.h"
#include "ui/settings/prefs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/assistant_start.h"
#include "ui/shell/clipboard_picture.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

constexpr const char* kInputBoxId = "##vt-assistant-input-box";
constexpr float kInputBoxHeight = 84.0f;
constexpr std::uint16_t kAddPictureIcon = 139;

constexpr float kAccountRowHeight = 20.0f;
constexpr float kHeaderGap = 4.0f;  // between the account line and the tiers

void gap_of(float h) { ImGui::Dummy(ImVec2(0, h)); }

std::uint64_t picture_tokens(const assistant::AssistantPicture& p) {
  const std::uint64_t area = static_cast<std::uint64_t>(p.width) * p.height;
  return area / 750 + (area % 750 != 0);
}

std::uint64_t picture_tokens(const std::vector<assistant::AssistantPicture>& pictures) {
  std::uint64_t sum = 0;
  for (const assistant::AssistantPicture& p : pictures) {
    const std::uint64_t t = picture_tokens(p);
    sum = sum > UINT64_MAX - t ? UINT64_MAX : sum + t;
  }
  return sum;
}

std::uint64_t chat_total_pictures(const AssistantChatState& chat, std::uint64_t drawing) {
  auto it = chat.chats.find(drawing);
  const std::uint64_t sent = it == chat.chats.end() ? 0 : it->second.pictures;
  const std::uint64_t pending = chat.pending_pictures.size();
  return sent > UINT64_MAX - pending ? UINT64_MAX : sent + pending;
}

// A bare Enter sends: its line feed never reaches the box. With a modifier (Shift, Alt,
// Super) the line feed is a line break.
int instruction_box_filter(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter || data->EventChar != '\n') return 0;
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyShift || io.KeyAlt || io.KeySuper || io.KeyCtrl || !enter) return 0;
  *static_cast<bool*>(data->UserData) = true;
  return 1;
}

struct BoxEdit {
  std::string* text;
  bool* enter;
};

int instruction_box_callback(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<BoxEdit*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    edit->text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = edit->text->data();
    return 0;
  }
  data->UserData = edit->enter;
  const int r = instruction_box_filter(data);
  data->UserData = edit;
  return r;
}

void activity_item(AppState& app, const chat::Activity& a, std::size_t index,
                   const StepHeaderColours& colours) {
  const std::string id = fmt::format("##assistant-step{}", index);
  const std::string detail = a.result.empty() ? a.input : a.result;
  if (!assistant_step_header(id.c_str(), a.state, a.tool, detail, colours)) return;
  ImGui::Indent(16);
  StepDetails step;
  step.width = ImGui::GetContentRegionAvail().x;
  step.position = index;
  step.code = a.code ? &*a.code : nullptr;
  step.summary = a.result;
  step.details = a.detail;
  // The header shows the summary already unless it had none or only the tool's name.
  step.expanded = !a.result.empty() && step_header_line(a.state, a.tool, a.result).detail.has_value();
  step.summary_colour = colours.description;
  step.text_colour = colours.detail;
  show_step_details(app.control, step);
  ImGui::Unindent(16);
}

// The user's instruction in the accent colour, selectable, with the pictures sent with it.
void instruction_bubble(AppState& app, AssistantPanelState& state, const chat::Instruction& instruction,
                        const std::string& key, const Palette& palette) {
  show_registered_text_field(app.control, key, instruction.text, packed(palette[palette_index::kAccent]));
  if (!instruction.pictures.empty()) message_pictures(app, state.textures, instruction.pictures);
}

void draw_chat_item(AppState& app, AssistantPanelState& state, ChatItem& item, std::size_t index,
                    const Palette& palette, std::vector<AssistantPanelAction>& requests) {
  const ImU32 text = packed(palette[palette_index::kText]);
  const ImU32 secondary = packed(palette[palette_index::kSecondaryText]);
  const std::string key = fmt::format("chat-text-{}", index);
  if (const auto* i = std::get_if<chat::Instruction>(&item)) {
    instruction_bubble(app, state, *i, key, palette);
  } else if (const auto* t = std::get_if<chat::AssistantText>(&item)) {
    show_message_text(app.control, key, t->text, text);
  } else if (auto* a = std::get_if<chat::Activity>(&item)) {
    activity_item(app, *a, index, StepHeaderColours{secondary, secondary});
    if (a->routine) show_routine_keep_section(app, *a->routine, index, state.chat.pending.has_value(), requests);
  } else if (const auto* o = std::get_if<chat::Outcome>(&item)) {
    // A stop the user asked for, or the step limit, is news like the undo note; the rest warn.
    using K = assistant::TurnEndKind;
    const bool stopped = o->end.kind() == K::Stopped || o->end.kind() == K::StepLimit;
    panel_small_text(outcome_text(*o), stopped ? secondary : assistant_warning_colour());
  } else if (const auto* n = std::get_if<chat::Notice>(&item)) {
    panel_small_text(assistant_notice_text(n->text), assistant_warning_colour());
  } else {
    const std::string note = tr_string("Scrivel's changes were undone.");
    panel_small_text(note, secondary);
    observe_last_item_as(app.control, ImGui::GetID(note.c_str()), note, "text");
  }
}

void activity_line(const PendingTurn& turn, ImU32 colour) {
  paint_step_mark(2);
  ImGui::SameLine(0, 5);
  const std::string text = turn.stop_requested      ? tr_string("Stopping\xE2\x80\xA6")
                           : !turn.progress.empty() ? turn.progress
                                                    : tr_string("Working\xE2\x80\xA6");
  panel_small_text(text, colour);
}

constexpr float kReviewMargin = 7;

// What a turn's review block shows. The block's height comes from these texts before it
// is drawn, so that it is as tall as what it holds from the first frame it shows.
struct ReviewTexts {
  std::string summary;
  std::optional<std::string> refusal;
  bool zoomable = false;           ///< the turn added or changed objects to zoom to
  std::string erased;              ///< the caption of the erased objects' list; empty when none were erased
  std::vector<std::string> lines;  ///< that list's lines while it is open
};

ReviewTexts review_texts(const TurnChangeRecord& record, bool erased_open) {
  ReviewTexts t;
  t.summary = tr_fill("Added {added} \xC2\xB7 changed {modified} \xC2\xB7 erased {erased}",
                      {{"added", std::to_string(record.added)},
                       {"modified", std::to_string(record.modified)},
                       {"erased", std::to_string(record.erased)}});
  t.zoomable = !record.changes.added.empty() || !record.changes.modified.empty();
  if (record.undo_refusal) t.refusal = assistant_notice_text(*record.undo_refusal);
  if (record.changes.erased.empty()) return t;
  t.erased = tr_string("Erased");
  if (!erased_open) return t;
  constexpr std::size_t kShown = 50;
  for (std::size_t i = 0; i < record.changes.erased.size() && i < kShown; ++i) {
    const engine::ErasedObject& object = record.changes.erased[i];
    // A layer name may be long or span lines; the list keeps one line per object.
    t.lines.push_back(tr_fill("{kind} on layer {layer}",
                              {{"kind", tr_string(object.type)}, {"layer", chat_preview_text(object.layer)}}));
  }
  // The count, not the list, which is cut for very large turns.
  const std::uint64_t erased = std::max<std::uint64_t>(record.erased, record.changes.erased.size());
  if (erased > kShown) t.lines.push_back(tr_fill("and {n} more", {{"n", std::to_string(erased - kShown)}}));
  return t;
}

// Rows stacked as the toolkit stacks them, from a whole point down: each row starts on a
// whole point `spacing` below the one before, and the stack ends at the last row's foot.
class RowStack {
 public:
  void add(float height, float spacing) {
    next_ = std::floor(next_ + height + spacing);
    spacing_ = spacing;
  }
  float height() const { return next_ - spacing_; }

 private:
  float next_ = 0, spacing_ = 0;
};

// The review block's height, its margins included, `width` points wide.
float review_height(const ReviewTexts& t, float width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float inner = width - 2 * kReviewMargin, spacing = style.ItemSpacing.y;
  RowStack rows;
  rows.add(panel_small_text_height(t.summary, inner), spacing);
  rows.add(ImGui::GetFrameHeight(), spacing);
  if (t.refusal) rows.add(panel_small_text_height(*t.refusal, inner), spacing);
  if (!t.erased.empty()) rows.add(ImGui::CalcTextSize(t.erased.c_str(), nullptr, false).y, spacing);
  for (const std::string& line : t.lines) rows.add(panel_small_text_height(line, inner - style.IndentSpacing), spacing);
  return rows.height() + 2 * kReviewMargin;
}

// The body of the "Erased" section: its lines, indented, in the secondary colour.
void erased_list(AppState& app, const ReviewTexts& t, const Palette& palette) {
  const std::uint32_t colour = packed(palette[palette_index::kSecondaryText]);
  ImGui::Indent();
  for (const std::string& line : t.lines) {
    panel_small_text(line, colour);
    observe_panel_text(app, line);
  }
  ImGui::Unindent();
}

// Keep, Undo and Zoom to changes of the last turn; a turn that only erased has nothing to
// zoom to.
void turn_change_buttons(AppState& app, bool zoomable, std::vector<AssistantPanelAction>& requests) {
  if (panel_button(app, "Keep")) requests.push_back(panel_action::KeepChanges{});
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr_string("Keep what Scrivel changed").c_str());
  ImGui::SameLine();
  if (panel_button(app, "Undo")) requests.push_back(panel_action::UndoChanges{});
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr_string("Undo everything this instruction changed").c_str());
  ImGui::SameLine();
  if (panel_button(app, "Zoom to changes", zoomable)) requests.push_back(panel_action::ZoomToChanges{});
}

// `erased_open` is whether the erased objects' list is open; a click on its caption opens
// or closes it from the next frame on, since this frame's height was worked out with the
// list as it stood.
void change_summary_row(AppState& app, const ReviewTexts& t, bool& erased_open, const Palette& palette,
                        std::vector<AssistantPanelAction>& requests) {
  panel_small_text(t.summary, packed(palette[palette_index::kText]));
  observe_last_item(app.control, t.summary, "text");
  turn_change_buttons(app, t.zoomable, requests);
  if (t.refusal) panel_small_text(*t.refusal, assistant_warning_colour());
  if (t.erased.empty()) return;
  const bool shown = erased_open;
  ImGui::SetNextItemOpen(shown, ImGuiCond_Always);
  erased_open = ImGui::TreeNodeEx("assistant-erased", ImGuiTreeNodeFlags_NoTreePushOnOpen, "%s", t.erased.c_str());
  observe_last_item(app.control, t.erased, "tree");
  if (erased_open != shown) request_repaint(app);
  if (shown) erased_list(app, t, palette);
}

constexpr std::array<const char*, 5> kSentItems = {
    "what you type here;",
    "the drawing's file name, units, current layer, view and selected objects;",
    "the names and descriptions of the routines you kept as commands;",
    "what Scrivel looks up: object types, coordinates, layers and properties, the texts in the drawing (which can "
    "include names, addresses and project details) and command-line output;",
    "pictures of the drawing or parts of it."};
constexpr std::array<const char*, 5> kNoticeParagraphs = {
    "Pictures you add to a message (photos, screenshots, sketches) are sent too, and stay in its chat until you start "
    "a new one.",
    "Never sent: the drawing file itself, other files, the folders on your computer (including where the drawing is "
    "saved), or anything while Scrivel is off.",
    "File names stored inside the drawing (external references, images, hyperlinks) are part of its content and can "
    "be sent.",
    "Quodra's server passes it on without storing it. It keeps your email address, your computers' names, your "
    "purchases and usage figures, never what you send. The AI provider, named in Quodra's privacy policy, doesn't "
    "train its models on this data and keeps it only for a limited time.",
    "Each instruction is one undo step, and you can keep or undo what it changed."};

// One bullet and its wrapped text.
void bullet_row(const std::string& text, ImU32 bullet_colour, ImU32 text_colour) {
  ImGui::Dummy({6, 0});
  ImGui::SameLine(0, 0);
  panel_text("\xC2\xB7", bullet_colour);  // a middle dot, the same in every language
  ImGui::SameLine();
  panel_text(text, text_colour);
}

// "Turn on" gives the consent; "Not now" declines it.
void consent_buttons(AppState& app, std::vector<AssistantPanelAction>& requests) {
  const std::uint32_t white = IM_COL32(255, 255, 255, 255);
  if (panel_accent_button(app, "Turn on", packed(theme_palette()[palette_index::kAssistantAccent]), white))
    requests.push_back(panel_action::TurnOn{});
  ImGui::SameLine();
  if (panel_button(app, "Not now")) requests.push_back(panel_action::NotNow{});
}

void privacy_notice(AppState& app, ImU32 title_colour, std::vector<AssistantPanelAction>& requests) {
  constexpr float kTitleSize = 14;
  const Palette palette = theme_palette();
  const ImU32 text = packed(palette[palette_index::kText]), bullet = packed(palette[palette_index::kSecondaryText]);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {6, 6});
  const std::string title = tr_string("Scrivel, the drawing assistant");
  panel_text_at(title, title_colour, kTitleSize);
  observe_panel_text(app, title);
  panel_text(tr_string("Scrivel carries out your instructions on the drawing with an AI model from an outside "
                       "provider. When you send an instruction, this goes through Quodra's server to that provider:"),
             text);
  for (const char* item : kSentItems) bullet_row(tr_string(item), bullet, text);
  for (const char* paragraph : kNoticeParagraphs) panel_text(tr_string(paragraph), text);
  gap_of(4);
  consent_buttons(app, requests);
  ImGui::PopStyleVar();
}

// The account text at the small size, on one line centred on the row's height from
// `origin` to `right`: what does not fit ends in an ellipsis, whole on hover.
void account_line_text(AppState& app, const std::string& text, bool warning, ImVec2 origin, float right,
                       float row_height) {
  const TextSizeScope sized(kTextSmallSize);
  const ImU32 colour = warning ? assistant_warning_colour() : packed(theme_palette()[palette_index::kSecondaryText]);
  const float text_height = ImGui::GetTextLineHeight();
  const ImVec2 text_min{origin.x, origin.y + std::max(0.0f, (row_height - text_height) / 2)};
  const ImVec2 text_max{std::max(origin.x, right), text_min.y + text_height};
  ImGui::SetCursorScreenPos(text_min);
  ImGui::Dummy({text_max.x - text_min.x, text_height});
  if (ImGui::IsItemHovered() && ImGui::CalcTextSize(text.c_str()).x > text_max.x - text_min.x)
    ImGui::SetTooltip("%s", text.c_str());
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), text_min, text_max, text_max.x, text_max.x, text.c_str(),
                            nullptr, nullptr);
  ImGui::PopStyleColor();
  observe_last_item(app.control, text, "text");
}

// One row laid out from the right edge: the settings button, the account button, Apply,
// then the account text in what is left on the left.
void account_line_row(AppState& app, const AppPrefs& prefs, const AccountLine& line,
                      std::vector<AssistantPanelAction>& requests) {
  constexpr float kRowHeight = kAccountRowHeight;
  constexpr std::uint16_t kSettingsIcon = 105;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float right = origin.x + ImGui::GetContentRegionAvail().x;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {ImGui::GetStyle().FramePadding.x, 2});
  const auto place = [&](float width) {
    right -= width;
    ImGui::SetCursorScreenPos({right, origin.y});
    right -= spacing;
  };
  place(kRowHeight);
  if (text_button_with_tip(app.control, kSettingsIcon, kRowHeight, "Scrivel settings", false))
    ImGui::OpenPopup("vt-assistant-settings-menu");
  // The menu hangs under the button, its right edge on the button's, inside the panel.
  const ImVec2 under = ImGui::GetItemRectMax();
  const auto button = [&](const std::string& caption) {
    place(ImGui::CalcTextSize(caption.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    const bool clicked = gui::Button(caption.c_str(), {0, kRowHeight});
    observe_last_item(app.control, caption, "button");
    return clicked;
  };
  if (line.button && button(*line.button)) requests.push_back(panel_action::OpenAccountOptions{});
  if (line.apply && button(tr_string("Apply"))) requests.push_back(panel_action::OpenAccountOptions{});
  ImGui::PopStyleVar();
  account_line_text(app, line.text, line.warning, origin, right, kRowHeight);
  ImGui::SetCursorScreenPos({origin.x, origin.y + kRowHeight});
  ImGui::Dummy({0, 0});

  ImGui::SetNextWindowPos(under, ImGuiCond_Always, {1, 0});
  if (ImGui::BeginPopup("vt-assistant-settings-menu")) {
    observe_current_window(app.control, "Scrivel settings", "menu");
    const AssistantMenuSettings settings{prefs.assistant_step_limit,
                                         prefs.assistant_consent == AssistantConsent::On};
    assistant_settings_menu(app, settings, requests);
    ImGui::EndPopup();
  }
}

// "New chat", for a drawing whose chat has items and no turn running.
void new_chat_control(AppState& app, const AssistantChatState& chat, std::uint64_t drawing,
                      std::vector<AssistantPanelAction>& requests) {
  auto it = chat.chats.find(drawing);
  const bool has_items = it != chat.chats.end() && !it->second.items.empty();
  if (panel_small_button(app, "New chat", has_items && !chat.pending)) requests.push_back(panel_action::NewChat{});
}

void tier_selector(AppState& app, const AssistantPanelState& state, const AppPrefs& prefs,
                   const assistant::CreditsLine& credits, std::uint64_t drawing,
                   std::vector<AssistantPanelAction>& requests) {
  const Palette palette = theme_palette();
  const bool stored_precision = prefs.assistant_tier == AssistantTier::Standard;
  const TierChoices choices = tier_choices(credits, stored_precision);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {2, ImGui::GetStyle().ItemSpacing.y});
  for (const bool precision : {false, true}) {
    // "Standard" names a style elsewhere; the tiers have words of their own.
    const std::string title(tr_tier(current_interface_language(), precision ? "Precision" : "Standard"));
    const bool shown = choices.precision_shown == precision;
    const bool enabled = !precision || choices.precision_enabled;
    if (precision) ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text,
                          packed(palette[shown ? palette_index::kText : palette_index::kSecondaryText]));
    if (!enabled) ImGui::BeginDisabled();
    const ImVec2 size = ImGui::CalcTextSize(title.c_str());
    const bool clicked =
        gui::Selectable(title.c_str(), shown, 0, {size.x + 8, ImGui::GetFrameHeight()}) && enabled;
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      if (enabled) {
        ImGui::SetTooltip("%s", tier_hover_text(precision).c_str());
      } else {
        ImGui::BeginTooltip();
        credit_note_tooltip(app);
        ImGui::EndTooltip();
      }
    }
    observe_last_item(app.control, title, "radio", enabled, shown);
    if (clicked && precision != stored_precision)
      requests.push_back(panel_action::SetTier{
          static_cast<std::uint8_t>(precision ? AssistantTier::Standard : AssistantTier::Quick)});
  }
  ImGui::PopStyleVar();
  ImGui::SameLine();
  new_chat_control(app, state.chat, drawing, requests);
}

void credits_header(AppState& app, AssistantPanelState& state, const AppPrefs& prefs, std::uint64_t drawing,
                    std::vector<AssistantPanelAction>& requests) {
  const AssistantChatState& chat = state.chat;
  auto it = chat.chats.find(drawing);
  const assistant::CreditsLine credits =
      app.assistant ? app.assistant->credits_line_now()
                    : assistant::CreditsLine{assistant::CreditsLine::Message{std::string(assistant::kNoServiceText)}};
  account_line_row(app, prefs, account_line(credits, it == chat.chats.end() ? 0 : it->second.cost), requests);
  // The line changes by itself when free credits end or a notice is due to be checked.
  if (app.assistant && app.window.request_repaint_after)
    if (const auto wait = account_repaint_after(app.assistant->account_snapshot(), account_clock_ms()))
      app.window.request_repaint_after(std::chrono::milliseconds(*wait));
  gap_of(kHeaderGap);
  tier_selector(app, state, prefs, credits, drawing, requests);
}

bool one_line_field(AppState& app, const char* id, const std::string& hint, std::string& text, float width) {
  char buffer[256] = {};
  text.copy(buffer, sizeof buffer - 1);
  ImGui::SetNextItemWidth(width);
  const bool changed = gui::InputTextWithHint(id, hint.c_str(), buffer, sizeof buffer);
  observe_last_item(app.control, hint, "textbox");
  if (changed) text = buffer;
  return changed;
}

// Signed out: an e-mailed code signs this computer in. Signed in: who, and Sign out,
// which also removes the kept sign-in from the secret service.
void account_rows(AppState& app, AssistantPanelState& state) {
  if (!app.assistant) return;
  const assistant::AccountView view = app.assistant->account_snapshot();
  const bool signed_out = std::holds_alternative<assistant::CreditsLine::SignedOut>(view.credits_line.value);
  const ImU32 secondary = packed(theme_palette()[palette_index::kSecondaryText]);
  if (view.email && !signed_out) {
    panel_small_text(tr_fill("Signed in as {email}", {{"email", *view.email}}), secondary);
    ImGui::SameLine();
    if (panel_button(app, "Sign out", !view.busy)) forward_account_request(app, assistant::SignOut{});
    return;
  }
  if (!signed_out) return;
  if (view.notice) panel_small_text(assistant_notice_text(*view.notice), assistant_warning_colour());
  const float width = std::max(80.0f, ImGui::GetContentRegionAvail().x - 90.0f);
  if (!view.code_sent_to) {
    one_line_field(app, "##vt-account-email", tr_string("Email"), state.email, width);
    ImGui::SameLine();
    const auto request = sign_in_request(state.email, std::nullopt);
    if (panel_button(app, "Send code", request && !view.busy)) forward_account_request(app, *request);
    return;
  }
  one_line_field(app, "##vt-account-code", tr_string("Code"), state.code, width);
  ImGui::SameLine();
  const auto request = sign_in_request(*view.code_sent_to, state.code);
  if (panel_button(app, "Sign in", request && !view.busy)) {
    forward_account_request(app, *request);
    state.code.clear();
  }
}

// The kept routines; the folder is read again when the list opens.
void kept_routines_section(AppState& app, AssistantPanelState& state) {
  const bool open = ImGui::TreeNode("vt-kept-routines", "%s",
                                    tr_fill("Kept routines ({n})",
                                            {{"n", std::to_string(app.session.routines.size())}})
                                        .c_str());
  observe_last_item(app.control, tr_string("Kept routines"), "tree");
  if (ImGui::IsItemToggledOpen())
    (void)run_command_from_ui(app, "routine.list", base::JsonValue(nlohmann::json::object()));
  if (!open) return;
  kept_routines_list(app, state.kept);
  ImGui::TreePop();
}

constexpr float kInputGap = 2;     // between the input strip's rows
constexpr float kChipGap = 4;      // between the pending pictures' chips, each way
constexpr float kAddPictureSide = 22;

// What the input strip shows around the instruction box this frame. The strip's height
// comes from it before the strip is drawn, so that the strip stands at the panel's foot,
// and its controls where they stay, from the first frame its content shows.
struct InputStripContent {
  std::optional<std::string> error;  ///< the drawing's last refusal
  bool full_undo = false;            ///< under it, the offer to turn on full undo
  std::optional<std::string> picture_notice;
  std::vector<std::string> captions;  ///< the pending pictures' chips, in order
  std::vector<PendingChipLayout> chips;
  std::vector<std::size_t> chip_rows;  ///< the row each chip stands in
  std::string hint;                    ///< what the pending pictures cost; empty without any
  std::uint64_t total = 0;             ///< the chat's pictures with the pending ones
};

InputStripContent input_strip_content(AppState& app, const AssistantChatState& chat, const AppPrefs& prefs,
                                      std::optional<std::uint64_t> drawing, float width) {
  InputStripContent c;
  if (drawing && chat.panel_error && chat.panel_error->first == *drawing) {
    c.error = assistant_notice_text(chat.panel_error->second);
    c.full_undo = chat.panel_error->second == kNeedsFullUndo;
  }
  c.total = drawing ? chat_total_pictures(chat, *drawing) : chat.pending_pictures.size();
  std::uint8_t notice = chat.picture_notice;
  if (notice == kNoPictureNotice && c.total > kChatPictureLimit) notice = kChatFullOfPictures;
  if (notice != kNoPictureNotice) c.picture_notice = picture_notice_text(notice);
  const std::vector<assistant::AssistantPicture>& pending = chat.pending_pictures;
  if (pending.empty()) return c;
  float x = 0;  // where the row's next chip starts
  std::size_t row = 0;
  for (const assistant::AssistantPicture& picture : pending) {
    c.captions.push_back(tr_fill("about {n} tokens", {{"n", format_grouped_number(picture_tokens(picture))}}));
    const PendingChipLayout chip = pending_chip_layout(picture, c.captions.back());
    // The chips wrap to a new row where the next one would not fit.
    if (!c.chips.empty()) {
      x += kChipGap;
      if (width - x < chip.w) {
        ++row;
        x = 0;
      }
    }
    x += chip.w;
    c.chips.push_back(chip);
    c.chip_rows.push_back(row);
  }
  const std::uint64_t tokens = picture_tokens(pending);
  c.hint = pending.size() == 1
               ? tr_fill("Pictures use extra tokens: about {tokens} for this one.",
                         {{"tokens", format_grouped_number(tokens)}})
               : tr_fill("Pictures use extra tokens: about {tokens} for these {n}.",
                         {{"tokens", format_grouped_number(tokens)}, {"n", std::to_string(pending.size())}});
  const bool standard = prefs.assistant_tier == AssistantTier::Standard;
  if (const std::string cost = picture_cost_sentence(app.assistant ? app.assistant->estimate_cost(standard, tokens)
                                                                    : std::nullopt);
      !cost.empty())
    c.hint += " " + cost;
  c.hint += " " + tr_string("They stay in this chat, and Scrivel reads them again with every later step and message, "
                            "at a lower rate if you reply within 5 minutes.");
  return c;
}

// The input strip's height, `width` points wide: its rows in the order instruction_area
// draws them.
float input_strip_height(const InputStripContent& c, float width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y, button = ImGui::GetFrameHeight();
  RowStack rows;
  if (c.error) {
    rows.add(panel_small_text_height(*c.error, width), spacing);
    if (c.full_undo) rows.add(button, spacing);
    rows.add(kInputGap, spacing);
  }
  if (c.picture_notice) rows.add(panel_small_text_height(*c.picture_notice, width), spacing);
  if (!c.chips.empty()) {
    float tallest = 0;
    for (std::size_t i = 0; i < c.chips.size(); ++i) {
      if (i > 0 && c.chip_rows[i] != c.chip_rows[i - 1]) {
        rows.add(tallest, kChipGap);
        tallest = 0;
      }
      tallest = std::max(tallest, c.chips[i].h);
    }
    rows.add(tallest, kChipGap);
    rows.add(panel_small_text_height(c.hint, width), spacing);
    rows.add(kInputGap, spacing);
  }
  rows.add(kInputBoxHeight, spacing);
  rows.add(kInputGap, spacing);
  rows.add(std::max(button, kAddPictureSide), spacing);
  return rows.height();
}

void pending_picture_strip(AppState& app, AssistantPanelState& state, const InputStripContent& c,
                           std::vector<AssistantPanelAction>& requests) {
  const std::vector<assistant::AssistantPicture>& pending = state.chat.pending_pictures;
  const ImU32 caption = packed(theme_palette()[palette_index::kText]);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {kChipGap, kChipGap});
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (i > 0) {
      ImGui::SameLine();
      if (c.chip_rows[i] != c.chip_rows[i - 1]) ImGui::NewLine();
    }
    if (pending_picture_chip(app, state.textures, pending[i], c.captions[i], caption, i))
      requests.push_back(panel_action::RemovePicture{pending[i].key});
  }
  ImGui::PopStyleVar();
}

// The box's selection and caret as its editing state holds them; empty without a state.
BoxRange box_range(ImGuiID box_id) {
  const ImGuiInputTextState* box = ImGui::GetInputTextState(box_id);
  if (!box) return {};
  return {box->Stb.select_start, box->Stb.select_end, box->Stb.cursor};
}

// Puts a selection back into the box's editing state; a box whose state another field
// has taken over gets a fresh one, which the box takes on when it next takes the focus.
void put_back_range(ImGuiID box_id, const BoxRange& range) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiInputTextState* box = ImGui::GetInputTextState(box_id);
  if (!box) {
    if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) return;  // another field is being edited
    box = &g.InputTextState;
    box->ClearFreeMemory();
    box->ID = box_id;
    box->CurLenW = box->CurLenA = 0;
    box->ScrollX = 0;
    box->Stb = {};
    box->Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
    box->Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
    box->Stb.initialized = 1;
  }
  box->Stb.select_start = range.start;
  box->Stb.select_end = range.end;
  box->Stb.cursor = range.cursor;
  box->Stb.has_preferred_x = 0;
}

// The box's edit menu. A chosen entry is not carried out here: the box takes the focus
// back with the selection the menu was opened on, and the field itself does the edit
// from its own keys once it has the focus.
void instruction_box_menu(AppState& app, AssistantPanelState& state, ImGuiID box_id, bool enabled) {
  if (!ImGui::BeginPopup("vt-assistant-input-menu")) return;
  mark_menu_open(app, state.input_menu);
  observe_current_window(app.control, "vt-assistant-input-menu", "menu");
  std::optional<std::string> item;
  assistant_input_menu(app, !state.menu_range.empty(), enabled, item);
  if (item) {
    put_back_range(box_id, state.menu_range);
    state.menu_item = std::move(item);
    state.menu_focus = true;
    request_repaint(app);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// The icon button that asks for picture files; true when clicked while enabled.
bool add_picture_button(AppState& app, bool enabled) {
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked =
      text_button_with_tip(app.control, kAddPictureIcon, kAddPictureSide, "Add a picture (uses extra tokens)", false);
  if (!enabled) ImGui::EndDisabled();
  return clicked && enabled;
}

// Send, or Stop while a turn runs, and the add-picture button beside it.
void send_row(AppState& app, AssistantChatState& chat, const AppPrefs& prefs, bool can_send, std::uint64_t total,
              std::vector<AssistantPanelAction>& requests) {
  if (chat.pending) {
    if (panel_button(app, "Stop")) requests.push_back(panel_action::Stop{});
  } else if (panel_button(app, "Send", can_send)) {
    requests.push_back(panel_action::Send{});
  }
  // Add a picture: refused with its reason while a limit is reached.
  const std::uint8_t limit = chat.pending_pictures.size() >= kPendingPictureLimit ? kFourPendingNotice
                             : total >= kChatPictureLimit                          ? kChatFullOfPictures
                                                                                   : kNoPictureNotice;
  // The button rests while a turn runs; a drop, a paste or a dialog's late answer then
  // still joins the pictures of the next message.
  const bool may_add = assistant_takes_pictures(app, prefs) && !chat.pending && app.services.choose_file;
  ImGui::SameLine();
  const bool enabled = may_add && limit == kNoPictureNotice;
  const bool add = add_picture_button(app, enabled);
  if (may_add && limit != kNoPictureNotice && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", picture_notice_text(limit).c_str());
  // The dialog answers in a later frame; what it hands over is taken as a request then.
  if (add && enabled && !chat.pending) (void)choose_picture_file(app, chat);
}

void instruction_area(AppState& app, AssistantPanelState& state, const AppPrefs& prefs, const InputStripContent& c,
                      std::vector<AssistantPanelAction>& requests) {
  AssistantChatState& chat = state.chat;
  const Palette palette = theme_palette();
  if (c.error) {
    panel_small_text(*c.error, assistant_warning_colour());
    if (c.full_undo && panel_button(app, "Turn on full undo")) requests.push_back(panel_action::TurnOnFullUndo{});
    gap_of(kInputGap);
  }
  const std::uint64_t total = c.total;
  if (c.picture_notice) panel_small_text(*c.picture_notice, assistant_warning_colour());
  if (!c.chips.empty()) {
    pending_picture_strip(app, state, c, requests);
    panel_small_text(c.hint, assistant_warning_colour());
    gap_of(kInputGap);
  }

  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiID box_id = window->GetID(kInputBoxId);
  // The strip, and the box in it, take another id when the pending pictures or their
  // notice change: a picture pasted into the box leaves the keyboard in it.
  keep_text_focus_under_new_id(state.box_id, box_id);
  state.box_id = box_id;
  const bool had_focus = ImGui::GetActiveID() == box_id;
  // The field keeps its own copy of the text while it has the focus: a sent instruction
  // empties it by letting go of the field and taking it again.
  if (state.box_emptied && had_focus) {
    ImGui::ClearActiveID();
    take_text_focus(app, state.box_focus);
  }
  state.box_emptied = false;
  // The edit menu's choice: the field has the focus back, and edits from the keys that
  // stand for the choice in the next frame.
  const bool focus_asked = std::exchange(state.menu_focus, false);
  if (state.menu_item && had_focus) {
    run_menu_id_with_text_focus(app, *state.menu_item);
    state.menu_item.reset();
  } else if (focus_asked) {
    take_text_focus(app, state.box_focus);
  }
  const bool area_enabled = (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
  // A secondary press leaves the selection alone: the edit menu acts on it.
  const BoxRange before = ImGui::IsMouseClicked(ImGuiMouseButton_Right) ? box_range(box_id) : BoxRange{};
  const ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter;
  bool enter = false;
  BoxEdit edit{&chat.instruction, &enter};
  // Escape lets go of the box but keeps what was typed in it: the field, which would give
  // back the text it took the keyboard with, never sees the key and is let go here.
  ImGuiIO& keys = ImGui::GetIO();
  const int escape_key = ImGui::GetKeyIndex(ImGuiKey_Escape);
  const bool escape = had_focus && escape_key >= 0 && ImGui::IsKeyPressed(escape_key);
  const float escape_held = escape ? std::exchange(keys.KeysDownDuration[escape_key], -1.0f) : 0.0f;
  gui::InputTextMultiline(kInputBoxId, chat.instruction.data(), chat.instruction.capacity() + 1,
                          ImVec2(-FLT_MIN, kInputBoxHeight), flags, instruction_box_callback, &edit);
  observe_field_text_here(chat.instruction);
  if (escape) {
    keys.KeysDownDuration[escape_key] = escape_held;
    if (ImGui::GetActiveID() == box_id) ImGui::ClearActiveID();
  }
  mark_text_focus(app, box_id, state.box_focus);
  const bool focused = ImGui::IsItemActive();
  if (!before.empty() && ImGui::IsItemHovered()) put_back_range(box_id, before);
  if (focused) state.menu_range = box_range(box_id);
  // A choice whose focus did not come back is dropped, not carried out on a later click.
  if (state.menu_item && !focused && !focus_asked) state.menu_item.reset();
  if (ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
    ImGui::OpenPopup("vt-assistant-input-menu");
  instruction_box_menu(app, state, box_id, area_enabled);
  observe_last_item(app.control, tr_string("Tell Scrivel what to draw or change"), "textbox");
  if (chat.instruction.empty() && !focused) {
    const ImVec2 at = ImGui::GetItemRectMin();
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 6, at.y + 4), packed(palette[palette_index::kSecondaryText]),
                                        tr("Tell Scrivel what to draw or change"));
  }
  // A paste with no text on the clipboard is a picture paste.
  const ImGuiIO& io = ImGui::GetIO();
  const bool paste = (io.KeyCtrl && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_V), false)) ||
                     (io.KeyShift && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Insert), false));
  if (paste && (focused || had_focus)) {
    const char* text = ImGui::GetClipboardText();
    if (!text || !*text) chat.delivered.emplace_back(ClipboardOffer{read_clipboard_picture()});
  }
  // Pasted here or chosen in the file dialog since the last frame.
  if (!chat.delivered.empty()) requests.push_back(panel_action::TakeDeliveredPictures{});
  if (chat.pending) {
    if ((focused || had_focus) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
      requests.push_back(panel_action::Stop{});
  }
  const bool allowed = account_allows_instructions(app);
  const bool can_send = !chat.pending && app.session.current_document() && allowed &&
                        !base::trim_unicode(chat.instruction).empty() && total <= kChatPictureLimit;
  if (can_send && enter) requests.push_back(panel_action::Send{});
  gap_of(kInputGap);
  send_row(app, chat, prefs, can_send, total, requests);
}

constexpr ImGuiWindowFlags kArea = ImGuiWindowFlags_NoBackground;
constexpr float kLeastRegion = 64;
const ImVec2 kNoticeMargins{12, 12};
const ImVec2 kTranscriptMargins{8, 4};

ImVec2 least_region(ImVec2 size) { return {std::max(kLeastRegion, size.x), std::max(kLeastRegion, size.y)}; }

// A region whose content stands `margins` in from its edges.
bool begin_framed_region(const char* id, ImVec2 size, ImVec2 margins, ImGuiWindowFlags flags) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margins);
  const bool open = ImGui::BeginChild(id, size, false, flags | ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
  return open;
}

// The top strip with the account line and the tiers, the account rows and kept routines
// under it, the region of the transcript and, at the foot, the input strip.
void working_panel(AppState& app, AssistantPanelState& state, const AppPrefs& prefs,
                   std::optional<std::uint64_t> drawing, std::vector<AssistantPanelAction>& requests) {
  // The header's rows have fixed heights: the account line, the gap, the tier row; and
  // the half spacing a tier's highlight reaches below its row, which must not be cut.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float top = kAccountRowHeight + kHeaderGap + 2.5f * spacing + ImGui::GetFrameHeight();
  if (ImGui::BeginChild("da-vuroradev-aro", {0, top}, false, kArea | ImGuiWindowFlags_NoScrollbar))
    credits_header(app, state, prefs, drawing.value_or(0), requests);
  ImGui::EndChild();
  account_rows(app, state);
  kept_routines_section(app, state);
  gap_of(4);
  DrawingChat no_chat;
  auto it = drawing ? state.chat.chats.find(*drawing) : state.chat.chats.end();
  DrawingChat& chat = it == state.chat.chats.end() ? no_chat : it->second;
  if (drawing != state.list.drawing) {
    state.list = ChatListLayout{};
    state.list.drawing = drawing.value_or(0);
  }

  const ImVec2 room = ImGui::GetContentRegionAvail();
  const InputStripContent input = input_strip_content(app, state.chat, prefs, drawing, room.x);
  const float input_height = input_strip_height(input, room.x);
  // The transcript takes what the input strip and the gap above it leave.
  constexpr float kStripGap = 4;
  const float middle = room.y - input_height - kStripGap - 2 * spacing;
  if (begin_framed_region("dock-assistant", least_region({room.x, middle}), kTranscriptMargins,
                          kArea | ImGuiWindowFlags_NoScrollbar)) {
    const bool review =
        state.chat.record && drawing && state.chat.record->drawing_id == *drawing && !state.chat.pending;
    // The review follows the chat's items and scrolls with them, however long it grows.
    const auto review_block = [&] {
      const ReviewTexts texts = review_texts(*state.chat.record, state.erased_open);
      const float review_h = review_height(texts, ImGui::GetContentRegionAvail().x);
      if (begin_framed_region("vt-assistant-review", {0, review_h}, {kReviewMargin, kReviewMargin},
                              kArea | ImGuiWindowFlags_NoScrollbar))
        change_summary_row(app, texts, state.erased_open, theme_palette(), requests);
      ImGui::EndChild();
    };
    chat_list(app, state, chat, std::max(1.0f, ImGui::GetContentRegionAvail().y), requests,
              review ? std::function<void()>(review_block) : std::function<void()>());
  }
  ImGui::EndChild();
  gap_of(kStripGap);
  // Pictures or their error give the strip another identity, so it is measured afresh.
  const bool picture_error = state.chat.picture_notice != kNoPictureNotice;
  const std::size_t pending = state.chat.pending_pictures.size();
  const bool plain = !picture_error && pending == 0 && input.total <= kChatPictureLimit;
  if (!plain) {
    ImGui::PushID(static_cast<int>(pending));
    ImGui::PushID(picture_error || input.total > kChatPictureLimit ? 1 : 0);
  }
  if (begin_framed_region("re-rizevarur-ozaru", {0, input_height}, {0, 0}, kArea | ImGuiWindowFlags_NoScrollbar))
    instruction_area(app, state, prefs, input, requests);
  ImGui::EndChild();
  if (!plain) {
    ImGui::PopID();
    ImGui::PopID();
  }
}

}  // namespace

bool any_recent_text_focus(const std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t frame) {
  for (const auto& [drawing, chat] : chats)
    for (const ChatItem& item : chat.items)
      if (const auto* a = std::get_if<chat::Activity>(&item); a && a->routine)
        if (text_focus_recent(a->routine->focus_mark, frame)) return true;
  return false;
}

bool assistant_focus_test(const AppState& app, const AssistantPanelState& state) {
  const std::uint64_t frame = text_focus_frame(app);
  if (any_recent_text_focus(state.chat.chats, frame) || text_focus_recent(state.box_focus, frame)) return true;
  if (state.kept.rename && text_focus_recent(state.kept.rename->focus_mark, frame)) return true;
  return routines_tab_text_focus(app) || toolkit_text_edit_recent();
}

bool assistant_menu_open(const AppState& app, const AssistantPanelState& state) {
  return menu_open_recent(state.input_menu, text_focus_frame(app));
}

std::optional<assistant::AccountRequest> sign_in_request(std::string_view email, std::optional<std::string_view> code) {
  std::optional<std::string> address = assistant::check_email_address(email);
  if (!address) return std::nullopt;
  if (!code) return assistant::StartSignIn{*address};
  std::optional<std::string> digits = assistant::parse_sign_in_code(*code);
  if (!digits) return std::nullopt;
  return assistant::VerifyCode{*address, *digits};
}

std::string tier_hover_text(bool precision) {
  // The credit ranges are figures, the same in every language.
  if (precision)
    return tr_string("For complex changes, checked with more care") + "\n" +
           tr_fill("About {range} credits an instruction", {{"range", "5\xE2\x80\x93" "45"}});
  return tr_string("For most drawing work") + "\n" +
         tr_fill("About {range} credits an instruction", {{"range", "2\xE2\x80\x93" "20"}});
}

AccountLine account_line(const assistant::CreditsLine& line, std::uint64_t chat_cost) {
  using L = assistant::CreditsLine;
  const std::string buy = tr_string("Buy credits"), sign_in = tr_string("Sign in\xE2\x80\xA6");
  if (const auto* b = std::get_if<L::Balance>(&line.value)) {
    const std::string n = format_grouped_number(b->credits);
    const auto free = free_credits_until(b->free, b->credits);
    if (!free) return {tr_fill("{n} credits left", {{"n", n}}), buy};
    if (free->first == b->credits)
      return {tr_fill("{n} free credits left \xC2\xB7 expire {date}", {{"n", n}, {"date", free->second}}), buy};
    return {tr_fill("{n} credits left \xC2\xB7 {f} free until {date}",
                    {{"n", n}, {"f", format_grouped_number(free->first)}, {"date", free->second}}),
            buy};
  }
  if (const auto* m = std::get_if<L::Message>(&line.value)) {
    AccountLine shown{assistant_notice_text(m->text), std::nullopt, m->text == assistant::kApplyText, true};
    const int kind = account_notice_kind(m->text);
    if (kind == 1) shown.button = buy;
    if (kind == 2) shown.button = sign_in;
    return shown;
  }
  if (std::holds_alternative<L::DeveloperConnection>(line.value))
    return {tr_fill("Developer connection \xC2\xB7 this chat \xE2\x89\x88 USD {cost}",
                    {{"cost", fmt::format("{:.2f}", static_cast<double>(chat_cost) / 1e9)}})};
  if (std::holds_alternative<L::OutOfCredits>(line.value)) return {tr_string("You're out of credits."), buy, false, true};
  return {tr_string("Sign in to use Scrivel."), sign_in, false, true};
}

TierChoices tier_choices(const assistant::CreditsLine& line, bool stored_precision) {
  using L = assistant::CreditsLine;
  bool enabled = true;
  if (const auto* b = std::get_if<L::Balance>(&line.value)) {
    // Free credits that do not pay for Precision do not count towards it.
    std::uint64_t bought = b->credits;
    if (b->free && !b->free->precision && b->free->mcredits > 0)
      bought -= std::min(bought, static_cast<std::uint64_t>(b->free->mcredits / 1000));
    enabled = bought >= 18;
  } else if (std::holds_alternative<L::OutOfCredits>(line.value)) {
    enabled = false;
  }
  return {stored_precision && enabled, enabled};
}

std::pair<std::size_t, std::size_t> visible_chat_range(const std::vector<float>& heights, float scroll,
                                                       float view_height) {
  float y = 0;
  std::size_t first = heights.size(), last = heights.size();
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const float h = heights[i];
    const bool unknown = !(h > 0);
    if (first == heights.size() && (unknown || y + h >= scroll)) first = i;
    if (!unknown && y > scroll + view_height) {
      last = i;
      break;
    }
    y += unknown ? 0 : h;
  }
  if (first > last) first = last;
  return {first, last};
}

void chat_list(AppState& app, AssistantPanelState& state, DrawingChat& chat, float height,
               std::vector<AssistantPanelAction>& requests, const std::function<void()>& after_items) {
  const Palette palette = theme_palette();
  ChatListLayout& layout = state.list;
  if (ImGui::BeginChild("vt-assistant-chat", ImVec2(-FLT_MIN, height), false)) {
    const float width = ImGui::GetContentRegionAvail().x;
    if (std::abs(width - layout.width) > 0.5f) {
      layout.heights.assign(layout.heights.size(), 0.0f);
      layout.width = width;
    }
    layout.heights.resize(chat.items.size(), 0.0f);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const auto [first, last] = visible_chat_range(layout.heights, ImGui::GetScrollY(), height);
    float before = 0, after = 0;
    for (std::size_t i = 0; i < first; ++i) before += layout.heights[i];
    for (std::size_t i = last; i < layout.heights.size(); ++i) after += layout.heights[i];
    if (before > 0) ImGui::Dummy(ImVec2(0, before - spacing));
    for (std::size_t i = first; i < last; ++i) {
      const float top = ImGui::GetCursorPosY();
      ImGui::PushID(static_cast<int>(i));
      draw_chat_item(app, state, chat.items[i], i, palette, requests);
      ImGui::PopID();
      gap_of(4);
      layout.heights[i] = ImGui::GetCursorPosY() - top;
    }
    if (after > 0) ImGui::Dummy(ImVec2(0, after - spacing));
    if (state.chat.pending) activity_line(*state.chat.pending, packed(palette[palette_index::kSecondaryText]));
    if (after_items) after_items();
    // New items keep the list at its end unless the user scrolled up.
    if (layout.follow_end) ImGui::SetScrollHereY(1.0f);
    layout.follow_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4.0f || ImGui::GetScrollMaxY() <= 0;
  }
  ImGui::EndChild();
}

void run_panel_requests(AppState& app, AssistantPanelState& state, AppPrefs& prefs,
                        std::vector<AssistantPanelAction> requests) {
  AssistantChatState& chat = state.chat;
  namespace pa = panel_action;
  for (AssistantPanelAction& request : requests)
    std::visit(base::Overloads{
                   [&](pa::Send) {
                     send_instruction(app, chat, prefs);
                     state.box_emptied = chat.instruction.empty();
                   },
                   [&](pa::Stop) { request_stop(app, chat); },
                   [&](pa::KeepChanges) { keep_turn(app, chat); },
                   [&](pa::UndoChanges) { undo_turn(app, chat); },
                   [&](pa::ZoomToChanges) { zoom_to_turn_changes(app, chat); },
                   [&](pa::NewChat) { new_chat(app, chat); },
                   [&](pa::TurnOnFullUndo) { turn_on_full_undo(app, chat); },
                   [&](pa::TurnOn) { prefs.assistant_consent = AssistantConsent::On; },
                   [&](pa::NotNow) {
                     prefs.assistant_consent = AssistantConsent::Declined;
                     // "Not now" puts the panel away; opening it again shows the notice again.
                     (void)handle_ui_command(
                         app, "ui.dock",
                         base::JsonValue(nlohmann::json{{"operation", "close"}, {"panel", "assistant"}}));
                   },
                   [&](pa::SwitchOff) {
                     // A running turn is stopped as Stop does; its last events still arrive with the
                     // chat's frame, which runs whether or not the panel is on.
                     request_stop(app, chat);
                     prefs.assistant_consent = AssistantConsent::Declined;
                   },
                   [&](pa::SetTier t) {
                     if (t.tier <= static_cast<std::uint8_t>(AssistantTier::Standard))
                       prefs.assistant_tier = static_cast<AssistantTier>(t.tier);
                   },
                   [&](pa::SetStepLimit s) {
                     prefs.assistant_step_limit = std::clamp(s.steps, kFewestSteps, kMostSteps);
                   },
                   [&](pa::TakeDeliveredPictures) {
                     take_delivered_pictures(app, chat, assistant_takes_pictures(app, prefs));
                   },
                   [&](pa::AddDrawingPicture) {
                     if (!chat.pending && assistant_takes_pictures(app, prefs)) add_drawing_picture(app, chat);
                   },
                   [&](pa::RemovePicture r) {
                     std::erase_if(chat.pending_pictures,
                                   [&](const assistant::AssistantPicture& p) { return p.key == r.key; });
                     chat.picture_notice = kNoPictureNotice;
                   },
                   [&](pa::OpenAccountOptions) {
                     (void)run_command_from_ui(app, "ui.dialog.options:account", base::JsonValue());
                   },
                   [&](pa::KeepStepAsRoutine& k) { keep_step_routine(app, chat.chats, k.step, std::nullopt); },
                   [&](pa::KeepStepAsNamedRoutine& k) {
                     keep_step_routine(app, chat.chats, k.step, std::move(k.name));
                   },
                   [&](pa::CancelRoutineName c) { cancel_step_routine_name(app, chat.chats, c.step); },
               },
               request);
}

bool assistant_takes_pictures(const AppState& app, const AppPrefs& prefs) {
  return prefs.assistant_consent == AssistantConsent::On && account_allows_instructions(app) &&
         app.session.current_document();
}

std::vector<std::string> take_dropped_pictures(AppState& app, AssistantPanelState& state, const AppPrefs& prefs,
                                               std::vector<std::string> dropped, const std::optional<DropSite>& site) {
  if (dropped.empty()) return dropped;
  DropMoment now;
  if (site) {
    now.frame = site->frame;
    now.pointer = site->pointer;
    now.toolkit = site->toolkit;
  } else {
    now.frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
    if (ImGui::IsMousePosValid()) now.pointer = dock::ScreenPoint{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
    now.toolkit = ImGui::GetCurrentContext();
  }
  now.takes_pictures = assistant_takes_pictures(app, prefs);
  const engine::DocumentSlot* slot = app.session.current_document();
  now.drawing = slot ? slot->id : 0;
  return take_dropped_pictures(state.chat, state.picture_drop_zone, now, std::move(dropped));
}

void show_assistant_panel(AppState& app, AssistantPanelState& state, AppPrefs& prefs, const dock::ScreenRect& region) {
  if (!(region.width() > 0) || !(region.height() > 0)) return;
  state.picture_drop_zone =
      PictureDropZone{static_cast<std::uint64_t>(ImGui::GetFrameCount()), region, ImGui::GetCurrentContext()};
  std::vector<AssistantPanelAction> requests;
  const engine::DocumentSlot* slot = app.session.current_document();
  const std::optional<std::uint64_t> drawing = slot ? std::optional(slot->id) : std::nullopt;
  ImGui::SetCursorScreenPos({region.min_x, region.min_y});
  if (ImGui::BeginChild("vt-assistant-panel", {region.width(), region.height()}, false, kArea)) {
    observe_current_window(app.control, "Scrivel", "panel");
    if (prefs.assistant_consent != AssistantConsent::On) {
      if (begin_framed_region("dock-assistant-notice", least_region(ImGui::GetContentRegionAvail()), kNoticeMargins,
                              kArea))
        privacy_notice(app, packed(theme_palette()[palette_index::kText]), requests);
      ImGui::EndChild();
    } else {
      working_panel(app, state, prefs, drawing, requests);
    }
  }
  ImGui::EndChild();
  show_text_menu(app);  // once a frame in the window the panel is drawn in
  state.textures.release_unused();
  run_panel_requests(app, state, prefs, std::move(requests));
  run_routine_requests(app, state.kept, state.chat.pending.has_value());
}

}  // namespace quodra::ui
