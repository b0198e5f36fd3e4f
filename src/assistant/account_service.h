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
  /// The service's clock: milliseconds since 1970.
  std::uint64_t now() const;
  /// Waits until every queued request has run (for tests and orderly shutdown).
  void wait_idle();

  HttpClient http;

 private:
  struct Queued {
    AccountRequest request;
    bool counted = false;
  };
  void queue(AccountRequest request, bool counted);
  void thread_main();
  void run(const AccountRequest& request);

  struct Call;
  Call call(std::string_view path, const std::optional<std::string>& token, const Json* body);
  void start_sign_in(const StartSignIn& r);
  void verify_code(const VerifyCode& r);
  void sign_out(const SignOut& r);
  void refresh_account();
  void purchase_link(const PurchaseLink& r);
  void apply(const Apply& r);
  void report_signin_failure(const Call& c);
  void report_account_failure(const std::string& token, const Call& c);
  void sign_out_locally(const std::string& token);

  AccountServiceOptions options_;
  std::shared_ptr<SharedAccount> account_;

  std::mutex state_mutex_;
  std::optional<std::uint64_t> last_refresh_;
  std::optional<std::int64_t> expiry_refreshed_;
  std::optional<std::string> device_id_;
  std::optional<std::pair<std::string, std::string>> pending_sign_in_;  // email, sign-in id
  std::uint32_t pending_ = 0;
  bool force_refresh_ = false, refresh_soon_ = false, refreshing_ = false, last_refresh_failed_ = false;
  bool stopping_ = false, running_ = false;
  std::deque<Queued> queue_;
  std::condition_variable wake_, idle_;
  std::thread thread_;
};

/// 32 lower-case hexadecimal digits.
bool is_device_id(std::string_view id);

}  // namespace quodra::assistant
