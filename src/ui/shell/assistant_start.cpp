/*
 * Chooses the assistant back end from the environment and carries the assistant's tool calls to
 * the UI thread. A start yields either the switched-off back end or a deferred one, which builds
 * the hosted assistant under a lock at the first call that needs it. The hosted assistant gets its
 * tool targets from a source that wraps a queue-posting target in a guard. A tool call posts a
 * request, asks for a repaint, blocks for the reply and turns that reply into a result or an error
 * text.
 */
#include "ui/shell/assistant_start.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <mutex>

#include "assistant/tool_guard.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/log/engine_log.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr const char* kLogTarget = "quodra::assistant_host";

class BridgeTargets final : public assistant::ToolTargetSource {
 public:
  BridgeTargets(std::shared_ptr<UiRequestQueue> queue, std::function<void()> repaint)
      : queue_(std::move(queue)), repaint_(std::move(repaint)) {}
  std::unique_ptr<mcp::ToolTarget> make_tool_target() override {
    // Owns the posting target together with the guard in front of it, so the pair lives and dies
    // as one object. Calls go through `guard`, not straight to `handle`. Members are built in
    // declaration order, so `handle` must stay above `guard`, which is built from it.
    struct Guarded final : mcp::ToolTarget {
      DesktopToolTarget handle;
      assistant::AssistantTarget guard{handle};
      explicit Guarded(DesktopToolTarget h) : handle(std::move(h)) {}
      mcp::CallResult call(std::string_view m, const mcp::Json& p) override { return guard.call(m, p); }
      bool has_interface() const override { return true; }
      std::string description() const override { return handle.description(); }
    };
    return std::make_unique<Guarded>(DesktopToolTarget(queue_, repaint_));
  }

 private:
  std::shared_ptr<UiRequestQueue> queue_;
  std::function<void()> repaint_;
};

// Declared early because start_assistant_host calls it; the definition is in the second unnamed
// namespace below, which is the same namespace within this source file.
std::unique_ptr<assistant::AssistantBackend> open_hosted_assistant(const std::string& server, std::string app_version,
                                                                  std::shared_ptr<UiRequestQueue> queue,
                                                                  std::function<void()> repaint);

// The hosted assistant as the interface keeps it from start-up: the secret service, the
// account thread and the worker are opened by the first call that needs them (the chat
// or account panel), so a run that never uses the assistant starts none of them.
class DeferredBackend final : public assistant::AssistantBackend {
 public:
  using Build = std::function<std::unique_ptr<assistant::AssistantBackend>()>;
  explicit DeferredBackend(Build build) : build_(std::move(build)) {}

  void send_instruction(assistant::Instruction instruction) override { opened().send_instruction(std::move(instruction)); }
  // Stopping before first use does nothing. Methods that have an empty answer or nothing to do
  // while no assistant exists go through if_open(); those that need a real answer or start work go
  // through opened().
  void stop() override {
    if (auto* b = if_open()) b->stop();
  }
  std::vector<assistant::AssistantEvent> take_events() override {
    if (auto* b = if_open()) return b->take_events();
    return {};
  }
  assistant::CreditsLine credits_line_now() override { return opened().credits_line_now(); }
  void forget_drawing(std::uint64_t drawing) override {
    if (auto* b = if_open()) b->forget_drawing(drawing);
  }
  void note_user_undo(std::uint64_t drawing) override {
    if (auto* b = if_open()) b->note_user_undo(drawing);
  }
  std::optional<std::uint64_t> estimate_cost(bool standard, std::uint64_t tokens) override {
    return opened().estimate_cost(standard, tokens);
  }
  assistant::AccountView account_snapshot() override { return opened().account_snapshot(); }
  void submit_account_action(assistant::AccountRequest request) override {
    opened().submit_account_action(std::move(request));
  }
  std::optional<std::string> take_checkout_url() override {
    if (auto* b = if_open()) return b->take_checkout_url();
    return std::nullopt;
  }

 private:
  // Building happens with the lock held, so two threads making the first call together still get
  // one back end. If `build_` throws, `real_` stays null and the next call tries again. The
  // reference remains valid after the lock is released because `real_` is never reset or replaced
  // once set.
  assistant::AssistantBackend& opened() {
    std::lock_guard lock(mutex_);
    if (!real_) real_ = build_();
    return *real_;
  }
  // Null until opened() has built the back end. It takes the same lock, so a call that arrives
  // during the build waits for it to end.
  assistant::AssistantBackend* if_open() {
    std::lock_guard lock(mutex_);
    return real_.get();
  }

  // Guards the creation and lookup of `real_`, not the calls made on it: those run after the lock
  // is released, so a slow call doesn't hold up other threads here.
  std::mutex mutex_;
  Build build_;
  std::unique_ptr<assistant::AssistantBackend> real_;
};

