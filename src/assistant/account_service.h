// The user's account at the assistant service: sign-in by an e-mailed code, the kept
// device credential, the account's balance, devices and packs, free-credit applications,
// checkout links and sign-out. All network work runs on one background thread; the
// interface checks input, queues requests and reads copies of the shared record.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "assistant/account.h"
#include "assistant/hosted_backend.h"

namespace quodra::assistant {

enum class ApplicationUse : std::uint8_t { Construction, CivilStructural, Architecture, Mne, Interior, Other };

struct StartSignIn {
  std::string email;
};
struct VerifyCode {
  std::string email, code;
};
struct SignOut {
  std::optional<std::string> device;  // none: this computer
};
struct Refresh {};
struct PurchaseLink {
  std::string pack;
};
struct Apply {
  std::string name, company;
  ApplicationUse use = ApplicationUse::Other;
  std::optional<std::string> other;
};
using AccountRequest = std::variant<StartSignIn, VerifyCode, SignOut, Refresh, PurchaseLink, Apply>;

struct AccountServiceOptions {
  std::string server;
  std::string app_version;
  std::shared_ptr<SharedAccount> account;  // its credential store is the kept sign-in's
  std::function<void()> repaint;
  std::function<std::uint64_t()> clock;     // milliseconds since 1970; the system clock when empty
  std::function<std::optional<std::string>(const char*)> env;  // device name lookup; the process's when empty
};

/// The sign-in a sent code belongs to.
struct PendingSignIn {
  std::string email;      // as check_email_address gives it
  std::string signin_id;  // 32 lower-case hexadecimal digits
};

/// What the account thread and the interface share about the work in hand; changed only
/// under its lock.
struct AccountThreadState {
  std::optional<std::uint64_t> last_refresh;     // the clock at the last completed refresh (or sign-in)
  std::optional<std::int64_t> expiry_refreshed;  // the free-grant expiry a refresh was queued for
  std::optional<std::string> device_id;
  std::optional<PendingSignIn> pending_sign_in;
  std::uint32_t pending = 0;  // counted requests queued or running
  bool force_refresh = false;
  bool refresh_soon = false;
  bool refreshing = false;
  bool last_refresh_failed = false;
  bool gone = false;  // the account thread is not running
};

/// The outcome of one call of the service: the reply's JSON value, the service's
/// explained error, a status it did not explain, or no reply.
struct AccountCallResult;

/// What the interface side and the account thread share: the service's address and
/// client, the kept sign-in, the account record, the repaint hook, the clock, and the
/// work in hand under its own lock.
struct AccountServiceShared {
  std::string server;  // trimmed, without trailing '/'
  std::string app_version;
  HttpClient http;
  std::shared_ptr<CredentialStore> store;
  std::shared_ptr<SharedAccount> account;
  std::function<void()> repaint;
  std::function<std::uint64_t()> clock;                        // the system clock when empty
  std::function<std::optional<std::string>(const char*)> env;  // the process's environment when empty
  std::mutex thread_state_lock;  // guards thread_state and the request queue
  AccountThreadState thread_state;
};

class AccountService {
 public:
  explicit AccountService(AccountServiceOptions options);
  ~AccountService();
  AccountService(const AccountService&) = delete;
  AccountService& operator=(const AccountService&) = delete;

  /// Checks the input here; bad input sets the notice, good input is queued.
  void submit_account_action(AccountRequest request);
  /// A copy for the interface at the current time, after queueing a refresh when due.
  AccountView account_snapshot();
  void refresh_if_due();
  /// The service's clock: milliseconds since 1970, 0 for a time before it.
  std::uint64_t now_millis() const;
  /// Waits until every queued request has run (for tests and orderly shutdown).
  void wait_idle();

 private:
  struct Queued {
    AccountRequest request;
    bool counted = false;
  };
  void queue_account_request(AccountRequest request, bool counted);
  void account_thread_main();
  void run_account_request(const AccountRequest& request);
  AccountCallResult call_account_service(std::string_view path, const std::optional<std::string>& token, const Json* body);
  void start_sign_in(const StartSignIn& r);
  void verify_code(const VerifyCode& r);
  void sign_out(const SignOut& r);
  void refresh_account();
  void purchase_link(const PurchaseLink& r);
  void apply(const Apply& r);
  void report_signin_failure(const AccountCallResult& c);
  void report_account_failure(const std::string& token, const AccountCallResult& c);
  void sign_out_locally(const std::string& token);

  std::shared_ptr<AccountServiceShared> shared_;
  bool running_ = false;
  std::deque<Queued> queue_;
  std::condition_variable wake_, idle_;
  std::thread thread_;
};

/// The run's account service over the given shared account (whose credential store holds
/// the kept sign-in): reads the kept sign-in now and starts the account thread. It does not
/// fail; a thread that cannot start is told in the credits line.
std::unique_ptr<AccountService> start_account_service(std::string server, std::string app_version,
                                                      std::shared_ptr<SharedAccount> account, std::function<void()> repaint);

/// 32 lower-case hexadecimal digits.
bool is_device_id(std::string_view id);

}  // namespace quodra::assistant
