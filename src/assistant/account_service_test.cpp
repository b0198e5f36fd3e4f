#include "assistant/account_service.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/testing/fake_service.h"
#include "assistant/testing/thread_names.h"
#include "engine/log/engine_log.h"

namespace quodra::assistant {
namespace {

using testing::FakeService;

// A credential store that cannot keep anything, as where no secret service runs.
struct BrokenStore final : CredentialStore {
  std::expected<std::optional<StoredSignIn>, std::string> load() override { return std::optional<StoredSignIn>(); }
  std::expected<void, std::string> save(const StoredSignIn&) override { return std::unexpected(std::string("no secret service")); }
  std::expected<void, std::string> forget() override { return {}; }
};

const Json kVerified{{"device_token", "tok-abc"}, {"balance_mcredits", 5000}, {"email", "Ada@Example.com"}};
const Json kAccount = Json::parse(R"({"balance_mcredits":7000,"email":"ada@example.com",
  "devices":[{"id":"0123456789abcdef0123456789abcdef","name":"Desk\u200e PC","this_device":true},{"id":"bad","name":"x"}],
  "packs":[{"id":"p10","price":"$10","credits":10}]})");

struct ServiceRun {
  std::shared_ptr<CredentialStore> store;
  std::shared_ptr<SharedAccount> account;
  std::unique_ptr<AccountService> service;
  ServiceRun(const std::string& url, std::shared_ptr<CredentialStore> s = new_memory_credential_store(),
             std::function<void()> repaint = {})
      : store(std::move(s)), account(std::make_shared<SharedAccount>(store)) {
    AccountServiceOptions o;
    o.repaint = std::move(repaint);
    o.server = url + "/";
    o.app_version = "1.0.12";
    o.account = account;
    o.env = [](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "COMPUTERNAME") return std::string("\x01\x02");
      return std::string("drafting-box");
    };
    service = std::make_unique<AccountService>(std::move(o));
  }
  void sign_in() {
    service->submit_account_action(StartSignIn{"  Ada@Example.com "});
    service->wait_idle();
    service->submit_account_action(VerifyCode{"ada@example.com", "1234-5678"});
    service->wait_idle();
  }
};

TEST(AccountService, SignsInKeepsTheCredentialAndReadsTheAccount) {
  FakeService fake(Json::array({Json{{"json", {{"resend_after_s", 7200}}}}, Json{{"json", kVerified}},
                                Json{{"json", kAccount}}}));
  ServiceRun run(fake.url());
  // The system keeps 15 bytes of a thread's name.
  EXPECT_TRUE(testing::thread_named("assistant-accou"));
  run.service->submit_account_action(StartSignIn{"  Ada@Example.com "});
  run.service->wait_idle();
  EXPECT_EQ(run.account->clone_account_view().notice, "We sent a code to ada@example.com.");
  run.service->submit_account_action(VerifyCode{"ada@example.com", "1234-5678"});
  run.service->wait_idle();
  EXPECT_EQ(run.account->current_token(), "tok-abc");
  AccountView v = run.account->clone_account_view();
  EXPECT_EQ(v.notice, "Signed in.");
  EXPECT_EQ(v.credits_line, (CreditsLine{CreditsLine::Balance{5, std::nullopt}}));
  auto kept = *run.store->load();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->token, "tok-abc");
  EXPECT_EQ(kept->email, "ada@example.com");
  EXPECT_EQ(kept->server, fake.url());
  EXPECT_TRUE(is_device_id(kept->device_id));


  run.service->account_snapshot();
  run.service->wait_idle();
  v = run.account->clone_account_view();
  EXPECT_EQ(v.balance_mcredits, 7000);
  ASSERT_EQ(v.devices.size(), 1u);
  EXPECT_EQ(v.devices[0].name, "Desk PC");
  EXPECT_EQ(v.packs.size(), 1u);

  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 3u);
  Json verify = Json::parse(requests[1]["body"].get<std::string>());
  EXPECT_EQ(verify["code"], "12345678");
  EXPECT_EQ(verify["device_name"], "drafting-box");
  EXPECT_EQ(verify["signin_id"], Json::parse(requests[0]["body"].get<std::string>())["signin_id"]);
  EXPECT_EQ(requests[2]["method"], "GET");
  EXPECT_EQ(requests[2]["authorization"], "Bearer tok-abc");
}

