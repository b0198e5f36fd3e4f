/*
 * Holds the account record that the threads share, and turns service replies, step results and
 * error codes into the credits line. The free functions work on a plain view or JSON value and
 * take no lock; the SharedAccount methods take state_lock_ and call them on the shared state. A
 * balance becomes a line in set_balance, and credits_line_at works that line out again at read
 * time once a free grant has expired, leaving the view unchanged. Methods given a token compare it
 * with the current one under the same lock as the write, so a late reply for an earlier sign-in
 * changes nothing. When both locks are needed, the store lock comes before the state lock.
 */
#include "assistant/account.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/engine_log.h"

namespace quodra::assistant {

namespace {

// One row links a kind, its code in service replies and its sentence. parse_service_error searches
// by code and account_error_message by kind, so both need to be unique among the rows.
struct CodeRow {
  AccountErrorKind kind;
  std::string_view code;  // empty: no code on the wire
  std::string_view text;
};

// AccountErrorKind::Other has no row because its sentence travels inside the error itself. The
// empty text for TooManyAttempts is not shown either: account_error_message builds that sentence
// from the waiting time.
constexpr CodeRow kCodes[] = {
    {AccountErrorKind::SigninRequired, "signin_required", kSignInText},
    {AccountErrorKind::AccountSuspended, "account_suspended", kSuspendedText},
    {AccountErrorKind::StarterPending, "starter_pending", kWaitingText},
    {AccountErrorKind::OutOfCredit, "out_of_credit", "You're out of credits. Buy credits to keep using Scrivel."},
    {AccountErrorKind::NeedsMoreCredit, "needs_more_credit",
     "This step needs more credits than you have. Choose Standard, start a new conversation, or buy credits."},
    {AccountErrorKind::NeedsMoreCreditQuick, "",
     "This step needs more credits than you have. Start a new conversation or buy credits."},
    {AccountErrorKind::PrecisionNeedsBoughtCredits, "precision_needs_bought_credits",
     "Precision uses bought credits. Choose Standard, or buy credits."},
    {AccountErrorKind::DailyLimit, "daily_limit",
     "You've reached today's limit for Scrivel. It starts again at midnight UTC."},
    {AccountErrorKind::Busy, "busy",
     "This account is already running as many instructions as it can at once. Try again when one finishes."},
    {AccountErrorKind::ServicePaused, "service_paused", "Scrivel is paused for maintenance. Try again later."},
    {AccountErrorKind::FreePaused, "free_paused",
     "Free Scrivel credits are paused for now. Buy credits to keep using Scrivel without interruption."},
    {AccountErrorKind::UpgradeRequired, "upgrade_required", kUpgradeText},
    {AccountErrorKind::InvalidCode, "invalid_code", "That code is wrong or has expired. Check it, or send a new one."},
    {AccountErrorKind::AlreadyDecided, "already_decided", "Your free credits were already decided."},
    {AccountErrorKind::ApplicationLocked, "application_locked",
     "Your application can't be changed any more. We decide with the answers that we have."},
    {AccountErrorKind::TooManyAttempts, "too_many_attempts", ""},
};

CreditsLine message_line(std::string_view text) { return CreditsLine{CreditsLine::Message{std::string(text)}}; }

// The line without credits: the free-credits prompt while the starter grant is pending,
// otherwise out of credits.
CreditsLine empty_balance_line(const AccountView& v) {
  // The apply prompt needs an explicit false. When the service hasn't said whether an application
  // exists, the optional is empty, the comparison fails and the waiting text is used.
  if (v.starter_pending) return message_line(v.applied == false ? kApplyText : kWaitingText);
  return CreditsLine{CreditsLine::OutOfCredits{}};
}

// The part of a balance that vanishes with an expired grant, never more than the balance itself.
// With a balance of 5000 and a grant of 2000 it is 2000; with a balance of 1500 and the same grant
// it is 1500; a negative balance or grant gives 0.
std::int64_t expired_part(std::int64_t balance, const FreeGrant& g) {
  return std::min(std::max<std::int64_t>(balance, 0), std::max<std::int64_t>(g.mcredits, 0));
}

}  // namespace

// A recognised code decides the kind whatever the status is. Without one, 401 still means that a
// sign-in is needed, and other statuses give nothing, which leaves the caller to treat the reply
// as a bare status.
std::optional<AccountError> parse_service_error(std::uint16_t status, const Json& body) {
  if (body.is_object())
    if (auto err = body.find("error"); err != body.end() && err->is_object())
      if (auto code = err->find("code"); code != err->end() && code->is_string()) {
        const std::string& c = code->get_ref<const std::string&>();
        // These bounds are the lengths of the shortest and longest codes in the table, "busy" with
        // 4 and "precision_needs_bought_credits" with 30. A longer code added to the table would
        // not be recognised until the upper bound is raised.
        if (c.size() >= 4 && c.size() <= 30)
          for (const CodeRow& row : kCodes)
            if (!row.code.empty() && row.code == c) {
              AccountError e{row.kind, 0, {}};
              if (row.kind == AccountErrorKind::TooManyAttempts) {
                auto inner = err->find("retry_after_s");
                auto outer = body.find("retry_after_s");
                // The waiting time inside the error object wins over one at the top level of the
                // body. With neither, the null pointer becomes 0 seconds.
                e.retry_after_s = seconds_from_json(inner != err->end() ? &*inner
                                                    : outer != body.end() ? &*outer
                                                                          : nullptr);
              }
              return e;
            }
      }
  if (status == 401) return AccountError{AccountErrorKind::SigninRequired, 0, {}};
  return std::nullopt;
}

std::string account_error_message(const AccountError& e) {
  if (e.kind == AccountErrorKind::Other) return e.text;
  if (e.kind == AccountErrorKind::TooManyAttempts) {
    // Rounds up to whole minutes without adding first, so a huge value cannot overflow: 61 seconds
    // give 1 + 1 = 2 minutes, and 120 give exactly 2. Zero to 60 seconds share the singular
    // sentence below.
    std::uint64_t minutes = e.retry_after_s / 60 + (e.retry_after_s % 60 != 0);
    if (minutes < 2) return "Too many tries. Wait 1 minute and try again.";
    return fmt::format("Too many tries. Wait {} minutes and try again.", minutes);
  }
  for (const CodeRow& row : kCodes)
    if (row.kind == e.kind) return std::string(row.text);
  return {};
}

// Reads a number of seconds and holds it between 0 and 86400. A null pointer or a value that isn't
// a number gives 0, and a fraction is rounded up, so 1.2 becomes 2.
std::uint64_t seconds_from_json(const Json* v) {
  if (!v || !v->is_number()) return 0;
  // The JSON library also reports unsigned values as integers, so this test has to come first;
  // otherwise a value above the signed range would be read as a signed one.
  if (v->is_number_unsigned()) return std::min<std::uint64_t>(v->get<std::uint64_t>(), 86400);
  // The sign is tested before the conversion to unsigned, where -1 would turn into a huge number
  // and come out as 86400 instead of 0.
  if (v->is_number_integer()) return v->get<std::int64_t>() < 0 ? 0 : std::min<std::uint64_t>(v->get<std::int64_t>(), 86400);
  double d = v->get<double>();
  // Both range tests come before the cast, because converting a double that doesn't fit the
  // integer type is undefined. Writing the second as a negated comparison also sends a NaN to 0.
  if (d >= 86400) return 86400;
  if (!(d > 0)) return 0;
  return static_cast<std::uint64_t>(std::ceil(d));
}

// Messages are told apart by their exact text. A line built from one of the constants with
// anything added counts as Other, and then the timed refresh for the free-credits prompt and the
// protection in token_for_step no longer apply.
CreditsMessageKind classify_credits_message(const CreditsLine& line) {
  const auto* m = std::get_if<CreditsLine::Message>(&line.value);
  if (!m) return CreditsMessageKind::NotAMessage;
  if (m->text == kApplyText || m->text == kWaitingText) return CreditsMessageKind::FreeCreditsPrompt;
  if (m->text == kCannotKeepText) return CreditsMessageKind::CannotKeepSignIn;
  return CreditsMessageKind::Other;
}

// The balance line copies v.free, and the empty line reads starter_pending and v.applied, so
// callers set free and applied before calling this.
void set_balance(AccountView& v, std::int64_t balance, bool starter_pending) {
  v.balance_mcredits = balance;
  v.starter_pending = starter_pending;
  // The line shows whole credits, rounded down: 2999 becomes 2 credits. A balance from 1 to 999
  // still gives a balance line, with 0 credits, and not the out-of-credits line.
  if (balance > 0) v.credits_line = CreditsLine{CreditsLine::Balance{static_cast<std::uint64_t>(balance / 1000), v.free}};
  else v.credits_line = empty_balance_line(v);
}

// The credits line as it stands at the given moment. Lines other than a balance pass through
// unchanged, and so does a grant whose expiry equals now, since it ends only after that
// millisecond.
CreditsLine credits_line_at(const AccountView& v, std::int64_t now) {
  const auto* b = std::get_if<CreditsLine::Balance>(&v.credits_line.value);
  if (!b || !v.free || v.free->expires_at >= now) return v.credits_line;
  // Without an exact balance there is nothing to subtract from, so the shown credits stay and just
  // the grant is dropped.
  if (!v.balance_mcredits) return CreditsLine{CreditsLine::Balance{b->credits, std::nullopt}};
  // A balance of 5000 with an expired grant of 2000 leaves 3000, shown as 3 credits. If the grant
  // covered the whole balance, the line falls back to the one for an empty balance.
  std::int64_t remaining = *v.balance_mcredits - expired_part(*v.balance_mcredits, *v.free);
  if (remaining > 0) return CreditsLine{CreditsLine::Balance{static_cast<std::uint64_t>(remaining / 1000), std::nullopt}};
  return empty_balance_line(v);
}

// Copies a full account reply into the view. A reply without an email keeps the known one, while a
// missing grant or application state clears the old value.
void apply_account_reply(AccountView& v, const AccountReply& r) {
  if (r.email) v.email = r.email;
  // The grant and the application state go in before set_balance, which builds the line from them.
  // In the other order the line would show the previous grant.
  v.free = r.free;
  v.applied = r.applied;
  set_balance(v, r.balance_mcredits, r.starter_pending);
  // Written after set_balance, which would otherwise replace the suspension with a balance.
  if (r.suspended) v.credits_line = message_line(kSuspendedText);
  v.devices = r.devices;
  v.recent = r.recent;
  v.packs = r.packs;
}

SharedAccount::SharedAccount(std::shared_ptr<CredentialStore> store) : store_(std::move(store)) {}

std::shared_ptr<SharedAccount> new_shared_account(std::shared_ptr<CredentialStore> store) {
  return std::make_shared<SharedAccount>(std::move(store));
}

AccountView SharedAccount::clone_account_view() const {
  std::lock_guard lock(state_lock_);
  return state_.view;
}

std::optional<std::string> SharedAccount::current_token() const {
  std::lock_guard lock(state_lock_);
  return state_.token;
}

CreditsLine SharedAccount::credits_line_now(std::int64_t now) const {
  std::lock_guard lock(state_lock_);
  return credits_line_at(state_.view, now);
}

RefreshProbe SharedAccount::refresh_probe(std::int64_t now) const {
  std::lock_guard lock(state_lock_);
  RefreshProbe p;
  p.has_token = state_.token.has_value();
  p.free_credits_prompt = classify_credits_message(state_.view.credits_line) == CreditsMessageKind::FreeCreditsPrompt;
  if (state_.view.free) {
    p.free_expires_at = state_.view.free->expires_at;
    p.free_expired = state_.view.free->expires_at < now;
  }
  return p;
}

// Looks like a read but may write: a step started without a token changes the credits line to
// signed out. The message that the sign-in can't be kept stays, because it tells the user why
// there is no token.
std::optional<std::string> SharedAccount::token_for_step() {
  std::lock_guard lock(state_lock_);
  if (state_.token) return state_.token;
  if (classify_credits_message(state_.view.credits_line) != CreditsMessageKind::CannotKeepSignIn)
    state_.view.credits_line = CreditsLine{CreditsLine::SignedOut{}};
  return std::nullopt;
}

std::uint64_t SharedAccount::used_credits_total() const {
  std::lock_guard lock(state_lock_);
  return state_.used_total;
}

void SharedAccount::set_notice(std::string text) {
  std::lock_guard lock(state_lock_);
  state_.view.notice = std::move(text);
}

void SharedAccount::clear_notice() {
  std::lock_guard lock(state_lock_);
  state_.view.notice.reset();
}

void SharedAccount::set_credits_line(CreditsLine line) {
  std::lock_guard lock(state_lock_);
  state_.view.credits_line = std::move(line);
}

void SharedAccount::replace_view(AccountView view) {
  std::lock_guard lock(state_lock_);
  state_.view = std::move(view);
}

// Clearing the token changes the credits line and leaves the rest of the view as it was. A caller
// that wants another line sets it afterwards.
void SharedAccount::set_token(std::optional<std::string> token) {
  std::lock_guard lock(state_lock_);
  state_.token = std::move(token);
  if (!state_.token) state_.view.credits_line = CreditsLine{CreditsLine::SignedOut{}};
}

// Token and view change under one lock, so no reader can pair the new token with the previous
// account's data.
void SharedAccount::set_signed_in(std::string token, AccountView view) {
  std::lock_guard lock(state_lock_);
  state_.token = std::move(token);
  state_.view = std::move(view);
}

void SharedAccount::code_sent(std::string_view email, std::uint64_t resend_at) {
  std::lock_guard lock(state_lock_);
  state_.view.notice = fmt::format("We sent a code to {}.", email);
  state_.view.code_sent_to = std::string(email);
  state_.view.resend_at = resend_at;
}

void SharedAccount::set_notice_for(std::string_view token, std::string text) {
  std::lock_guard lock(state_lock_);
  if (current(token)) state_.view.notice = std::move(text);
}

void SharedAccount::set_credits_message_for(std::string_view token, std::string text) {
  std::lock_guard lock(state_lock_);
  if (current(token)) state_.view.credits_line = message_line(text);
}

bool SharedAccount::apply_account_if_current(std::string_view token, const AccountReply& reply) {
  std::lock_guard lock(state_lock_);
  if (!current(token)) return false;
  apply_account_reply(state_.view, reply);
  return true;
}

// Records that an application exists. The line changes only if it was a free-credits prompt, so a
// balance or a suspension message stays visible.
void SharedAccount::mark_applied(std::string_view token, std::string text) {
  std::lock_guard lock(state_lock_);
  if (!current(token)) return;
  state_.view.applied = true;
  if (classify_credits_message(state_.view.credits_line) == CreditsMessageKind::FreeCreditsPrompt)
    state_.view.credits_line = message_line(kWaitingText);
  state_.view.notice = std::move(text);
}

void SharedAccount::set_checkout_url(std::string_view token, std::string url) {
  std::lock_guard lock(state_lock_);
  if (current(token)) state_.checkout_url = std::move(url);
}

// Taking the link also empties the slot, so a second call returns nothing until another link has
// been set.
std::optional<std::string> SharedAccount::take_checkout_url() {
  std::lock_guard lock(state_lock_);
  return std::exchange(state_.checkout_url, std::nullopt);
}

// Books the result of a step: adds its use to the running total, updates the grant and then
// rebuilds the line from the new balance. The pending state of the starter grant is carried over
// unchanged.
void SharedAccount::record_step_credits(std::string_view token, std::int64_t used, std::int64_t balance,
                                        std::optional<std::int64_t> free) {
  std::lock_guard lock(state_lock_);
  if (!current(token)) return;
  if (used > 0) {
    auto u = static_cast<std::uint64_t>(used);
    // The total stops at the largest value instead of wrapping. The test subtracts from the
    // maximum, since the sum itself could already have wrapped.
    state_.used_total = state_.used_total > std::numeric_limits<std::uint64_t>::max() - u ? std::numeric_limits<std::uint64_t>::max()
                                                                              : state_.used_total + u;
  }
  // No value means that the step said nothing about the grant, so it stays. Zero or less removes
  // it, and a positive amount updates a known grant but can't create one, because the expiry time
  // would be missing. This precedes set_balance, which copies the grant into the line.
  if (free) {
    if (*free > 0) {
      if (state_.view.free) state_.view.free->mcredits = *free;
    } else {
      state_.view.free.reset();
    }
  }
  set_balance(state_.view, balance, state_.view.starter_pending);
}

void SharedAccount::apply_account_error(std::optional<std::string_view> token, const AccountError& error) {
  std::optional<std::string> taken;
  {
    std::lock_guard lock(state_lock_);
    if (token && !current(*token)) return;
    switch (error.kind) {
      case AccountErrorKind::SigninRequired:
        // A fresh view also resets the credits line, whose first variant alternative is the
        // signed-out one. The removed token is kept in a local for the comparison with the stored
        // sign-in below.
        state_.view = AccountView{};
        taken = std::exchange(state_.token, std::nullopt);
        break;
      case AccountErrorKind::AccountSuspended: state_.view.credits_line = message_line(kSuspendedText); return;
      case AccountErrorKind::StarterPending:
        state_.view.starter_pending = true;
        state_.view.credits_line = message_line(state_.view.applied == false ? kApplyText : kWaitingText);
        return;
      case AccountErrorKind::OutOfCredit: state_.view.credits_line = CreditsLine{CreditsLine::OutOfCredits{}}; return;
      case AccountErrorKind::UpgradeRequired: state_.view.credits_line = message_line(kUpgradeText); return;
      default: return;
    }
  }
  // Forget the kept sign-in unless it belongs to a newer sign-in; the state lock is
  // released first, since the store lock always comes before it.
  auto store_guard = lock_store();
  auto stored = store_->load();
  // Between the two locks another thread may have finished a new sign-in and saved it. Its token
  // then differs from the one removed here, and forgetting the stored record would lose that newer
  // sign-in.
  if (stored && *stored && taken && (*stored)->token != *taken) return;
  if (auto forgotten = store_->forget(); !forgotten)
    engine::log_record(engine::LogLevel::Warning, "vantel_assistant::account",
                       "couldn't remove the stored sign-in: " + forgotten.error());
}

}  // namespace quodra::assistant
