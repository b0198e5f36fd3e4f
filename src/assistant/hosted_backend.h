// The connection to the assistant service: one POST per step with the conversation, the
// tools and the turn's identification; the streamed reply handed on line by line; the
// credits it reports; the service's refusals as account errors; one retry when the
// service is overloaded. Also the HTTP client shared with the account requests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/account.h"
#include "assistant/texts.h"

namespace quodra::assistant {

enum class Tier : std::uint8_t { Quick, Standard };
std::string_view tier_name(Tier tier);

struct StepRequest {
  const std::vector<Json>& messages;
  const Json& tools;  // the tool definitions, a JSON array
  std::string conversation_id;
  std::uint32_t turn = 0;
  std::uint32_t step = 0;
  Tier tier = Tier::Standard;
};

struct StepOutcome {
  enum class Kind : std::uint8_t { Completed, Stopped, ServerError, Failed, Message, Account };
  Kind kind = Kind::Completed;
  std::uint16_t status = 0;  // ServerError
  std::string message;       // ServerError, Failed, Message
  AccountError account;      // Account
};

using LineHandler = std::function<void(std::string_view line)>;

/// What an agent turn posts its steps to: the hosted service, or recorded replies.
class StepBackend {
 public:
  virtual ~StepBackend() = default;
  virtual StepOutcome step(const StepRequest& request, const std::atomic<bool>& stop, const LineHandler& line_handler) = 0;
};

struct HttpClient {
  bool remote_server = true;  // HTTPS only, proxies from the environment
  std::chrono::milliseconds connect_limit{30000};
  std::chrono::milliseconds header_limit{120000};
  std::chrono::milliseconds body_limit{900000};
};
HttpClient new_http_client(bool remote_server);
/// http:// to localhost, 127.0.0.1 or [::1], with an optional port.
bool is_loopback_http(std::string_view address);

struct HttpReply {
  std::uint16_t status = 0;
  std::unique_ptr<Json> body;  // JSON null when empty, not JSON, or over 256 KB
  HttpReply();
  ~HttpReply();
  HttpReply(HttpReply&&) noexcept;
  HttpReply& operator=(HttpReply&&) noexcept;
};
/// POST with a JSON body, or GET without one; the whole call within `time_limit`.
std::expected<HttpReply, std::string> post_json(const HttpClient& client, const std::string& url,
                                                const std::optional<std::string>& token, const Json* body,
                                                std::chrono::milliseconds time_limit);

std::string server_error_message(const Json& reply, std::string_view token);
/// Every occurrence of the secret replaced by "[redacted]".
std::string redact(std::string_view text, std::string_view secret);

class HostedBackend final : public StepBackend {
 public:
  HostedBackend(std::string_view server_address, std::string app_version, std::shared_ptr<SharedAccount> account);
  StepOutcome step(const StepRequest& request, const std::atomic<bool>& stop, const LineHandler& line_handler) override;

  const std::string& step_url() const { return step_url_; }
  SharedAccount& account() { return *account_; }

  // Limits; tests shorten them.
  std::chrono::milliseconds retry_wait_cap{5000};
  std::chrono::milliseconds idle_limit{120000};
  HttpClient client;

 private:
  std::string step_url_;
  std::string app_version_;
  std::shared_ptr<SharedAccount> account_;
};

/// The backend of the assistant service at the address (trimmed, trailing slashes
/// removed), sending the program's version and the account's credential with each step.
std::unique_ptr<HostedBackend> new_hosted_backend(std::string_view server_address, std::string app_version,
                                                  std::shared_ptr<SharedAccount> account);

}  // namespace quodra::assistant
