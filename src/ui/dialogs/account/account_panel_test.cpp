/*
 * Checks the rules of the page that need no drawing: which view a snapshot gets, how days and
 * amounts are written, when an application may go out, and when the page refreshes or repaints.
 * Each test builds an AccountView by hand through the helpers below and compares plain return
 * values. The two upkeep tests differ: they carry one AccountPanelState through several calls, so
 * their steps depend on the ones before and can't be reordered.
 */
#include "ui/dialogs/account/account_panel.h"

#include <gtest/gtest.h>

#include "assistant/assistant_host.h"

namespace quodra::ui {
namespace {

using assistant::AccountView;
using assistant::CreditsLine;

// The other fields keep their defaults, so a test sets just the ones its rule depends on.
AccountView with_phase(CreditsLine line) {
  AccountView v;
  v.credits_line = std::move(line);
  return v;
}
AccountView message_phase(std::string text) { return with_phase(CreditsLine{CreditsLine::Message{std::move(text)}}); }
// The amount is in thousandths of a credit: 2000 stands for 2 credits.
AccountView with_balance(std::int64_t mcredits) {
  AccountView v = with_phase(CreditsLine{CreditsLine::Balance{}});
  v.balance_mcredits = mcredits;
  return v;
}

TEST(AccountPanel, ViewModeFollowsThePhase) {
  EXPECT_EQ(account_view_mode(with_phase(CreditsLine{CreditsLine::DeveloperConnection{}})),
            AccountViewMode::DeveloperKey);
  EXPECT_EQ(account_view_mode(with_phase(CreditsLine{CreditsLine::SignedOut{}})), AccountViewMode::SignIn);
  EXPECT_EQ(account_view_mode(message_phase(std::string(assistant::kCannotKeepText))), AccountViewMode::SignIn);
  // The same text gives two views: a notice while no e-mail is known, the account once there is
  // one.
  AccountView checking = message_phase("Checking your account\xE2\x80\xA6");
  EXPECT_EQ(account_view_mode(checking), AccountViewMode::Notice);
  checking.email = "a@example.com";
  EXPECT_EQ(account_view_mode(checking), AccountViewMode::Account);
  // Running out of credits is still an account to show, not a notice.
  EXPECT_EQ(account_view_mode(with_phase(CreditsLine{CreditsLine::OutOfCredits{}})), AccountViewMode::Account);
  EXPECT_EQ(account_view_mode(no_service_account_view()), AccountViewMode::Notice);
}

TEST(AccountPanel, DaysAndLedgerAmounts) {
  EXPECT_EQ(day_month_year(0), "01/01/1970");
  // The first number is midnight UTC of day 20519 since 1970; an hour later is still the same day.
  EXPECT_EQ(day_month_year(1772841600000 + 3600000), "07/03/2026");
  EXPECT_EQ(day_month_year(-1), "31/12/1969");  // floor division, not towards zero
  struct Case {
    std::int64_t change;
    std::string_view language, text;
  };
  // Below one credit the text has two decimals, cut and not rounded: 995 gives 0.99. The smallest
  // change still shows as 0.01, so that it doesn't look like none. From one credit on the fraction
  // is dropped: -1500 gives -1. INT64_MIN is here because its magnitude doesn't fit the signed
  // type, so a plain negation would overflow.
  for (const Case& c : {Case{0, "en", "0"}, Case{1, "en", "+0.01"}, Case{995, "en", "+0.99"},
                        Case{-50, "en", "-0.05"}, Case{-1500, "en", "-1"}, Case{1234567000, "en", "+1,234,567"},
                        Case{995, "de", "+0,99"}, Case{INT64_MIN, "en", "-9,223,372,036,854,775"}})
    EXPECT_EQ(ledger_amount_text(c.change, c.language), c.text) << c.change << " " << c.language;
  EXPECT_EQ(ledger_reason_label("purchase"), "Credits bought");
  // A reason without a label of its own is shown as it came.
  EXPECT_EQ(ledger_reason_label("gift"), "gift");
}

TEST(AccountPanel, BalanceLineShowsWholeCreditsAndTheFreePart) {
  EXPECT_TRUE(balance_lines(AccountView{}).empty());
  // Balances round down, so 999 thousandths are no whole credit yet; a debt is shown as 0, not as
  // a negative number.
  EXPECT_EQ(balance_lines(with_balance(999)), std::vector<std::string>{"Balance: 0 credits"});
  EXPECT_EQ(balance_lines(with_balance(-5000)), std::vector<std::string>{"Balance: 0 credits"});
  AccountView v = with_balance(2000);
  // The free part is capped at the whole balance: 3 free credits against a balance of 2 read as 2
  // free. The expiry 0 gives the day in 1970.
  v.free = assistant::FreeGrant{3000, 0, true};  // more free credits than the balance
  EXPECT_EQ(balance_lines(v), (std::vector<std::string>{"Balance: 2 credits \xC2\xB7 2 free until 01/01/1970",
                                                        "Your free credits also pay for Precision."}));
  v.free->mcredits = 999;  // rounds down to nothing: no free part, no Precision line
  EXPECT_EQ(balance_lines(v), std::vector<std::string>{"Balance: 2 credits"});
}

TEST(AccountPanel, PacksComingSoonOnlyForAKnownAccountWithoutPacks) {
  EXPECT_EQ(credit_note(nullptr), "Uses bought credits.");
  AccountView v = with_phase(CreditsLine{CreditsLine::OutOfCredits{}});
  // Zero is a known balance and false a known answer to the application; it is an unset value that
  // holds the sentence back.
  v.balance_mcredits = 0;
  v.applied = false;
  EXPECT_EQ(credit_note(&v), "Uses bought credits. Packs are coming soon.");
  v.packs.push_back({"p1", "USD 5", 500});
  EXPECT_EQ(credit_note(&v), "Uses bought credits.");
  v.packs.clear();
  // The packs are empty again, but now the application answer is unknown, so nothing is promised.
  v.applied.reset();
  EXPECT_FALSE(packs_coming_soon(v));
  // Balance, answer and empty packs would all allow the sentence here, so the message text alone
  // must refuse it.
  for (const char* text :
       {"Checking your account\xE2\x80\xA6", "Can't reach the Scrivel service. Check your connection.", "Other"}) {
    AccountView m = message_phase(text);
    m.balance_mcredits = 0;
    m.applied = true;
    EXPECT_FALSE(packs_coming_soon(m)) << text;
  }
  // Waiting for the application's approval is a message too, but one that belongs to a known
  // account, so the sentence applies.
  AccountView waiting = message_phase(std::string(assistant::kWaitingText));
  waiting.balance_mcredits = 0;
  waiting.applied = true;
  EXPECT_TRUE(packs_coming_soon(waiting));
}

TEST(AccountPanel, ApplicationNeedsCleanAnswersAndAnIdleService) {
  // The empty description is accepted because use 2 doesn't ask for one.
  CreditsApplication form{"Ana Lima", "Studio", 2, ""};
  ASSERT_TRUE(checked_application(form, false));
  EXPECT_FALSE(checked_application(form, true));  // a request is in flight
  form.name = "A";
  EXPECT_FALSE(checked_application(form, false));
  form.name = std::string(81, 'a');
  EXPECT_FALSE(checked_application(form, false));
  // 83 characters as typed, 80 once the blanks around them are gone: the limit is applied to the
  // cleaned name, which is also what gets sent.
  form.name = "  " + std::string(80, 'a') + " ";
  auto eighty = checked_application(form, false);
  ASSERT_TRUE(eighty);
  EXPECT_EQ(eighty->name, std::string(80, 'a'));
  // The name is valid again at this point, so the refusal can only come from the missing
  // description.
  form.use = kOtherUse;
  EXPECT_FALSE(checked_application(form, false));  // the other uses need a description
  form.use_detail = "boats";
  auto other = checked_application(form, false);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->other, "boats");
}

TEST(AccountPanel, RefreshGoesOutWhenTheAccountComesIntoView) {
  AccountPanelState state;
  const AccountView account = with_balance(1000);
  // A new state has no last frame, so the first draw counts as coming into view. The next frame,
  // or the same one again, is a continuous view and asks for nothing.
  EXPECT_TRUE(account_tab_upkeep(state, account, AccountViewMode::Account, 10));
  EXPECT_FALSE(account_tab_upkeep(state, account, AccountViewMode::Account, 11));
  EXPECT_FALSE(account_tab_upkeep(state, account, AccountViewMode::Account, 11));
  EXPECT_TRUE(account_tab_upkeep(state, account, AccountViewMode::Account, 13));  // left for a frame
  // Sign-in asks for no refresh, but its frame is recorded. That is why 15, though it follows 14
  // directly, is due: the draw before it didn't show the account.
  EXPECT_FALSE(account_tab_upkeep(state, account, AccountViewMode::SignIn, 14));
  EXPECT_TRUE(account_tab_upkeep(state, account, AccountViewMode::Account, 15));  // the mode changed
}

TEST(AccountPanel, AnApplicationsAnswerClosesOrLocksTheForm) {
  AccountView v = with_balance(1000);
  v.starter_pending = true;
  v.applied = true;
  AccountPanelState state;
  state.form_open = state.submitted = true;
  state.form.name = "kept while waiting";
  // While the service is busy the application has no answer yet, so upkeep must leave the flag and
  // the typed answers alone, even though applied is already true.
  v.busy = true;
  account_tab_upkeep(state, v, AccountViewMode::Account, 1);
  EXPECT_TRUE(state.submitted && state.form_open);
  EXPECT_EQ(state.form.name, "kept while waiting");
  // The end of busy together with the locked notice is the answer: the form closes, its texts are
  // cleared and later changes are barred.
  v.busy = false;
  v.notice = std::string(kApplicationLockedText);
  account_tab_upkeep(state, v, AccountViewMode::Account, 2);
  EXPECT_FALSE(state.submitted || state.form_open);
  EXPECT_TRUE(state.locked);
  EXPECT_EQ(state.form.name, "");
  // A refusal of another kind keeps the form open with its answers.
  state = AccountPanelState{};
  state.form_open = state.submitted = true;
  state.form.name = "Ana";
  // The offer is still pending from the setup above; otherwise the form would close for that
  // reason and hide what the notice does.
  v.notice = "Enter your name, your company and what you use Quodra for.";
  account_tab_upkeep(state, v, AccountViewMode::Account, 3);
  EXPECT_TRUE(state.form_open && !state.submitted);
  EXPECT_EQ(state.form.name, "Ana");
  // The offer no longer pending closes a form being changed.
  v.starter_pending = false;
  account_tab_upkeep(state, v, AccountViewMode::Account, 4);
  EXPECT_FALSE(state.form_open);
  EXPECT_EQ(state.form.name, "");
}

TEST(AccountPanel, RepaintsWhenSomethingEndsByItself) {
  const std::uint64_t now = 1'000'000'000'000;
  AccountView v = with_balance(5000);
  EXPECT_EQ(account_repaint_after(v, now), std::nullopt);
  // The free credits end 2500 ms from now and the wait is one more, so that the repaint finds them
  // already over.
  v.free = assistant::FreeGrant{3000, static_cast<std::int64_t>(now + 2500), false};
  EXPECT_EQ(account_repaint_after(v, now), 2501u);
  // An hour ahead is cut to ten minutes; that draw then works out the next wait.
  v.free->expires_at = static_cast<std::int64_t>(now + 3600000);
  EXPECT_EQ(account_repaint_after(v, now), 600000u);
  // An end already past needs no repaint, or the page would keep waking itself.
  v.free->expires_at = static_cast<std::int64_t>(now - 1);
  EXPECT_EQ(account_repaint_after(v, now), std::nullopt);
  // The application prompt is drawn again every 5 seconds, while the checking text sets no time of
  // its own.
  EXPECT_EQ(account_repaint_after(message_phase(std::string(assistant::kApplyText)), now), 5000u);
  EXPECT_EQ(account_repaint_after(message_phase("Checking your account\xE2\x80\xA6"), now), std::nullopt);
  AccountView code = with_phase(CreditsLine{CreditsLine::SignedOut{}});
  code.code_sent_to = "a@example.com";
  // The wait runs exactly to the time a code may be sent again, without the extra millisecond; 90
  // seconds ahead comes out as 60.
  code.resend_at = now + 30000;
  EXPECT_EQ(account_repaint_after(code, now), 30000u);
  code.resend_at = now + 90000;
  EXPECT_EQ(account_repaint_after(code, now), 60000u);
}

}  // namespace
}  // namespace quodra::ui