TEST(AccountService, WithoutASecretServiceTheSignInLastsTheRun) {
  FakeService fake(Json::array({Json{{"json", Json::object()}}, Json{{"json", kVerified}}}));
  ServiceRun run(fake.url(), std::make_shared<BrokenStore>());
  run.sign_in();
  EXPECT_EQ(run.account->current_token(), "tok-abc");
  EXPECT_EQ(run.account->clone_account_view().notice,
            "Signed in until Quodra closes: this computer can't keep the sign-in.");
}

TEST(AccountService, InputIsCheckedBeforeAnythingIsSent) {
  FakeService fake(Json::array());
  ServiceRun run(fake.url());
  struct Case {
    AccountRequest request;
    std::string notice;
  } cases[] = {
      {StartSignIn{"not an address"}, "Enter a valid email address."},
      {VerifyCode{"a@b.io", "1234"}, "Enter the 8-digit code from the email."},
      {SignOut{std::string("xyz")}, "Scrivel couldn't do that. Try again later."},
      {PurchaseLink{"has space"}, "Scrivel couldn't do that. Try again later."},
      {Apply{"Ada", "X", ApplicationUse::Architecture, std::nullopt}, "Enter your name, your company and what you use Quodra for."},
      {Apply{"Ada", "Acme", ApplicationUse::Other, std::nullopt}, "Enter your name, your company and what you use Quodra for."},
      // Well formed, but no sign-in is pending for this address.
      {VerifyCode{"a@b.io", "12345678"}, "That code is wrong or has expired. Check it, or send a new one."},
  };
  for (Case& c : cases) {
    run.service->submit_account_action(c.request);
    run.service->wait_idle();
    EXPECT_EQ(run.account->clone_account_view().notice, c.notice);
  }
  EXPECT_TRUE(fake.requests().empty());
}

TEST(AccountService, SignOutWhenTheServerIsDownStillSignsOutHere) {
  Json unavailable{{"status", 503}, {"json", nullptr}};
  Json forbidden{{"status", 403}, {"json", nullptr}};
  FakeService fake(Json::array({Json{{"json", Json::object()}}, Json{{"json", kVerified}}, forbidden, unavailable}));
  ServiceRun run(fake.url());
  run.sign_in();
  run.service->submit_account_action(SignOut{});
  run.service->wait_idle();
  EXPECT_EQ(run.account->current_token(), "tok-abc");
  EXPECT_EQ(run.account->clone_account_view().notice, "Scrivel couldn't do that. Try again later.");
  run.service->submit_account_action(SignOut{});
  run.service->wait_idle();
  EXPECT_FALSE(run.account->current_token());
  EXPECT_EQ(run.account->clone_account_view().notice,
            "Signed out on this computer. The server forgets it when its sign-in expires.");
  EXPECT_FALSE(*run.store->load());
}

TEST(AccountService, AFailingRepaintHookIsLoggedAndTheWorkGoesOn) {
  std::mutex mutex;
  std::vector<std::string> records;
  engine::set_log_sink({engine::LogLevel::Debug, [&](engine::LogLevel, std::string_view, std::string_view text) {
                          std::lock_guard lock(mutex);
                          records.push_back(std::string(text));
                        }});
  FakeService fake(Json::array({Json{{"json", Json::object()}}, Json{{"json", kVerified}}}));
  ServiceRun run(fake.url(), new_memory_credential_store(), [] { throw std::runtime_error("no window"); });
  run.sign_in();
  engine::set_log_sink({});
  EXPECT_EQ(run.account->current_token(), "tok-abc");
  EXPECT_EQ(run.account->clone_account_view().notice, "Signed in.");
  EXPECT_NE(std::find(records.begin(), records.end(), "the assistant's repaint hook panicked"), records.end());
}

