/*
 * Takes a routine the assistant wrote from the worker's report to a kept command, through the
 * states idle, naming and kept. attach_recorded_routine puts it on a chat step with a fresh id;
 * drawing the section only queues actions that name the step by its place. keep_step_routine turns
 * that place into the id, and keep_routine runs the command and picks the next state from its
 * answer, telling a name clash by the error's exact wording. States hold notices in English;
 * assistant_notice_text translates them at each draw.
 */
#include "ui/palettes/assistant/routine_keep.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Shared by the chats of all drawings, so an id names one routine across them. It is incremented
// before use: the first id is 1, and 0 stays the value of a routine that was never attached.
std::atomic<std::uint64_t> g_recorded_routine_ids{0};

// Has to match the error of `routine.keep` word for word, since keep_routine compares the whole
// sentence. assistant_notice_text spells the same sentence as a template; a change to the wording
// has to reach both.
constexpr std::string_view kNameClashStart = "A command or another routine already has the name ";

std::string name_clash_text(std::string_view name) {
  return std::string(kNameClashStart) + std::string(name) + ".";
}

// Null for other kinds of chat item and for steps of other tools. The pointer leads into the item
// itself, so it is good only while the chat's list stays unchanged.
chat::Activity* routine_step(ChatItem& item) {
  auto* a = std::get_if<chat::Activity>(&item);
  return a && a->tool == "routine" ? a : nullptr;
}

}  // namespace

std::optional<lisp::Routine> reported_routine(std::string_view name, std::string_view code, std::string_view does,
                                              std::string_view asks_json) {
  nlohmann::json given{{"name", name}, {"code", code}, {"does", does}};
  // Empty text means that the routine asks for nothing, and the member is then left out
  // altogether.
  if (!asks_json.empty()) {
    // With exceptions turned off, malformed text gives a discarded value instead of throwing,
    // which the next line turns into "no routine".
    nlohmann::json asks = nlohmann::json::parse(asks_json, nullptr, false);
    if (asks.is_discarded()) return std::nullopt;
    given["asks"] = std::move(asks);
  }
  auto routine = lisp::routine_from_json(given);
  if (!routine) return std::nullopt;
  return std::move(*routine);
}

void attach_recorded_routine(DrawingChat& chat, lisp::Routine routine) {
  auto& items = chat.items;
  // `at` ends one past the newest routine step, or at 0 when there is none or the chat is empty.
  // With an instruction and then a routine step it stays at 2, and the decrement below gives index
  // 1.
  std::size_t at = items.size();
  while (at > 0 && !routine_step(items[at - 1])) --at;
  if (at == 0) return;
  chat::Activity& step = *routine_step(items[--at]);
  // State 1 is a step that succeeded. When the newest routine step failed or already carries a
  // routine, the new one is dropped; earlier steps are not tried instead.
  if (step.state != 1 || step.routine) return;
  // Copied before the routine is moved into the step, because the loop below still compares names.
  const std::string name = routine.name;
  step.routine = RecordedRoutine{std::move(routine), std::nullopt, keep_state::Idle{}, ++g_recorded_routine_ids, false};
  // An older offer of the same routine in this exchange goes.
  for (std::size_t i = at; i-- > 0;) {
    // An instruction marks the start of the exchange, so offers from earlier exchanges are never
    // reached.
    if (std::holds_alternative<chat::Instruction>(items[i])) break;
    // Only an idle offer is dropped: one being named holds what the user typed, and a kept one
    // tells which name to type. Names compare without regard to ASCII case.
    chat::Activity* older = routine_step(items[i]);
    if (older && older->routine && std::holds_alternative<keep_state::Idle>(older->routine->keep) &&
        base::ascii_iequal(older->routine->routine.name, name))
      older->routine.reset();
  }
}

// Searches every chat, because the routine's drawing need not be the current one. The pointer
// leads into a chat item, so callers look it up again after anything that may change the chats.
RecordedRoutine* find_chat_routine(std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t id) {
  for (auto& [drawing, chat] : chats)
    for (ChatItem& item : chat.items)
      if (chat::Activity* a = std::get_if<chat::Activity>(&item); a && a->routine && a->routine->id == id)
        return &*a->routine;
  return nullptr;
}

