// What the program knows about the user's account at the assistant service: the device
// token, the balance and its line for the chat panel, the service's error codes and
// their sentences. Shared by the account thread, the step thread and the interface;
// writes made for a token that is no longer current are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assistant/credential_store.h"
#include "assistant/texts.h"

namespace quodra::assistant {

struct FreeGrant {
  std::int64_t mcredits = 0;
  std::int64_t expires_at = 0;  // milliseconds since 1970
  bool precision = false;
  friend bool operator==(const FreeGrant&, const FreeGrant&) = default;
};

struct AccountDevice {
  std::string id;
  std::string name;
  std::int64_t last_seen = 0;
  bool this_device = false;
};
struct CreditChange {
  std::string reason;
  std::int64_t ts = 0;
  std::int64_t change_mcredits = 0;
};
struct CreditPack {
  std::string id;
  std::string price;
  std::uint64_t credits = 0;
};

struct CreditsLine {
  struct Balance {
    std::uint64_t credits = 0;
    std::optional<FreeGrant> free;
    friend bool operator==(const Balance&, const Balance&) = default;
  };
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct DeveloperConnection {
    friend bool operator==(const DeveloperConnection&, const DeveloperConnection&) = default;
  };
  struct SignedOut {
    friend bool operator==(const SignedOut&, const SignedOut&) = default;
  };
  struct OutOfCredits {
    friend bool operator==(const OutOfCredits&, const OutOfCredits&) = default;
  };
  std::variant<SignedOut, Balance, Message, DeveloperConnection, OutOfCredits> value;
  friend bool operator==(const CreditsLine&, const CreditsLine&) = default;
};

struct AccountView {
  std::optional<std::int64_t> balance_mcredits;
  std::vector<AccountDevice> devices;
  std::vector<CreditChange> recent;
  std::vector<CreditPack> packs;
  std::optional<std::string> email;
  std::optional<std::string> code_sent_to;
  std::optional<std::string> notice;
  std::optional<FreeGrant> free;
  CreditsLine credits_line;
  std::uint64_t resend_at = 0;
  bool starter_pending = false;
  bool busy = false;
  std::optional<bool> applied;
};

struct AccountReply {
  std::vector<AccountDevice> devices;
  std::vector<CreditChange> recent;
  std::vector<CreditPack> packs;
  std::optional<std::string> email;
  std::optional<FreeGrant> free;
  std::int64_t balance_mcredits = 0;
  bool starter_pending = false;
  bool suspended = false;
  std::optional<bool> applied;
};

enum class AccountErrorKind : std::uint8_t {
  SigninRequired,
  AccountSuspended,
  StarterPending,
  OutOfCredit,
  NeedsMoreCredit,
  NeedsMoreCreditQuick,
  PrecisionNeedsBoughtCredits,
  DailyLimit,
  Busy,
  ServicePaused,
  FreePaused,
  UpgradeRequired,
  InvalidCode,
  AlreadyDecided,
  ApplicationLocked,
  TooManyAttempts,
  Other,
};
struct AccountError {
  AccountErrorKind kind = AccountErrorKind::SigninRequired;
  std::uint64_t retry_after_s = 0;  // TooManyAttempts
  std::string text;                 // Other
  friend bool operator==(const AccountError&, const AccountError&) = default;
};

inline constexpr std::string_view kSignInText = "Sign in from Options \xE2\x96\xB8 Account to use Scrivel.";
inline constexpr std::string_view kApplyText = "Apply for free credits in Options \xE2\x96\xB8 Account, or buy credits.";
inline constexpr std::string_view kWaitingText = "Your free credits are waiting for approval. You can buy credits now.";
inline constexpr std::string_view kCannotKeepText =
    "Scrivel isn't available on this system yet: it can't keep its sign-in here.";
inline constexpr std::string_view kSuspendedText = "This account is suspended. Please contact support.";
inline constexpr std::string_view kUpgradeText = "Update Quodra to keep using Scrivel.";

std::optional<AccountError> parse_service_error(std::uint16_t status, const Json& body);
std::string account_error_message(const AccountError& error);
std::uint64_t seconds_from_json(const Json* value);

enum class CreditsMessageKind : std::uint8_t { NotAMessage, FreeCreditsPrompt, CannotKeepSignIn, Other };
CreditsMessageKind classify_credits_message(const CreditsLine& line);
void set_balance(AccountView& view, std::int64_t balance_mcredits, bool starter_pending);
CreditsLine credits_line_at(const AccountView& view, std::int64_t now);
void apply_account_reply(AccountView& view, const AccountReply& reply);

/// The account as last known, kept behind the lock of its `SharedAccount`.
struct AccountState {
  AccountView view;                          ///< everything the UI shows
  std::optional<std::string> token;          ///< the current sign-in's device token
  std::optional<std::string> checkout_url;   ///< a checkout link waiting to be opened
  std::uint64_t used_total = 0;              ///< mcredits the steps of this run reported as used
};

/// What the automatic refresh needs to know, read from one state at one moment so that
/// a sign-out in between cannot mix two states.
struct RefreshProbe {
  bool has_token = false;
  bool free_credits_prompt = false;
  bool free_expired = false;
  std::optional<std::int64_t> free_expires_at;
};

class SharedAccount {
 public:
  explicit SharedAccount(std::shared_ptr<CredentialStore> store);

  AccountView clone_account_view() const;
  std::optional<std::string> current_token() const;
  CreditsLine credits_line_now(std::int64_t now) const;
  RefreshProbe refresh_probe(std::int64_t now) const;
  /// The token for a step; without one the credits line says signed out (unless it
  /// tells that the sign-in cannot be kept here).
  std::optional<std::string> token_for_step();
  /// Sum of the mcredits the steps of this run reported as used.
  std::uint64_t used_credits_total() const;

  void set_notice(std::string text);
  void clear_notice();
  void set_credits_line(CreditsLine line);
  void replace_view(AccountView view);
  void set_token(std::optional<std::string> token);
  void set_signed_in(std::string token, AccountView view);
  void code_sent(std::string_view email, std::uint64_t resend_at);

  void set_notice_for(std::string_view token, std::string text);
  void set_credits_message_for(std::string_view token, std::string text);
  bool apply_account_if_current(std::string_view token, const AccountReply& reply);
  void mark_applied(std::string_view token, std::string text);
  void set_checkout_url(std::string_view token, std::string url);
  std::optional<std::string> take_checkout_url();
  void record_step_credits(std::string_view token, std::int64_t used_mcredits, std::int64_t balance_mcredits,
                           std::optional<std::int64_t> free_mcredits);
  /// With a token only for the current one; without one always.
  void apply_account_error(std::optional<std::string_view> token, const AccountError& error);

  std::unique_lock<std::mutex> lock_store() { return std::unique_lock(store_lock_); }
  CredentialStore& store() { return *store_; }
  std::shared_ptr<CredentialStore> store_handle() const { return store_; }

 private:
  bool current(std::string_view token) const { return state_.token && *state_.token == token; }

  mutable std::mutex state_lock_;
  AccountState state_;
  std::shared_ptr<CredentialStore> store_;
  std::mutex store_lock_;
};

/// The run's fresh account record: signed out, nothing shown yet, over the given kept sign-in.
std::shared_ptr<SharedAccount> new_shared_account(std::shared_ptr<CredentialStore> store);

}  // namespace quodra::assistant
