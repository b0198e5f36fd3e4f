/*
 * Draws the account tab: sign-in by emailed code, a plain notice, or the signed-in page with
 * balance, packs, computers, activity and the free-credits application. In a frame,
 * show_account_tab takes one snapshot, derives the page from it, lets account_tab_upkeep bring the
 * kept panel state in line, then draws. Buttons do not act on the account themselves: they append
 * requests to a list, which is forwarded once the drawing is done. What the user typed, dismissed
 * or opened lives in AccountPanelState between frames, and the rules on texts, dates and amounts
 * are separate functions that draw nothing.
 */
#include "ui/dialogs/account/account_panel.h"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "assistant/account_inputs.h"
#include "assistant/assistant_host.h"
#include "ui/dialogs/options/options_dialog.h"
#include "ui/look/display_helpers.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/scroll_area.h"
#include "ui/look/small_rows.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/palettes/assistant/routine_keep.h"
#include "ui/shell/app_state.h"
#include "ui/shell/assistant_start.h"
#include "update/process.h"

namespace quodra::ui {

namespace {

using assistant::AccountView;
using assistant::CreditsLine;

// These texts are compared whole with the messages in the view, so they must match them to the
// byte, the ellipsis included; a message that differs falls to the default kind or colour.
constexpr std::string_view kCheckingText = "Checking your account\xE2\x80\xA6";
constexpr std::string_view kUnreachableText = "Can't reach the Scrivel service. Check your connection.";
constexpr std::string_view kSignedInText = "Signed in.";
constexpr float kSpinnerSize = 14.0f;

struct AccountColours {
  ImU32 strong, secondary, warning;
};

AccountColours account_colours() {
  const Palette p = theme_palette();
  return {packed(p[palette_index::kText]), packed(p[palette_index::kSecondaryText]),
          packed(p[palette_index::kWarning])};
}

// Grid cells are not wrapped: they take the width of their words.
void account_text(AppState& app, const std::string& text, ImU32 colour, float size = 0, bool wrap = true) {
  // The font scale belongs to the window, so it is set back to 1 below; a scale the caller had set
  // itself would be lost when a size is given.
  if (size > 0) ImGui::SetWindowFontScale(size / kTextBodySize);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // Position 0 wraps at the right end of the window or table column. The pop further down runs
  // under the same condition, which keeps ImGui's stack level.
  if (wrap) ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text.c_str());
  if (wrap) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  if (size > 0) ImGui::SetWindowFontScale(1);
  // Texts have no id of their own: each is listed under one made from its words.
  observe_last_item_as(app.control, ImGui::GetID(text.c_str()), text, "text");
}

bool account_button(AppState& app, std::string_view label, bool enabled) {
  return panel_button(app, std::string(label), enabled);
}

// Continues the line of the item drawn last, so it is called right after a row's last button.
void busy_spinner(bool busy) {
  if (!busy) return;
  ImGui::SameLine();
  spinner_mark(kSpinnerSize, theme_palette()[palette_index::kSecondaryText]);
}

// Losing the focus with Enter pressed in the same frame.
bool field_submitted() {
  // Asks about the item drawn last, so it must follow its field before another item is submitted.
  // The key test tells Enter from leaving by Tab or a click, and the false keeps a held key from
  // counting again.
  return ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
}

// The visible caption is translated, while the field's identity comes from the fixed id, so a
// change of language does not turn it into another field. Returns true in the frame in which Enter
// leaves it.
bool labelled_field(AppState& app, std::string_view label, const char* id, std::string& text, float width) {
  const std::string caption = tr_string(label);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(caption.c_str());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(width);
  (void)edit_text_field(id, text);
  observe_last_item(app.control, caption, "textbox");
  return field_submitted();
}

std::string sent_code_text(std::string_view email) { return fmt::format("We sent a code to {}.", email); }

// Must keep the same words as sent_code_text. The size test asks for at least one character
// between head and tail, so the sentence with no address in it does not count.
bool is_sent_code_text(std::string_view text) {
  constexpr std::string_view head = "We sent a code to ", tail = ".";
  return text.size() > head.size() + tail.size() && text.starts_with(head) && text.ends_with(tail);
}

// The service's last message: "Signed in." and the sent-code notice in grey, anything
// else in amber; none when it repeats what the page already shows.
void account_message_line(AppState& app, const AccountView& view, std::optional<std::string_view> shown) {
  if (!view.notice || (shown && *view.notice == *shown)) return;
  const AccountColours c = account_colours();
  // Judged on the untranslated text; translation happens only when the line is drawn.
  const bool calm = *view.notice == kSignedInText || is_sent_code_text(*view.notice);
  account_text(app, assistant_notice_text(*view.notice), calm ? c.secondary : c.warning);
}

// The pointer leads into the view's own message, so it is good only while that view lives
// unchanged. Null when the credits line is in a phase other than a message.
const std::string* phase_text(const AccountView& view) {
  const auto* m = std::get_if<CreditsLine::Message>(&view.credits_line.value);
  return m ? &m->text : nullptr;
}

void account_email_row(AppState& app, const AccountView& view, AccountPanelState& state,
               std::vector<assistant::AccountRequest>& requests) {
  const bool submitted = labelled_field(app, "Email", "##vt-account-email", state.email, 280);
  const std::optional<std::string> address = assistant::check_email_address(state.email);
  const bool valid = address && !view.busy;
  ImGui::SameLine();
  // The button stands first in the condition because calling it also draws it: with the order
  // turned round, Enter would make the button vanish for a frame. Both ways of sending need a
  // checked address and an idle account.
  if (account_button(app, "Send code", valid) || (submitted && valid)) {
    // A code asked for again for the dismissed address must show the code page again, so the
    // dismissal is lifted. Another address needs no reset, since it will differ from the dismissed
    // one.
    if (state.dismissed_code_email == *address) state.dismissed_code_email.reset();
    requests.push_back(assistant::StartSignIn{*address});
  }
  busy_spinner(view.busy);
}

// Reads code_sent_to without a test, so it may be called only while the code page is shown, where
// sign_in_view has found it set.
void account_code_row(AppState& app, const AccountView& view, AccountPanelState& state,
              std::vector<assistant::AccountRequest>& requests) {
  const bool submitted = labelled_field(app, "Code", "##vt-account-code", state.code, 110);
  const std::optional<std::string> digits = assistant::parse_sign_in_code(state.code);
  const bool valid = digits && !view.busy;
  ImGui::SameLine();
  if (account_button(app, "Sign in", valid) || (submitted && valid))
    requests.push_back(assistant::VerifyCode{*view.code_sent_to, *digits});
  busy_spinner(view.busy);
}

void account_resend_row(AppState& app, const AccountView& view, AccountPanelState& state,
                std::vector<assistant::AccountRequest>& requests) {
  const std::uint64_t now = account_clock_ms();
  // resend_at is compared with the wall clock in milliseconds; account_repaint_after sees to it
  // that a frame is drawn when the time comes.
  if (account_button(app, "Send a new code", now >= view.resend_at && !view.busy))
    requests.push_back(assistant::StartSignIn{*view.code_sent_to});
  ImGui::SameLine();
  if (account_button(app, "Use another email", !view.busy)) {
    // The snapshot will go on naming the sent address, so the choice to leave the code page is
    // remembered here as that address. The half-typed code is dropped with it.
    state.dismissed_code_email = view.code_sent_to;
    state.code.clear();
  }
}

void sign_in_view(AppState& app, const AccountView& view, AccountPanelState& state,
                  std::vector<assistant::AccountRequest>& requests) {
  const AccountColours c = account_colours();
  if (const std::string* text = phase_text(view)) account_text(app, assistant_notice_text(*text), c.warning);
  // The code page shows for a sent address other than the dismissed one. After a code to A and
  // "Use another email", A is dismissed and the email page shows; a code then sent to B brings the
  // code page back.
  const bool code_view = view.code_sent_to && state.dismissed_code_email != view.code_sent_to;
  if (code_view) {
    account_text(app, tr_fill("We sent a code to {email}.", {{"email", *view.code_sent_to}}), c.strong);
    account_text(app, tr_string("Not there? Look in your Junk or Spam folder."), c.secondary);
    account_code_row(app, view, state, requests);
    account_resend_row(app, view, state, requests);
    // The page has already named the address in its heading, so the same sentence is passed as
    // shown and not repeated.
    account_message_line(app, view, sent_code_text(*view.code_sent_to));
    return;
  }
  account_text(app, tr_string("Sign in with your email address. We'll send you an 8-digit code."), c.secondary);
  account_email_row(app, view, state, requests);
  std::optional<std::string> shown;
  // After "Use another email" the last notice may still tell of the dismissed address; passing
  // that sentence as shown keeps it off the email page.
  if (state.dismissed_code_email) shown = sent_code_text(*state.dismissed_code_email);
  account_message_line(app, view, shown);
}

enum class ApplicationStatus : std::uint8_t { None, NotApplied, Applied };

bool suspended(const AccountView& view) {
  const std::string* text = phase_text(view);
  return text && *text == assistant::kSuspendedText;
}

// None covers a suspended account, one with no free credits pending, and one for which it is not
// yet known whether an application was made. In these cases neither the form nor the "application
// is in" text is drawn.
ApplicationStatus application_status(const AccountView& view) {
  if (suspended(view) || !view.starter_pending || !view.applied) return ApplicationStatus::None;
  return *view.applied ? ApplicationStatus::Applied : ApplicationStatus::NotApplied;
}

// Apply with the form's application (none while the form is incomplete), also on Enter
// in the form; Cancel while the answers are being changed.
void application_form_buttons(AppState& app, const AccountView& view, AccountPanelState& state,
                              const std::optional<assistant::Apply>& application, bool enter,
                              std::vector<assistant::AccountRequest>& requests) {
  // Applying for credits, not applying settings: a word of its own in most languages.
  if (account_button(app, tr_in_context(current_interface_language(), "Apply"), application.has_value()) ||
      (enter && application)) {
    // No busy test is needed here, because checked_application gives no application while the
    // account is busy. The submitted mark tells account_tab_upkeep to read the service's notice
    // once the view is idle.
    requests.push_back(*application);
    state.submitted = true;
  }
  // form_open is set by "Change my answers" alone, so a first application has no Cancel.
  // Cancelling throws away what was typed.
  if (state.form_open) {
    ImGui::SameLine();
    if (account_button(app, "Cancel", !view.busy)) {
      state.form_open = false;
      state.form = CreditsApplication{};
    }
  }
  busy_spinner(view.busy);
}

void application_form(AppState& app, const AccountView& view, AccountPanelState& state,
                      std::vector<assistant::AccountRequest>& requests) {
  const AccountColours c = account_colours();
  ImGui::Dummy({0, 4});
  account_text(app, tr_string("Apply for free credits"), c.strong);
  account_text(app,
               tr_string("Tell us who you are. We approve each application by hand, usually within 3 working days. "
                         "Places for free credits are limited."),
               c.secondary);
  if (state.form_open) account_text(app, tr_string("Your new answers replace the earlier ones."), c.secondary);
  // Cleared before the fields are drawn, so an Enter from an earlier frame cannot send the form
  // again.
  state.form.submit = false;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
  // EndTable may be called only when BeginTable returned true, while the style pushed above is
  // popped either way.
  if (ImGui::BeginTable("cc-account-application", 2, ImGuiTableFlags_SizingFixedFit)) {
    credits_application_fields(state.form);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  application_form_buttons(app, view, state, checked_application(state.form, view.busy), state.form.submit, requests);
  ImGui::Dummy({0, 4});
}

// "This computer" or the "Remove" button, flush with the right edge of its cell.
void computer_row_end(AppState& app, const AccountView& view, const assistant::AccountDevice& d,
                      std::vector<assistant::AccountRequest>& requests) {
  const std::string label = tr_string(d.this_device ? "This computer" : "Remove");
  float width = 0;
  {
    const TextSizeScope sized(kTextSmallSize);
    // Measured at the small size in which the label is drawn; a button is wider than its words by
    // the frame padding on both sides.
    width = ImGui::CalcTextSize(label.c_str()).x + (d.this_device ? 0 : 2 * ImGui::GetStyle().FramePadding.x);
  }
  // Moves right by the unused width: with 100 free and a label of 60, by 40. In a cell narrower
  // than the label the shift is 0, not negative, so the label starts at the cell's left edge.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
  if (d.this_device) {
    account_text(app, label, account_colours().secondary, kTextSmallSize, false);
  } else if (panel_small_button(app, "Remove", !view.busy)) {
    // Carries the row's device id; "Sign out" below sends the same request without one.
    requests.push_back(assistant::SignOut{d.id});
  }
}

void account_computer_list(AppState& app, const AccountView& view, std::vector<assistant::AccountRequest>& requests) {
  const AccountColours c = account_colours();
  // An estimate of the list's height, held between 1 and 150. If a row came to 40, three would
  // take 120 and four would be cut to 150 and scroll. The lower bound matters for an empty list:
  // ImGui reads a height of 0 as "fill the rest of the window".
  const float rows = static_cast<float>(view.devices.size()) * (ImGui::GetFrameHeightWithSpacing() + 16);
  if (!ImGui::BeginChild("vt-account-computers", {0, std::clamp(rows, 1.0f, 150.0f)})) {
    // Unlike a table, a child window must be ended even when its begin returned false.
    ImGui::EndChild();
    return;
  }
  // The name and date wrap in the first column; the marker or button keeps to the right end.
  if (ImGui::BeginTable("##vt-account-computer-rows", 2, ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("##device", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("##end", ImGuiTableColumnFlags_WidthFixed);
    for (const assistant::AccountDevice& d : view.devices) {
      // The "Remove" buttons share one label; the device id keeps ImGui from taking them for the
      // same button.
      ImGui::PushID(d.id.c_str());
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      account_text(app, d.name, c.strong);
      if (d.last_seen > 0) account_text(app, day_month_year(d.last_seen), c.secondary, kTextSmallSize);
      ImGui::TableNextColumn();
      computer_row_end(app, view, d, requests);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
}

void account_left_column(AppState& app, const AccountView& view, ApplicationStatus status,
                 std::vector<assistant::AccountRequest>& requests) {
  const AccountColours c = account_colours();
  for (const std::string& line : balance_lines(view)) account_text(app, line, c.strong);
  // Stands in for the form or confirmation that signed_in_view draws above the columns, which
  // status None leaves out.
  if (view.starter_pending && status == ApplicationStatus::None)
    account_text(app, tr_string("Your free credits are waiting for approval."), c.secondary);
  if (!view.packs.empty()) {
    ImGui::Dummy({0, 6});
    account_text(app, tr_string("Buy credits"), c.strong);
    for (std::size_t i = 0; i < view.packs.size(); ++i) {
      const assistant::CreditPack& pack = view.packs[i];
      if (i > 0) ImGui::SameLine();
      // Two packs may have the same caption, so the index sets their buttons apart.
      ImGui::PushID(static_cast<int>(i));
      const std::string caption = tr_fill("{n} credits \xC2\xB7 {price}",
                                          {{"n", format_grouped_number(pack.credits)}, {"price", pack.price}});
      if (account_button(app, caption, !view.busy)) requests.push_back(assistant::PurchaseLink{pack.id});
      ImGui::PopID();
    }
  } else if (packs_coming_soon(view)) {
    ImGui::Dummy({0, 6});
    account_text(app, tr_string("Credit packs are coming soon."), c.secondary);
  }
  account_text(app, tr_string("Questions about credits or payments?"), c.secondary);
  ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[palette_index::kAccent]));
  // Passed as begin and end, since a string view need not be zero-terminated.
  ImGui::TextUnformatted(kSupportAddress.data(), kSupportAddress.data() + kSupportAddress.size());
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Plain text becomes a link by testing the item just drawn. The mail program is started in the
  // background and the result is dropped, so a failed start shows nothing here.
  if (ImGui::IsItemClicked())
    (void)update::start_in_background(
        update::ProcessCommand{"/usr/bin/xdg-open", {fmt::format("mailto:{}", kSupportAddress)}, {}});
  ImGui::Dummy({0, 6});
  account_text(app, tr_string("Computers"), c.strong);
  account_computer_list(app, view, requests);
}

void account_right_column(AppState& app, const AccountView& view) {
  const AccountColours c = account_colours();
  account_text(app, tr_string("Recent activity"), c.strong);
  if (view.recent.empty()) {
    account_text(app, tr_string("Nothing yet."), c.secondary);
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {6, 2});
  if (ImGui::BeginTable("vt-account-recent", 3, ImGuiTableFlags_SizingFixedFit)) {
    // Fetched once for the whole table; it decides the decimal mark of the small amounts.
    const std::string_view language = current_interface_language();
    // The first ten of the entries the service sent.
    for (std::size_t i = 0; i < std::min<std::size_t>(view.recent.size(), 10); ++i) {
      const assistant::CreditChange& e = view.recent[i];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      account_text(app, day_month_year(e.ts), c.secondary, kTextSmallSize, false);
      ImGui::TableNextColumn();
      account_text(app, ledger_amount_text(e.change_mcredits, language), c.strong, 12.0f, false);
      ImGui::TableNextColumn();
      account_text(app, ledger_reason_label(e.reason), c.secondary, kTextSmallSize, false);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

void account_signed_in_columns(AppState& app, const AccountView& view, ApplicationStatus status,
                               std::vector<assistant::AccountRequest>& requests) {
  // The first TableNextColumn opens the row by itself, so no TableNextRow is needed.
  if (ImGui::BeginTable("vt-account-columns", 2, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextColumn();
    account_left_column(app, view, status, requests);
    ImGui::TableNextColumn();
    account_right_column(app, view);
    ImGui::EndTable();
  }
}

void account_session_buttons(AppState& app, const AccountView& view, std::vector<assistant::AccountRequest>& requests) {
  // A sign-out without a device id, unlike the one from the list of computers.
  if (account_button(app, "Sign out", !view.busy)) requests.push_back(assistant::SignOut{});
  ImGui::SameLine();
  if (account_button(app, "Refresh", !view.busy)) requests.push_back(assistant::Refresh{});
  busy_spinner(view.busy);
}

void signed_in_view(AppState& app, const AccountView& view, AccountPanelState& state,
                    std::vector<assistant::AccountRequest>& requests) {
  const AccountColours c = account_colours();
  const ApplicationStatus status = application_status(view);
  if (view.email) account_text(app, tr_fill("Signed in as {email}", {{"email", *view.email}}), c.strong);
  if (const std::string* text = phase_text(view)) {
    // Checking is shown in grey and kinds 2 to 4 in amber. Kind 1, the apply and waiting texts,
    // gets no line here: the application's own state is drawn further down.
    const int kind = account_notice_kind(*text);
    if (kind == 0) account_text(app, assistant_notice_text(*text), c.secondary);
    else if (kind != 1) account_text(app, assistant_notice_text(*text), c.warning);
  } else if (std::holds_alternative<CreditsLine::OutOfCredits>(view.credits_line.value)) {
    account_text(app, tr_string("You're out of credits."), c.warning);
  }
  // The form shows for a first application and again when the user reopens it to change the
  // answers.
  if (status == ApplicationStatus::NotApplied || (status == ApplicationStatus::Applied && state.form_open)) {
    application_form(app, view, state, requests);
  } else if (status == ApplicationStatus::Applied) {
    account_text(app, tr_string(kApplicationInText), c.strong);
    // The branch for this frame is already chosen, so the form appears in the next one. Once the
    // service has locked the answers the button is no longer offered.
    if (!state.locked && account_button(app, "Change my answers", !view.busy)) state.form_open = true;
  }
  ImGui::Dummy({0, 2});
  account_signed_in_columns(app, view, status, requests);
  ImGui::Dummy({0, 4});
  account_session_buttons(app, view, requests);
  // When the page already says that the application is in, the same notice at the foot is
  // suppressed.
  std::optional<std::string_view> shown;
  if (status == ApplicationStatus::Applied) shown = kApplicationInText;
  account_message_line(app, view, shown);
}

// Empties the answers but carries the submit flag across, which a plain reset would also clear.
void empty_application(AccountPanelState& state) {
  const bool submit = state.form.submit;
  state.form = CreditsApplication{};
  state.form.submit = submit;
}

}  // namespace

// Wall-clock milliseconds since 1970, to compare with the view's resend and expiry times. A clock
// set before 1970 gives 0 instead of wrapping to a huge unsigned number.
std::uint64_t account_clock_ms() {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

// Sorts a message by its exact text: 0 checking, 1 apply or waiting, 2 cannot keep, 3 unreachable,
// 4 everything else. Page choice, colours, the packs notice and the repaint interval depend on
// these numbers, so a new kind must be checked against each of them.
int account_notice_kind(std::string_view text) {
  if (text == kCheckingText) return 0;
  if (text == assistant::kApplyText || text == assistant::kWaitingText) return 1;
  if (text == assistant::kCannotKeepText) return 2;
  if (text == kUnreachableText) return 3;
  return 4;
}

// A message phase leaves the account page only when neither a balance nor an email is known; then
// kind 2 leads to sign-in and other messages to the bare notice. With a known email, an
// unreachable service keeps the account page, which shows the message in amber.
AccountViewMode account_view_mode(const AccountView& view) {
  const auto& phase = view.credits_line.value;
  if (std::holds_alternative<CreditsLine::DeveloperConnection>(phase)) return AccountViewMode::DeveloperKey;
  if (std::holds_alternative<CreditsLine::SignedOut>(phase)) return AccountViewMode::SignIn;
  if (const std::string* text = phase_text(view); text && !view.balance_mcredits && !view.email)
    return account_notice_kind(*text) == 2 ? AccountViewMode::SignIn : AccountViewMode::Notice;
  return AccountViewMode::Account;
}

// Lets the tab follow its usual path when there is no assistant host: a default view that carries
// just the no-service message.
AccountView no_service_account_view() {
  AccountView view;
  view.credits_line = CreditsLine{CreditsLine::Message{std::string(assistant::kNoServiceText)}};
  return view;
}

std::string day_month_year(std::int64_t ms) {
  // Days since 1970 by floor division, then the civil date of that day.
  std::int64_t days = ms / 86400000;
  // Division cuts toward zero, so times before 1970 need the step down: −1 ms gives day 0 with a
  // remainder, hence day −1, "31/12/1969". The day is that of UTC, not of local time.
  if (ms % 86400000 < 0) --days;
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                     static_cast<int>(ymd.year()));
}

std::optional<std::pair<std::uint64_t, std::string>> free_credits_until(const std::optional<assistant::FreeGrant>& free,
                                                                        std::uint64_t credits) {
  if (!free) return std::nullopt;
  // Thousandths become whole credits, rounded down, and the share is capped by the balance: a
  // grant of 2500 is 2 free credits, or 1 when the balance is 1. A share of 0 gives no value, so
  // no expiry date is shown.
  const std::uint64_t whole = free->mcredits > 0 ? static_cast<std::uint64_t>(free->mcredits / 1000) : 0;
  const std::uint64_t n = std::min(credits, whole);
  if (n == 0) return std::nullopt;
  return std::pair{n, day_month_year(free->expires_at)};
}

std::vector<std::string> balance_lines(const AccountView& view) {
  if (!view.balance_mcredits) return {};
  const std::int64_t balance = *view.balance_mcredits;
  // Part credits are dropped and a negative balance shows as 0: 1999 thousandths read as 1 credit.
  const std::uint64_t credits = balance > 0 ? static_cast<std::uint64_t>(balance / 1000) : 0;
  const auto free = free_credits_until(view.free, credits);
  if (!free) return {tr_fill("Balance: {n} credits", {{"n", format_grouped_number(credits)}})};
  std::vector<std::string> lines{tr_fill("Balance: {n} credits \xC2\xB7 {f} free until {date}",
                                         {{"n", format_grouped_number(credits)},
                                          {"f", format_grouped_number(free->first)},
                                          {"date", free->second}})};
  // The local free has a value only when view.free has one, so it can be read here without a test.
  if (view.free->precision) lines.push_back(tr_string("Your free credits also pay for Precision."));
  return lines;
}

std::string ledger_amount_text(std::int64_t change, std::string_view language) {
  if (change == 0) return "0";
  const char sign = change > 0 ? '+' : '-';
  // The magnitude without overflow for the most negative change.
  const std::uint64_t size = change > 0 ? static_cast<std::uint64_t>(change) : 0 - static_cast<std::uint64_t>(change);
  // From one credit up the fraction is dropped: −2500 becomes "-2".
  if (size >= 1000) return fmt::format("{}{}", sign, format_grouped_number(size / 1000));
  // Below one credit, hundredths are rounded up and held at 99: 1 gives "0.01", 250 gives "0.25",
  // and 995 would round to 100 but gives "0.99". A change that is not zero therefore never reads
  // as 0.00.
  const std::uint64_t hundredths = std::min<std::uint64_t>(99, (size + 9) / 10);
  const bool point = language == "en" || language == "zh" || language == "ko";
  return fmt::format("{}0{}{:02}", sign, point ? '.' : ',', hundredths);
}

std::string ledger_reason_label(std::string_view reason) {
  static constexpr std::pair<std::string_view, std::string_view> kReasons[] = {
      {"use", "Used by Scrivel"},           {"refund", "Refund"},
      {"starter", "Free credits"},          {"purchase", "Credits bought"},
      {"adjustment", "Adjustment"},         {"starter_expired", "Free credits expired"}};
  for (const auto& [key, label] : kReasons)
    if (reason == key) return tr_string(label);
  // A reason without an entry is shown as it came, untranslated, so a new one still gets a line.
  return std::string(reason);
}

// applied need only be known here; true or false makes no difference. With no packs and a known
// balance, the phase must be a balance, out of credits, or an apply or waiting message.
bool packs_coming_soon(const AccountView& view) {
  if (!view.packs.empty() || !view.applied || !view.balance_mcredits) return false;
  const auto& phase = view.credits_line.value;
  if (std::holds_alternative<CreditsLine::Balance>(phase) || std::holds_alternative<CreditsLine::OutOfCredits>(phase))
    return true;
  const std::string* text = phase_text(view);
  return text && account_notice_kind(*text) == 1;
}

// Accepts null when there is no account view, and then leaves out the remark on packs.
std::string credit_note(const AccountView* view) {
  if (view && packs_coming_soon(*view)) return tr_string("Uses bought credits. Packs are coming soon.");
  return tr_string("Uses bought credits.");
}

// Returns a request only when the account is idle and the whole form passes, so its result also
// decides whether Apply is enabled. The texts sent are the sanitized ones, not those typed.
std::optional<assistant::Apply> checked_application(const CreditsApplication& form, bool busy) {
  if (busy) return std::nullopt;
  std::optional<assistant::Apply> request = credits_application_request(form);
  if (!request) return std::nullopt;
  std::optional<std::string> name = assistant::sanitize_display_name(form.name, kApplicationNameLimit);
  std::optional<std::string> company = assistant::sanitize_display_name(form.company, kApplicationNameLimit);
  if (!name || !company) return std::nullopt;
  request->name = std::move(*name);
  request->company = std::move(*company);
  // An absent detail stays absent, but one that is present and rejected voids the whole
  // application.
  if (request->other) {
    request->other = assistant::sanitize_display_name(*request->other, kApplicationDetailLimit);
    if (!request->other) return std::nullopt;
  }
  return request;
}

// Runs once a frame before the drawing and returns whether to ask for a refresh. The answer to an
// application is read first, because the steps after it may clear the submitted mark.
bool account_tab_upkeep(AccountPanelState& state, const AccountView& view, AccountViewMode mode, int frame) {
  // The answer to an application decides whether the form stays open.
  if (state.submitted && !view.busy) {
    state.submitted = false;
    // A lock closes the form and hides "Change my answers" until the account page is left. With a
    // notice other than these two, this step leaves the form as it is, answers included.
    if (view.notice == kApplicationLockedText) {
      state.form_open = false;
      state.locked = true;
    } else if (view.notice == kApplicationInText) {
      state.form_open = false;
    }
  }
  bool refresh = false;
  if (mode == AccountViewMode::Account) {
    // Drawn in frame 100 and again in 101, the tab is merely still open; at 105 it has been away
    // and refreshes. was_account makes a sign-in count as a new opening even though the tab was
    // drawn the frame before.
    const bool drawn_just_before = state.last_frame && *state.last_frame >= frame - 1 && state.was_account;
    refresh = !drawn_just_before;
    state.code.clear();
    // An open form makes sense only while an earlier application awaits approval. Answers are
    // emptied here just when that form was open, so those typed for a first application survive
    // from frame to frame.
    if (suspended(view) || !view.starter_pending || view.applied != true) {
      if (state.form_open) empty_application(state);
      state.form_open = false;
      state.submitted = false;
    }
    // Clears the answers once they are in, so "Change my answers" opens an empty form. The button
    // sets form_open during the drawing, after this step, and so what is typed next is kept.
    if (view.applied == true && !state.form_open) empty_application(state);
    state.was_account = true;
  } else {
    // Leaving the account page forgets the application and its lock; the typed email and code are
    // left alone.
    empty_application(state);
    state.form_open = state.submitted = state.locked = state.was_account = false;
  }
  state.last_frame = frame;
  return refresh;
}

// Returns the shortest of the waits that apply, in milliseconds, or no value when the page has
// nothing that changes with time.
std::optional<std::uint64_t> account_repaint_after(const AccountView& view, std::uint64_t now) {
  std::optional<std::uint64_t> wait;
  const auto sooner = [&](std::uint64_t ms) { wait = wait ? std::min(*wait, ms) : ms; };
  // Free credits end by themselves: draw again just after they do.
  const bool balance = std::holds_alternative<CreditsLine::Balance>(view.credits_line.value);
  // The sign and the order are tested before the unsigned subtraction, which would otherwise wrap.
  // With now 1000 and expiry 1500 the wait is 501, one past the end; it is capped at 600000, after
  // which a new frame works it out again.
  if (balance && view.free && view.free->expires_at >= 0 && static_cast<std::uint64_t>(view.free->expires_at) >= now)
    sooner(std::min<std::uint64_t>(static_cast<std::uint64_t>(view.free->expires_at) - now + 1, 600000));
  if (const std::string* text = phase_text(view)) {
    const int kind = account_notice_kind(*text);
    // Apply, waiting and unreachable messages may change on the service's side, so they are looked
    // at again after five seconds.
    if (kind == 1 || kind == 3) sooner(5000);
  }
  // "Send a new code" turns on by itself.
  if (view.code_sent_to && now < view.resend_at) sooner(std::min<std::uint64_t>(view.resend_at - now, 60000));
  return wait;
}

void account_panel_body(AppState& app, AccountViewMode mode, const AccountView& view, AccountPanelState& state,
                        std::vector<assistant::AccountRequest>& requests) {
  const AccountColours c = account_colours();
  // The developer and notice pages are text alone and add no requests; sign-in and account pass
  // the list on to their buttons.
  switch (mode) {
    case AccountViewMode::DeveloperKey:
      account_text(app, tr_string("This build reaches Claude with a developer's own key: no account is needed."),
                   c.strong);
      return;
    case AccountViewMode::Notice:
      if (const std::string* text = phase_text(view)) account_text(app, assistant_notice_text(*text), c.warning);
      return;
    case AccountViewMode::SignIn: sign_in_view(app, view, state, requests); return;
    case AccountViewMode::Account: signed_in_view(app, view, state, requests); return;
  }
}

void show_account_tab(AppState& app) {
  // Kept for the whole run, so typed text and the frame last drawn outlast the closing of the tab.
  static AccountPanelState state;
  // One copy serves the whole frame, so page choice, upkeep and drawing judge by the same data.
  const AccountView view = app.assistant ? app.assistant->account_snapshot() : no_service_account_view();
  const AccountViewMode mode = account_view_mode(view);
  std::vector<assistant::AccountRequest> requests;
  if (account_tab_upkeep(state, view, mode, ImGui::GetFrameCount())) requests.push_back(assistant::Refresh{});
  if (const auto wait = account_repaint_after(view, account_clock_ms()); wait && app.window.request_repaint_after)
    app.window.request_repaint_after(std::chrono::milliseconds(*wait));
  scroll_area("cc-account-tab", options_scroll_height(ImGui::GetCursorPosY()),
              [&] { account_panel_body(app, mode, view, state, requests); });
  // Forwarded after the drawing, in the order they were added, with upkeep's refresh ahead of the
  // buttons' requests. Without a host the list is dropped.
  if (app.assistant)
    for (assistant::AccountRequest& r : requests) forward_account_request(app, std::move(r));
}

}  // namespace quodra::ui