// Copies what the command needs, runs it, finds the routine again and then sets its state. Success
// gives Kept, a name clash gives Naming with the clashing name, another failure under a typed name
// gives Naming with the text as typed, and another failure without one only sets the error.
void keep_routine(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t id,
                  std::optional<std::string> name) {
  const RecordedRoutine* found = find_chat_routine(chats, id);
  if (!found) return;
  // The JSON and the name are copies, so they outlive `found`, which may dangle once the command
  // has run.
  nlohmann::json args = lisp::routine_to_json(found->routine);
  const std::string own_name = found->routine.name;
  if (name) args["as"] = std::string(base::trim_ascii(*name));
  auto kept = run_command_from_ui(app, "routine.keep", base::JsonValue(std::move(args)));
  // The command ran frames of the interface's own: the chat may have lost the step.
  RecordedRoutine* routine = find_chat_routine(chats, id);
  // The step may be gone although the command succeeded; there is then nowhere to show the result.
  if (!routine) return;
  // Cleared before the answer is read, so a message from an earlier attempt doesn't outlive a
  // later one.
  routine->error.reset();
  if (kept) {
    const nlohmann::json& result = kept->get();
    // An answer without a text under "name" falls back to the routine's own name.
    const bool named = result.is_object() && result.contains("name") && result["name"].is_string();
    routine->keep = keep_state::Kept{named ? chat_preview_text(result["name"].get<std::string>()) : own_name};
    return;
  }
  // Works out the name as the engine would record it, to compare it with the error: " circle "
  // becomes "CIRCLE". An invalid name such as "9lives" leaves this empty, which matches no clash
  // over a real name and so leads to the last branch.
  std::string proposed = own_name;
  if (name) {
    auto checked = lisp::validate_routine_name(base::trim_ascii(*name));
    proposed = checked ? *checked : std::string();
  }
  if (kept.error() == name_clash_text(proposed)) {
    routine->keep = keep_state::Naming{std::move(proposed), kept.error()};
    // Asks the next draw to put the keyboard focus into the name field, which has only now come
    // into being or has been refilled.
    routine->focus_request = true;
  } else if (!name) {
    // The state is left alone, so the offer stays as it was with the message under it and can be
    // tried again.
    routine->error = kept.error();
  } else {
    // The text goes back untrimmed and in its own case, so the user corrects what they typed.
    routine->keep = keep_state::Naming{std::move(*name), kept.error()};
    routine->focus_request = true;
  }
}

namespace {

// Resolves a step's place against the current drawing's chat at the moment of the call. Null
// without a current drawing, without a chat for it, for a place past the chat's end, and for a
// step that carries no routine.
RecordedRoutine* step_routine(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::size_t step) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot) return nullptr;
  auto it = chats.find(slot->id);
  if (it == chats.end() || step >= it->second.items.size()) return nullptr;
  auto* a = std::get_if<chat::Activity>(&it->second.items[step]);
  return a && a->routine ? &*a->routine : nullptr;
}

}  // namespace

void keep_step_routine(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::size_t step,
                       std::optional<std::string> name) {
  // Found again by its id afterwards: keeping runs frames in which the chat may move on.
  if (const RecordedRoutine* r = step_routine(app, chats, step)) keep_routine(app, chats, r->id, std::move(name));
}

void cancel_step_routine_name(AppState& app, std::map<std::uint64_t, DrawingChat>& chats, std::size_t step) {
  // The typed name and its message live in the Naming state and go with it; the routine stays, so
  // the offer shows again.
  if (RecordedRoutine* r = step_routine(app, chats, step)) r->keep = keep_state::Idle{};
}

