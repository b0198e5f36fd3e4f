/*
 * Pins how service errors, credit balances and the sign-in state behave, using literal JSON bodies
 * and a credential store made for the test. The first tests hold no shared state: a body passes
 * through parse_service_error to a kind and a message, and a balance passes through set_balance
 * and credits_line_at to the line shown. The SharedAccount tests then change one state, mostly
 * under a token, and read it back as a view or a probe. The last test fixes the exact text of a
 * kept sign-in record.
 */
#include "assistant/account.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::assistant {
namespace {

// A known code decides the kind whatever the status, so out_of_credit counts even with 500.
// Without a known code, 401 still means that a sign-in is required, while 403 gives no account
// error. Codes are case-sensitive: "Busy" is unknown.
TEST(AccountErrors, CodesWinOverTheStatus) {
  auto kind = [](std::uint16_t status, const char* body) {
    auto e = parse_service_error(status, Json::parse(body));
    return e ? std::optional(e->kind) : std::nullopt;
  };
  EXPECT_EQ(kind(401, "null"), AccountErrorKind::SigninRequired);
  EXPECT_EQ(kind(401, R"({"error":{"code":"nope"}})"), AccountErrorKind::SigninRequired);
  EXPECT_EQ(kind(401, R"({"error":{"code":"busy"}})"), AccountErrorKind::Busy);
  EXPECT_EQ(kind(403, R"({"error":{"code":"nope"}})"), std::nullopt);
  EXPECT_EQ(kind(403, R"({"error":{"code":"Busy"}})"), std::nullopt);
  EXPECT_EQ(kind(500, R"({"error":{"code":"out_of_credit"}})"), AccountErrorKind::OutOfCredit);
}

TEST(AccountErrors, TooManyAttemptsInMinutes) {
  struct Case {
    const char* body;
    std::string text;
  } cases[] = {
      {R"({"error":{"code":"too_many_attempts","retry_after_s":0}})", "Too many tries. Wait 1 minute and try again."},
      {R"({"error":{"code":"too_many_attempts","retry_after_s":60}})", "Too many tries. Wait 1 minute and try again."},
      {R"({"error":{"code":"too_many_attempts"}})", "Too many tries. Wait 1 minute and try again."},
      {R"({"error":{"code":"too_many_attempts","retry_after_s":61}})", "Too many tries. Wait 2 minutes and try again."},
      {R"({"error":{"code":"too_many_attempts","retry_after_s":5000.5}})", "Too many tries. Wait 84 minutes and try again."},
      {R"({"retry_after_s":600,"error":{"code":"too_many_attempts","retry_after_s":61}})",
       "Too many tries. Wait 2 minutes and try again."},
      {R"({"retry_after_s":600,"error":{"code":"too_many_attempts"}})", "Too many tries. Wait 10 minutes and try again."},
  };
  for (const Case& c : cases) EXPECT_EQ(account_error_message(*parse_service_error(429, Json::parse(c.body))), c.text) << c.body;
}

TEST(AccountCredits, BalanceLines) {
  AccountView v;
  // Balances are in thousandths of a credit and the line rounds down, so 999 shows as 0 credits.
  // That is still a balance line, not the out-of-credits line.
  set_balance(v, 999, false);
  EXPECT_EQ(v.credits_line, (CreditsLine{CreditsLine::Balance{0, std::nullopt}}));
  // With a balance of 0 and the last argument true, applied picks the text: false asks the user to
  // apply, unset says that they are waiting.
  v.applied = false;
  set_balance(v, 0, true);
  EXPECT_EQ(v.credits_line, (CreditsLine{CreditsLine::Message{std::string(kApplyText)}}));
  v.applied.reset();
  set_balance(v, 0, true);
  EXPECT_EQ(v.credits_line, (CreditsLine{CreditsLine::Message{std::string(kWaitingText)}}));
  set_balance(v, 0, false);
  EXPECT_EQ(v.credits_line, (CreditsLine{CreditsLine::OutOfCredits{}}));

  // Free credits that ran out are taken off the shown balance.
  v.free = FreeGrant{3000, 100, false};
  set_balance(v, 5000, false);
  EXPECT_EQ(credits_line_at(v, 50), (CreditsLine{CreditsLine::Balance{5, FreeGrant{3000, 100, false}}}));
  // At 200 the grant, which ended at 100, has lapsed, so its 3000 comes off: 5000 - 3000 leaves 2
  // credits and no grant to show.
  EXPECT_EQ(credits_line_at(v, 200), (CreditsLine{CreditsLine::Balance{2, std::nullopt}}));
  // Here the lapsed grant is larger than the balance. The result must stop at out of credits and
  // not wrap below zero.
  set_balance(v, 2000, false);
  EXPECT_EQ(credits_line_at(v, 200), (CreditsLine{CreditsLine::OutOfCredits{}}));
}

// The token a request was sent with travels back with its reply. Once it differs from the current
// one, the balance, the step's credits and the notice are dropped.
TEST(SharedAccountState, LateRepliesChangeNothing) {
  SharedAccount account(new_memory_credential_store());
  account.set_token("old");
  account.set_token("new");
  AccountReply reply;
  reply.balance_mcredits = 7000;
  EXPECT_FALSE(account.apply_account_if_current("old", reply));
  account.record_step_credits("old", 10, 1, std::nullopt);
  account.set_notice_for("old", "late");
  EXPECT_FALSE(account.clone_account_view().notice);
  EXPECT_EQ(account.used_credits_total(), 0u);
  // The same reply is accepted under the current token, which shows that the token alone caused
  // the refusal above.
  EXPECT_TRUE(account.apply_account_if_current("new", reply));
  EXPECT_EQ(account.clone_account_view().balance_mcredits, 7000);
}

TEST(SharedAccountState, TokenForStepWithoutSignIn) {
  SharedAccount account(new_memory_credential_store());
  account.set_credits_line(CreditsLine{CreditsLine::Balance{3, std::nullopt}});
  EXPECT_FALSE(account.token_for_step());
  EXPECT_EQ(account.clone_account_view().credits_line, CreditsLine{CreditsLine::SignedOut{}});
  // Asking for a token while signed out normally replaces the line with the signed-out one. The
  // message that a sign-in cannot be kept must survive that, or the user would never see the
  // reason.
  account.set_credits_line(CreditsLine{CreditsLine::Message{std::string(kCannotKeepText)}});
  account.token_for_step();
  EXPECT_EQ(classify_credits_message(account.clone_account_view().credits_line), CreditsMessageKind::CannotKeepSignIn);
}

TEST(SharedAccountState, RefreshProbeReadsOneState) {
  SharedAccount account(new_memory_credential_store());
  RefreshProbe p = account.refresh_probe(1000);
  EXPECT_FALSE(p.has_token || p.free_credits_prompt || p.free_expired || p.free_expires_at);

  AccountView v;
  v.free = FreeGrant{5000, 1000, false};
  v.credits_line = CreditsLine{CreditsLine::Message{std::string(kWaitingText)}};
  account.set_signed_in("t", v);
  p = account.refresh_probe(1000);  // a grant ending at this very moment has not yet expired
  EXPECT_TRUE(p.has_token && p.free_credits_prompt);
  EXPECT_FALSE(p.free_expired);
  p = account.refresh_probe(1001);
  EXPECT_TRUE(p.free_expired);
  EXPECT_EQ(p.free_expires_at, 1000);

  account.set_token(std::nullopt);  // signing out also turns the prompt into the signed-out line
  p = account.refresh_probe(1001);
  EXPECT_FALSE(p.has_token || p.free_credits_prompt);
}

// A rejected token is forgotten in memory in both halves. The stored record is erased just when it
// holds that same token, so a sign-in saved under another token stays.
TEST(SharedAccountState, SignInRequiredForgetsOnlyItsOwnKeptSignIn) {
  auto store = new_memory_credential_store();
  SharedAccount account(store);
  ASSERT_TRUE(store->save(StoredSignIn{"s", "d", "other", "e@x.io"}));
  account.set_token("mine");
  account.apply_account_error("mine", AccountError{AccountErrorKind::SigninRequired, 0, {}});
  EXPECT_FALSE(account.current_token());
  EXPECT_TRUE(*store->load());

  ASSERT_TRUE(store->save(StoredSignIn{"s", "d", "mine", "e@x.io"}));
  account.set_token("mine");
  account.apply_account_error("mine", AccountError{AccountErrorKind::SigninRequired, 0, {}});
  EXPECT_FALSE(*store->load());
}

TEST(KeptSignIn, RecordForm) {
  StoredSignIn r{"https://svc", "0123", "tok", "a@b.io"};
  std::string text = stored_sign_in_json(r);
  // The keys come out in alphabetical order without spaces, whatever the order of the struct's
  // fields.
  EXPECT_EQ(text, R"({"device_id":"0123","email":"a@b.io","server":"https://svc","token":"tok"})");
  EXPECT_EQ(parse_stored_sign_in(text), r);
  EXPECT_FALSE(parse_stored_sign_in(R"({"device_id":"0","email":"e","server":"s","token":""})"));
  EXPECT_FALSE(parse_stored_sign_in(R"({"device_id":"0","server":"s","token":"t"})"));
  EXPECT_FALSE(parse_stored_sign_in(R"({"device_id":"0","email":"e","server":"s","token":"t","pad":")" +
                                    std::string(8192, 'x') + "\"}"));
  // Long error text is cut to 300 bytes and then gets a three-byte UTF-8 ellipsis, 303 bytes in
  // all.
  EXPECT_EQ(credential_error_text(std::string(400, 'e')), std::string(300, 'e') + "\xE2\x80\xA6");
  EXPECT_EQ(credential_error_text("no\n  secret\tservice "), "no secret service");
}

}  // namespace
}  // namespace quodra::assistant