// An empty `env` function and a value that is not valid UTF-8 both count as an unset variable.
std::optional<std::string> unicode_env(const AssistantEnv& env, const char* name) {
  auto v = env ? env(name) : std::nullopt;
  if (v && !base::is_valid_utf8(*v)) return std::nullopt;
  return v;
}

}  // namespace

mcp::CallResult DesktopToolTarget::call(std::string_view method, const mcp::Json& params) {
  // The last argument marks the request as coming from the assistant. The method name is copied
  // because the request goes to another thread, while `method` is only a view.
  auto [request, waiter] = new_ui_request(std::string(method), params, true);
  if (!queue_ || queue_->post_blocking(std::move(request)) == PostResult::Closed)
    return std::unexpected(fmt::format("Quodra didn't answer: it is closing. `{}` was not run", method));
  // Asked for after the post, so that the frame it brings about can find the request in the queue.
  if (repaint_) repaint_();
  base::JsonValue answer = wait_for_ui_reply(std::move(waiter), limit_);
  const mcp::Json& a = answer.get();
  // The object check comes first because value() throws on other JSON types. Success needs the
  // boolean true, so a missing `ok` or the text "true" counts as failure. Success without a
  // `result` returns JSON null.
  if (a.is_object() && a.value("ok", mcp::Json()) == true) return a.contains("result") ? a["result"] : mcp::Json();
  std::string message = "error";
  if (a.is_object())
    if (auto e = a.find("error"); e != a.end() && e->is_string())
      message = *e == "timeout" ? "Quodra didn't answer in time" : e->get<std::string>();
  mcp::Json state = a.is_object() ? a.value("state", mcp::Json()) : mcp::Json();
  // The two states tell the caller whether repeating the call could apply a change twice. A reply
  // with neither state returns the bare message.
  if (state == "may-have-run")
    return std::unexpected(fmt::format("{}: `{}` may or may not have been applied. Inspect the drawing first", message, method));
  if (state == "not-run")
    return std::unexpected(fmt::format("{}: Quodra did not start `{}` and won't; it is safe to send again", message, method));
  return std::unexpected(message);
}

std::unique_ptr<assistant::AssistantBackend> start_assistant_host(std::shared_ptr<UiRequestQueue> queue,
                                                                  std::function<void()> repaint,
                                                                  std::string app_version, const AssistantEnv& env) {
  if (auto off = unicode_env(env, "VANTEL_ASSISTANT")) {
    // Trimming and lower-casing make " OFF " match "off"; other values, such as "no", leave the
    // assistant on.
    std::string v = base::ascii_to_lower(base::trim_unicode(*off));
    if (v == "off" || v == "0" || v == "false") {
      engine::log_record(engine::LogLevel::Info, kLogTarget, "VANTEL_ASSISTANT switches the assistant off");
      return assistant::new_assistant_off(std::move(repaint));
    }
  }
  std::string server;
  if (auto s = unicode_env(env, "VANTEL_SERVER")) server = std::string(base::trim_unicode(*s));
  if (server.empty()) server = std::string(kHostedServiceAddress);
  if (server.rfind("https://", 0) != 0)
    engine::log_record(engine::LogLevel::Warning, kLogTarget,
                       fmt::format("VANTEL_SERVER isn't an https:// address ({}); only a server on this computer is "
                                   "reached over plain http",
                                   server));
  engine::log_record(engine::LogLevel::Info, kLogTarget, fmt::format("the assistant uses the server at {}", server));
  // The closure owns its copies since it runs long after this function returns. `env` is not
  // captured, so later changes to the environment have no effect on the address.
  return std::make_unique<DeferredBackend>([server, app_version = std::move(app_version), queue = std::move(queue),
                                            repaint = std::move(repaint)]() mutable {
    return open_hosted_assistant(server, app_version, queue, repaint);
  });
}

void forward_account_request(AppState& app, assistant::AccountRequest request) {
  if (app.assistant) app.assistant->submit_account_action(std::move(request));
}

namespace {

std::unique_ptr<assistant::AssistantBackend> open_hosted_assistant(const std::string& server, std::string app_version,
                                                                  std::shared_ptr<UiRequestQueue> queue,
                                                                  std::function<void()> repaint) {
  // One shared account object goes to the account service, the back end and the assistant, so all
  // three work on the same sign-in. `app_version` is copied into the account service before it is
  // moved into the back end; swapping those two statements would hand on a moved-from string.
  auto shared = assistant::new_shared_account(assistant::open_credential_store());
  auto account = assistant::start_account_service(server, app_version, shared, repaint);
  std::shared_ptr<assistant::HostedBackend> backend =
      assistant::new_hosted_backend(server, std::move(app_version), shared);
  return assistant::new_hosted_assistant(std::move(backend), std::move(account), shared,
                                         std::make_shared<BridgeTargets>(queue, repaint), std::move(repaint));
}

}  // namespace

}  // namespace quodra::ui