// Splits the pattern around its first placeholder and cuts the same prefix and suffix off the
// notice. The result is a view into `notice`, so it must not outlive that text.
std::optional<std::string_view> notice_template_value(std::string_view pattern, std::string_view notice) {
  const std::size_t open = pattern.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = pattern.find('}', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view prefix = pattern.substr(0, open), suffix = pattern.substr(close + 1);
  // The length check comes first because prefix and suffix could otherwise overlap in a short
  // notice. "We sent a code to ." has 19 characters, exactly the prefix's 18 and the suffix's 1,
  // so no value is left and the answer is none.
  if (notice.size() <= prefix.size() + suffix.size() || !notice.starts_with(prefix) || !notice.ends_with(suffix))
    return std::nullopt;
  return notice.substr(prefix.size(), notice.size() - prefix.size() - suffix.size());
}

// Tries the templates first, then the menu-path notices, then the fixed ones. Each template serves
// both as the pattern to match and as the catalogue key, so a wording changed here needs its
// catalogue entry changed too.
std::string assistant_notice_text(std::string_view text) {
  constexpr std::string_view kSentCode = "We sent a code to {email}.";
  constexpr std::string_view kTooManyTries = "Too many tries. Wait {n} minutes and try again.";
  constexpr std::string_view kNameClash = "A command or another routine already has the name {name}.";
  if (auto email = notice_template_value(kSentCode, text)) return tr_fill(kSentCode, {{"email", *email}});
  if (auto n = notice_template_value(kTooManyTries, text)) {
    // The count is written again in plain decimal, so "+05" shows as 5.
    std::string_view digits = n->starts_with('+') ? n->substr(1) : *n;
    std::uint64_t count = 0;
    // A lone "+" leaves no digits, so it doesn't count as a number.
    bool ok = !digits.empty();
    for (char c : digits) {
      // The second half is the overflow test made before the multiplication: a count of
      // 1844674407370955161 may still take a 5, which gives UINT64_MAX, but not a 6.
      if (c < '0' || c > '9' || count > (UINT64_MAX - std::uint64_t(c - '0')) / 10) {
        ok = false;
        break;
      }
      count = count * 10 + std::uint64_t(c - '0');
    }
    // A count that can't be read, such as "five", falls through; the notice then matches nothing
    // below and is shown as it came.
    if (ok) return tr_fill(kTooManyTries, {{"n", std::to_string(count)}});
  }
  if (auto name = notice_template_value(kNameClash, text)) return tr_fill(kNameClash, {{"name", *name}});
  // Three notices name a menu path with "▸"; their catalogue keys write ">".
  constexpr std::pair<std::string_view, std::string_view> kMenuPathKeys[] = {
      {"Sign in from Options \xE2\x96\xB8 Account to use Scrivel.", "Sign in from Options > Account to use Scrivel."},
      {"Apply for free credits in Options \xE2\x96\xB8 Account, or buy credits.",
       "Apply for free credits in Options > Account, or buy credits."},
      {"Use Edit \xE2\x96\xB8 Undo: the drawing changed after Scrivel finished.",
       "Use Edit > Undo: the drawing changed after Scrivel finished."},
  };
  for (const auto& [notice, key] : kMenuPathKeys)
    if (text == notice) return std::string(tr(key));
  // Only the notices the assistant is known to give are translated: any other text (a
  // command's own error, say) is shown as it came, even where it happens to be a
  // catalogue key.
  static constexpr std::string_view kFixedNotices[] = {
      "Scrivel needs full undo (UNDO Control All).",
      "Scrivel is already working on this drawing.",
      "Scrivel is already working on another drawing.",
      "Finish or cancel the current command first.",
      "Close the Block Editor first.",
      "Close the reference edit first (REFCLOSE).",
      "Scrivel has nothing to undo.",
      "This chat is long; start a new chat.",
      "Something went wrong in Scrivel; this drawing's chat starts over.",
      "Scrivel couldn't start; restart Quodra to use it.",
      "Scrivel is turned off on this computer.",
      "Stopped.",
      "Quodra has no routines folder.",
      "A message can carry 4 pictures at most.",
      "A chat can hold 20 pictures. Start a new conversation to add more pictures.",
      "This account is suspended. Please contact support.",
      "Your free credits are waiting for approval. You can buy credits now.",
      "You're out of credits. Buy credits to keep using Scrivel.",
      "This step needs more credits than you have. Choose Standard, start a new conversation, or buy credits.",
      "Precision uses bought credits. Choose Standard, or buy credits.",
      "This step needs more credits than you have. Start a new conversation or buy credits.",
      "You've reached today's limit for Scrivel. It starts again at midnight UTC.",
      "This account is already running as many instructions as it can at once. Try again when one finishes.",
      "Scrivel is paused for maintenance. Try again later.",
      "Free Scrivel credits are paused for now. Buy credits to keep using Scrivel without interruption.",
      "Update Quodra to keep using Scrivel.",
      "That code is wrong or has expired. Check it, or send a new one.",
      "Too many tries. Wait 1 minute and try again.",
      "Scrivel isn't available on this system yet: it can't keep its sign-in here.",
      "Checking your account\xE2\x80\xA6",
      "Can't reach the Scrivel service. Check your connection.",
      "Enter a valid email address.",
      "Enter the 8-digit code from the email.",
      "Signed in.",
      "Signed in until Quodra closes: this computer can't keep the sign-in.",
      "Signed out on this computer. The server forgets it when its sign-in expires.",
      "Buying credits isn't available yet.",
      "Scrivel couldn't do that. Try again later.",
      "Your application is in. We approve each one by hand, usually within 3 working days.",
      "Enter your name, your company and what you use Quodra for.",
      "Your application can't be changed any more. We decide with the answers that we have.",
      "Your free credits were already decided.",
  };
  for (std::string_view notice : kFixedNotices)
    if (text == notice) return std::string(tr(notice));
  return std::string(text);
}

// The text is translated once, so the control port lists exactly what was drawn.
void show_assistant_notice(AppState& app, std::string_view text, std::uint32_t colour) {
  const std::string shown = assistant_notice_text(text);
  panel_small_text(shown, colour);
  observe_panel_text(app, shown);
}

void show_routine_keep_section(AppState& app, RecordedRoutine& routine, std::size_t step, bool busy,
                               std::vector<AssistantPanelAction>& actions) {
  const Palette palette = theme_palette();
  // Several steps can show this section in one window; the pushed id keeps their equally captioned
  // buttons and fields apart.
  ImGui::PushID(static_cast<int>(routine.id));
  if (std::holds_alternative<keep_state::Idle>(routine.keep)) {
    // While a turn runs this button isn't drawn at all, unlike Keep in the form below, which is
    // only greyed.
    if (!busy && panel_button(app, "Keep as a command")) actions.push_back(panel_action::KeepStepAsRoutine{step});
    if (routine.error) show_assistant_notice(app, *routine.error, assistant_warning_colour());
  } else if (auto* naming = std::get_if<keep_state::Naming>(&routine.keep)) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr("Name"));
    ImGui::SameLine();
    // The extra byte and the zero fill provide the terminator, which copy() doesn't write. At most
    // 48 bytes of the name reach the field; the stored name changes only when the user edits it.
    char buffer[kRoutineNameFieldChars + 1] = {};
    naming->name.copy(buffer, kRoutineNameFieldChars);
    // Cleared as it is read: a request left standing would pull the focus back into the field on
    // every frame.
    if (std::exchange(routine.focus_request, false)) take_text_focus(app, routine.focus_mark);
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (gui::InputText("##vt-routine-keep-name", buffer, sizeof buffer)) naming->name = buffer;
    mark_text_focus(app, ImGui::GetItemID(), routine.focus_mark);
    observe_last_item(app.control, tr_string("Name"), "textbox");
    // These checks read the last item, so they have to run before the notice and the buttons are
    // drawn. Escape works during a turn too; Enter does nothing then.
    if (field_left_with_key(ImGuiKey_Escape))
      actions.push_back(panel_action::CancelRoutineName{step});
    else if (!busy && (field_left_with_key(ImGuiKey_Enter) || field_left_with_key(ImGuiKey_KeyPadEnter)))
      actions.push_back(panel_action::KeepStepAsNamedRoutine{step, naming->name});
    show_assistant_notice(app, naming->message, assistant_warning_colour());
    if (panel_button(app, "Keep", !busy)) actions.push_back(panel_action::KeepStepAsNamedRoutine{step, naming->name});
    // Cancel stands beside Keep while it fits there, and under it in a narrow panel.
    (void)same_line_if_fits(ImGui::CalcTextSize(tr("Cancel")).x + ImGui::GetStyle().FramePadding.x * 2);
    // Not tied to `busy`: giving up a name runs no command.
    if (panel_button(app, "Cancel")) actions.push_back(panel_action::CancelRoutineName{step});
  } else {
    const std::string line = tr_fill("Type {name} to run it again.",
                                     {{"name", chat_preview_text(std::get<keep_state::Kept>(routine.keep).name)}});
    panel_small_text(line, packed(palette[palette_index::kSecondaryText]));
    observe_panel_text(app, line);
  }
  ImGui::PopID();
}

}  // namespace quodra::ui
