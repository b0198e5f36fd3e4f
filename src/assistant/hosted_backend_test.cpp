/*
 * Runs a HostedBackend against a local fake service that is given its replies in advance, and
 * checks what comes out. Each test queues JSON replies, points the backend at service.url() and
 * sends a step, mostly through run_step, which gathers the outcome and the streamed lines. The
 * tests then look at those, at the requests the service recorded and at the account. Test and
 * backend share that account through one shared_ptr, so credits and a dropped token show on the
 * test's side. Time limits are public fields of the backend and have to be shortened before the
 * step starts.
 */
#include "assistant/hosted_backend.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/testing/fake_service.h"

namespace quodra::assistant {
namespace {

using testing::FakeService;
using testing::reply_lines;
using testing::streamed;

// Easy to recognise, so a test can search a message for it and prove that the credential did not
// leak.
constexpr const char* kToken = "tok-SECRET-1234";

// Each call makes a new account over a new store, so no sign-in state passes between tests.
// Passing nullopt gives an account without a token.
std::shared_ptr<SharedAccount> signed_in_account(std::optional<std::string> token = std::string(kToken)) {
  auto account = std::make_shared<SharedAccount>(new_memory_credential_store());
  account->set_token(std::move(token));
  return account;
}

struct StepRun {
  StepOutcome outcome;
  std::vector<std::string> lines;
};

// Sends the same small request each time: conversation "abc", turn 1, step 2, which later
// assertions rely on. StepRequest keeps messages and tools by reference, so they live in statics
// here. Without a stop flag the step gets one that stays false.
StepRun run_step(HostedBackend& backend, Tier tier = Tier::Standard, const std::atomic<bool>* stop_flag = nullptr) {
  static const std::vector<Json> messages = {Json{{"content", Json::array()}, {"role", "user"}}};
  static const Json tools = Json::array({Json{{"name", "script"}}});
  std::atomic<bool> never{false};
  StepRequest request{messages, tools, "abc", 1, 2, tier};
  StepRun run;
  // The handler receives a view, so each line is copied into the run instead of keeping the view
  // beyond the call.
  run.outcome = backend.step(request, stop_flag ? *stop_flag : never, [&](std::string_view l) { run.lines.emplace_back(l); });
  return run;
}

TEST(HostedBackendAddress, LoopbackAndStepUrl) {
  for (const char* yes : {"http://localhost", "http://localhost:8080/x", "http://127.0.0.1?x", "http://[::1]:1"})
    EXPECT_TRUE(is_loopback_http(yes)) << yes;
  // Near misses: a colon without a port, an upper-case host, a longer name that only begins like
  // the loopback address, and a user part before the host.
  for (const char* no : {"https://localhost", "http://localhost:", "http://LOCALHOST", "http://127.0.0.1.example.com",
                         "http://user@localhost", ""})
    EXPECT_FALSE(is_loopback_http(no)) << no;
  // The last blank stands behind the slashes, so blanks have to be trimmed first; otherwise the
  // slashes would not be trailing and would end up in the step URL.
  HostedBackend a("  https://svc.example/// ", "1", signed_in_account());
  EXPECT_EQ(a.step_url(), "https://svc.example/v1/assistant/step");
  EXPECT_TRUE(a.client.remote_server);
  EXPECT_FALSE(HostedBackend("http://127.0.0.1:9", "1", signed_in_account()).client.remote_server);
}

TEST(HostedBackendTexts, ServerMessagesHideTheToken) {
  EXPECT_EQ(redact("a tok b tok", "tok"), "a [redacted] b [redacted]");
  // An empty secret matches at every position, so it has to leave the text as it is.
  EXPECT_EQ(redact("keep", ""), "keep");
  // The double blank and the line break each come out as one blank, and the token behind them is
  // replaced.
  Json reply{{"error", {{"message", std::string("bad  token\n") + kToken}}}};
  EXPECT_EQ(server_error_message(reply, kToken), "bad token [redacted]");
  EXPECT_EQ(server_error_message(Json(), kToken), "the server gave no reason");
  // 600 characters are cut to 500, followed by the three UTF-8 bytes of an ellipsis.
  std::string long_message = server_error_message(Json{{"error", {{"message", std::string(600, 'm')}}}}, "");
  EXPECT_EQ(long_message, std::string(500, 'm') + "\xE2\x80\xA6");
}

TEST(HostedBackend, StreamsAStepAndReportsItsCredits) {
  auto lines = reply_lines(Json::array({Json{{"type", "text"}, {"text", "hi"}}}), "end_turn",
                           Json{{"used_mcredits", 1500}, {"balance_mcredits", 42000}});
  FakeService service(Json::array({streamed(lines, Json{{"hold", 5}})}));
  ASSERT_TRUE(service.running());
  auto account = signed_in_account();
  HostedBackend backend(service.url(), "1.0.12", account);
  auto started = std::chrono::steady_clock::now();
  StepRun run = run_step(backend);
  EXPECT_EQ(run.outcome.kind, StepOutcome::Kind::Completed) << run.outcome.message;
  // Reading stops at the end of the usage event, though the server holds the line open.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  // The last line handed on is the blank one that ends the event before the usage event; the
  // backend keeps the usage event to itself.
  EXPECT_EQ(run.lines.back(), "");
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "event: usage"), 0);
  // The running total stays in thousandths of a credit (1500), while the balance is shown in whole
  // credits: 42000 / 1000 = 42.
  EXPECT_EQ(account->used_credits_total(), 1500u);
  EXPECT_EQ(account->clone_account_view().credits_line, (CreditsLine{CreditsLine::Balance{42, std::nullopt}}));

  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/v1/assistant/step");
  EXPECT_EQ(requests[0]["authorization"], std::string("Bearer ") + kToken);
  std::string body = requests[0]["body"];
  // Positions of the keys in the raw body text. Ascending positions mean that the keys were sent
  // in alphabetical order.
  std::vector<std::size_t> at;
  for (const char* key : {"app_version", "conversation_id", "messages", "step", "tier", "tools", "turn"})
    at.push_back(body.find(std::string("\"") + key + "\":"));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << body;
  EXPECT_EQ(Json::parse(body)["tier"], "standard");
  EXPECT_EQ(Json::parse(body)["step"], 2);
}