TEST(AccountService, TheTokenIsNeverLoggedOrShown) {
  std::mutex mutex;
  std::vector<std::string> records;
  engine::set_log_sink({engine::LogLevel::Debug, [&](engine::LogLevel, std::string_view target, std::string_view text) {
                          std::lock_guard lock(mutex);
                          records.push_back(std::string(target) + " " + std::string(text));
                        }});
  Json leaky{{"status", 500}, {"json", {{"error", {{"message", "bad bearer tok-abc"}}}}}};
  FakeService fake(Json::array({Json{{"json", Json::object()}}, Json{{"json", kVerified}}, leaky, leaky}));
  ServiceRun run(fake.url());
  run.sign_in();
  run.service->submit_account_action(Refresh{});
  run.service->wait_idle();
  run.service->submit_account_action(PurchaseLink{"p10"});
  run.service->wait_idle();
  engine::set_log_sink({});
  AccountView v = run.account->clone_account_view();
  EXPECT_EQ(v.notice, "Scrivel couldn't do that. Try again later.");
  EXPECT_EQ(v.credits_line, (CreditsLine{CreditsLine::Message{"Can't reach the Scrivel service. Check your connection."}}));
  ASSERT_FALSE(records.empty());
  for (const std::string& r : records) EXPECT_EQ(r.find("tok-abc"), std::string::npos) << r;
}

TEST(AccountService, CheckoutLinksMustBeHttps) {
  const std::string page = "https://pay.example/";
  const struct {
    std::string url;
    bool taken;
  } cases[] = {
      {"http://pay.example/x", false},
      {"https://", false},                                    // 8 bytes: no page at all
      {"https://pay.example/a b", false},
      {"https://pay.example/x", true},
      {page + std::string(2048 - page.size(), 'q'), true},   // long query strings of payment pages
      {page + std::string(2049 - page.size(), 'q'), false},
  };
  Json replies = Json::array({Json{{"json", Json::object()}}, Json{{"json", kVerified}}});
  for (const auto& c : cases) replies.push_back(Json{{"json", {{"url", c.url}}}});
  FakeService fake(replies);
  ServiceRun run(fake.url());
  run.sign_in();
  for (const auto& c : cases) {
    run.service->submit_account_action(PurchaseLink{"p10"});
    run.service->wait_idle();
    EXPECT_EQ(run.account->take_checkout_url(), c.taken ? std::optional(c.url) : std::nullopt) << c.url.size();
    EXPECT_EQ(run.account->clone_account_view().notice,
              c.taken ? std::optional<std::string>() : std::optional<std::string>("Scrivel couldn't do that. Try again later."))
        << c.url.size();
  }
}

TEST(AccountService, KeptSignInIsUsedForItsOwnServerOnly) {
  FakeService fake(Json::array({Json{{"json", kAccount}}}));
  auto store = new_memory_credential_store();
  ASSERT_TRUE(store->save(StoredSignIn{fake.url() + "//", "0123456789abcdef0123456789abcdef", "kept-tok", "ada@example.com"}));
  {
    ServiceRun run(fake.url(), store);
    EXPECT_EQ(run.account->current_token(), "kept-tok");
    EXPECT_EQ(run.account->clone_account_view().credits_line,
              (CreditsLine{CreditsLine::Message{"Checking your account\xE2\x80\xA6"}}));
    run.service->account_snapshot();
    run.service->wait_idle();
    EXPECT_EQ(run.account->clone_account_view().balance_mcredits, 7000);
  }
  ServiceRun other("http://127.0.0.1:1", store);
  EXPECT_FALSE(other.account->current_token());
  EXPECT_TRUE(*store->load());
}

}  // namespace
}  // namespace quodra::assistant
