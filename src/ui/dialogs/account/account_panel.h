// The Account page of the Options dialog: sign-in by an e-mailed code, the balance with
// its free credits, the credit packs, the computers signed in, the recent credit changes
// and the free-credits application. The page only reads a copy of the account service's
// record; what the user asks for is collected while it draws and handed to the service
// afterwards, in the order of the presses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assistant/account_service.h"
#include "ui/dialogs/account/credits_application.h"

namespace quodra::ui {

struct AppState;

enum class AccountViewMode : std::uint8_t { DeveloperKey, SignIn, Account, Notice };

inline constexpr std::string_view kSupportAddress = "support@quodra.invalid";
inline constexpr std::string_view kApplicationInText =
    "Your application is in. We approve each one by hand, usually within 3 working days.";
inline constexpr std::string_view kApplicationLockedText =
    "Your application can't be changed any more. We decide with the answers that we have.";

/// What the page keeps between frames.
struct AccountPanelState {
  std::optional<int> last_frame;  ///< the toolkit frame of the last draw
  bool was_account = false;       ///< that draw showed the account
  std::string email, code;
  std::optional<std::string> dismissed_code_email;  ///< "Use another email" was chosen for it
  CreditsApplication form;
  bool form_open = false;  ///< changing an application already sent
  bool submitted = false;  ///< an application is on its way
  bool locked = false;     ///< the service no longer takes changes
};

/// 0 "Checking your account…", 1 the two free-credit prompts, 2 the sign-in cannot be
/// kept, 3 the service cannot be reached, 4 any other text.
int account_notice_kind(std::string_view text);

/// What the page shows for a snapshot.
AccountViewMode account_view_mode(const assistant::AccountView& view);
/// The snapshot shown without an assistant back end.
assistant::AccountView no_service_account_view();

/// The UTC day of a time in milliseconds since 1970, as dd/mm/yyyy.
std::string day_month_year(std::int64_t ms);
/// The free part of a balance of `credits` whole credits and the day it ends; none when
/// it rounds down to nothing.
std::optional<std::pair<std::uint64_t, std::string>> free_credits_until(const std::optional<assistant::FreeGrant>& free,
                                                                        std::uint64_t credits);
/// The balance line, and the Precision line when the free credits pay for it; empty
/// while the balance is unknown.
std::vector<std::string> balance_lines(const assistant::AccountView& view);
/// A credit change in thousandths as the ledger shows it ("+1,250", "-0.05", "0").
std::string ledger_amount_text(std::int64_t change_mcredits, std::string_view language);
std::string ledger_reason_label(std::string_view reason);
/// Whether "Credit packs are coming soon." applies: an account with known balance and
/// application answer that offers no packs.
bool packs_coming_soon(const assistant::AccountView& view);
/// The note on bought credits; `view` null without a back end.
std::string credit_note(const assistant::AccountView* view);
/// The content of the tooltip over a disabled tier choice: the note for the assistant's
/// account as it is now.
void credit_note_tooltip(AppState& app);

/// The application the form makes: cleaned names of 2 to 80 characters, a chosen use
/// and, for the other uses, a description of 2 to 100; none while incomplete or busy.
std::optional<assistant::Apply> checked_application(const CreditsApplication& form, bool busy);

/// The page's upkeep before it draws in frame `frame`; true when a refresh is due (the
/// account came into view).
bool account_tab_upkeep(AccountPanelState& state, const assistant::AccountView& view, AccountViewMode mode, int frame);
/// The wall clock in milliseconds since 1970, as the account's times are kept.
std::uint64_t account_clock_ms();
/// How long until the page must be drawn again by itself at time `now_ms`; none.
std::optional<std::uint64_t> account_repaint_after(const assistant::AccountView& view, std::uint64_t now_ms);

/// The page's body for a snapshot; presses are appended to `requests`.
void account_panel_body(AppState& app, AccountViewMode mode, const assistant::AccountView& view,
                        AccountPanelState& state, std::vector<assistant::AccountRequest>& requests);

/// One frame of the page inside the Options dialog.
void show_account_tab(AppState& app);

}  // namespace quodra::ui