TEST(HostedBackend, UsageEventsUpTo64KiBAreRead) {
  // The data of a usage event is read while it stays below 65536 bytes in all.
  for (std::size_t size : {std::size_t{65535}, std::size_t{65536}}) {
    // The empty pad lets dump() measure everything else first. Each 'x' then adds exactly one
    // byte, so the event data comes to exactly the wanted size.
    Json usage{{"used_mcredits", 1}, {"balance_mcredits", 7000}, {"pad", ""}};
    usage["pad"] = std::string(size - usage.dump().size(), 'x');
    ASSERT_EQ(usage.dump().size(), size);
    auto lines = reply_lines(Json::array({Json{{"type", "text"}, {"text", "hi"}}}), "end_turn", usage);
    FakeService service(Json::array({streamed(lines)}));
    auto account = signed_in_account();
    HostedBackend backend(service.url(), "1", account);
    EXPECT_EQ(run_step(backend).outcome.kind, StepOutcome::Kind::Completed) << size;
    // At 65535 bytes the credit is counted. At 65536 the event is ignored and the total stays 0,
    // yet the step still completes.
    EXPECT_EQ(account->used_credits_total(), size < 65536 ? 1u : 0u) << size;
  }
}

TEST(HostedBackend, OverloadIsRetriedOnce) {
  auto ok = reply_lines(Json::array({Json{{"type", "text"}, {"text", "x"}}}), "end_turn");
  Json overloaded{{"status", 529}, {"headers", {{"retry-after", "1"}}}, {"json", {{"error", {{"message", "busy"}}}}}};
  // One second, also when written with more zeros in front than a 64-bit number has digits.
  for (const char* after : {"1", "+0000000000000000000000001"}) {
    Json first = overloaded;
    first["headers"]["retry-after"] = after;
    FakeService service(Json::array({first, streamed(ok)}));
    HostedBackend backend(service.url(), "1", signed_in_account());
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run_step(backend).outcome.kind, StepOutcome::Kind::Completed) << after;
    const auto waited = std::chrono::steady_clock::now() - started;
    // The bounds allow one wait of about a second: no immediate retry, and no second wait.
    EXPECT_GE(waited, std::chrono::milliseconds(900)) << after;
    EXPECT_LT(waited, std::chrono::milliseconds(1900)) << after;
  }
  {
    // A 503 counts as overload because of its error code. The 529 that follows is the second
    // overload in a row, so it is returned although a good reply is still queued.
    Json coded{{"status", 503}, {"json", {{"error", {{"code", "upstream_overloaded"}, {"message", "later"}}}}}};
    FakeService service(Json::array({coded, overloaded, streamed(ok)}));
    HostedBackend backend(service.url(), "1", signed_in_account());
    backend.retry_wait_cap = std::chrono::milliseconds(50);
    StepRun run = run_step(backend);
    EXPECT_EQ(run.outcome.kind, StepOutcome::Kind::ServerError);
    EXPECT_EQ(run.outcome.status, 529);
    EXPECT_EQ(run.outcome.message, "busy");
    EXPECT_EQ(service.requests().size(), 2u);
  }
}

TEST(HostedBackend, BrokenStreamsFail) {
  auto ok = reply_lines(Json::array({Json{{"type", "text"}, {"text", "x"}}}), "end_turn");
  // The first four lines only, so the stream breaks off before its closing events.
  std::vector<std::string> half(ok.begin(), ok.begin() + 4);
  struct Case {
    Json reply;
    std::string message;
  } cases[] = {
      {streamed(half, Json{{"cut", true}}), "the connection closed before the reply finished"},
      // After message_stop without a usage event the step reads on, and a silent server times out.
      {streamed(ok, Json{{"hold", 3}}), "no data from the server for 1 s"},
      {Json{{"status", 500}, {"json", {{"error", {{"message", std::string("oops ") + kToken}}}}}}, "oops [redacted]"},
  };
  for (Case& c : cases) {
    FakeService service(Json::array({c.reply}));
    HostedBackend backend(service.url(), "1", signed_in_account());
    // Shorter than the 3 seconds the silent server holds the line, so the idle limit ends that
    // case; the value also appears in the expected message.
    backend.idle_limit = std::chrono::seconds(1);
    StepRun run = run_step(backend);
    EXPECT_NE(run.outcome.kind, StepOutcome::Kind::Completed) << c.message;
    EXPECT_EQ(run.outcome.message, c.message);
  }
}

TEST(HostedBackend, ServerThatIsDownFailsWithoutTheToken) {
  int port;
  {
    // Started only to learn a port. The service is gone at the end of the block, so nothing
    // answers there when the step runs.
    FakeService gone(Json::array());
    port = std::atoi(gone.url().substr(gone.url().rfind(':') + 1).c_str());
  }
  // The token is put into the URL path, so an error text that quoted the address would reveal it.
  HostedBackend backend(fmt::format("http://127.0.0.1:{}/{}", port, kToken), "1", signed_in_account());
  StepRun run = run_step(backend);
  EXPECT_EQ(run.outcome.kind, StepOutcome::Kind::Failed);
  EXPECT_FALSE(run.outcome.message.empty());
  EXPECT_EQ(run.outcome.message.find(kToken), std::string::npos) << run.outcome.message;
}

TEST(HostedBackend, StopEndsAStreamingStep) {
  auto lines = reply_lines(Json::array({Json{{"type", "text"}, {"text", "x"}}}), "end_turn");
  FakeService service(Json::array({streamed(lines, Json{{"delay", 0.3}})}));
  HostedBackend backend(service.url(), "1", signed_in_account());
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    stop = true;
  });
  auto started = std::chrono::steady_clock::now();
  StepRun run = run_step(backend, Tier::Standard, &stop);
  // The thread writes to a local of this test, so it has to be joined before the test returns.
  stopper.join();
  EXPECT_EQ(run.outcome.kind, StepOutcome::Kind::Stopped);
  // The flag is set after 700 ms, which leaves the step about 800 ms to notice it in the middle of
  // the stream.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
}

TEST(HostedBackend, AccountRefusals) {
  {
    FakeService service(Json::array({Json{{"status", 401}, {"json", nullptr}}}));
    auto account = signed_in_account();
    HostedBackend backend(service.url(), "1", account);
    StepRun run = run_step(backend);
    EXPECT_EQ(run.outcome.kind, StepOutcome::Kind::Account);
    EXPECT_EQ(run.outcome.account.kind, AccountErrorKind::SigninRequired);
    // A 401 also drops the token from the shared account, so later steps ask for a sign-in at
    // once.
    EXPECT_FALSE(account->current_token());
  }
  {
    FakeService service(Json::array({Json{{"status", 402}, {"json", {{"error", {{"code", "needs_more_credit"}}}}}}}));
    HostedBackend backend(service.url(), "1", signed_in_account());
    // The same refusal has an error kind of its own for the quick tier.
    EXPECT_EQ(run_step(backend, Tier::Quick).outcome.account.kind, AccountErrorKind::NeedsMoreCreditQuick);
  }
  // No usable token: nothing is sent.
  FakeService service(Json::array());
  // No token at all, one with a blank in it, and one of 513 characters: each ends in
  // SigninRequired before a request is made.
  for (std::optional<std::string> token : {std::optional<std::string>(), std::optional<std::string>("a b"),
                                           std::optional<std::string>(std::string(513, 'x'))}) {
    HostedBackend backend(service.url(), "1", signed_in_account(token));
    StepRun run = run_step(backend);
    EXPECT_EQ(run.outcome.kind, StepOutcome::Kind::Account);
    EXPECT_EQ(run.outcome.account.kind, AccountErrorKind::SigninRequired);
  }
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace quodra::assistant
