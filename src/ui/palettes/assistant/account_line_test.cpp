/*
 * Checks how an account's credit state becomes what the assistant panel shows: the account line
 * with its button, and whether Precision can be chosen. Two small builders wrap a balance or a
 * service message as a CreditsLine. Each test then runs a table of such lines through one
 * function, account_line or tier_choices, and compares the result field by field. The rows share
 * no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "assistant/account.h"
#include "ui/palettes/assistant/assistant_panel.h"

namespace quodra::ui {
namespace {

using assistant::CreditsLine;
using assistant::FreeGrant;

// 5 March 2027, 12:00 UTC.
constexpr std::int64_t kFifthOfMarch2027 = 1804248000000;

// The balance is in whole credits but the grant's amount is in thousandths: a grant of 234500
// reads as 234 free, the fraction dropped.
CreditsLine balance(std::uint64_t credits, std::optional<FreeGrant> free = std::nullopt) {
  return CreditsLine{CreditsLine::Balance{credits, free}};
}
CreditsLine message(std::string_view text) { return CreditsLine{CreditsLine::Message{std::string(text)}}; }

TEST(AccountLine, TextButtonAndWarningForEachAccountState) {
  const std::string buy = "Buy credits", sign_in = "Sign in\xE2\x80\xA6";
  struct Case {
    CreditsLine line;
    // In billionths of a US dollar, cut to cents in the text: 1234567890 reads as USD 1.23.
    std::uint64_t cost;
    std::string text;
    std::optional<std::string> button;
    // Only the row for kApplyText expects `apply`, and it keeps the buy button beside it. Balances
    // and the developer connection expect no warning; the other states do.
    bool apply, warning;
  };
  const Case cases[] = {
      {balance(1234, FreeGrant{234500, kFifthOfMarch2027, false}), 0,
       "1,234 credits left \xC2\xB7 234 free until 05/03/2027", buy, false, false},
      {balance(500, FreeGrant{500000, kFifthOfMarch2027, true}), 0,
       "500 free credits left \xC2\xB7 expire 05/03/2027", buy, false, false},
      // Under one whole free credit, and a free amount above the balance, which is all free.
      {balance(12, FreeGrant{999, kFifthOfMarch2027, false}), 0, "12 credits left", buy, false, false},
      {balance(12, FreeGrant{40000, kFifthOfMarch2027, false}), 0, "12 free credits left \xC2\xB7 expire 05/03/2027",
       buy, false, false},
      {balance(1000000), 0, "1,000,000 credits left", buy, false, false},
      {CreditsLine{CreditsLine::DeveloperConnection{}}, 1234567890,
       "Developer connection \xC2\xB7 this chat \xE2\x89\x88 USD 1.23", std::nullopt, false, false},
      {CreditsLine{CreditsLine::DeveloperConnection{}}, 0, "Developer connection \xC2\xB7 this chat \xE2\x89\x88 USD 0.00",
       std::nullopt, false, false},
      {CreditsLine{CreditsLine::SignedOut{}}, 0, "Sign in to use Scrivel.", sign_in, false, true},
      {CreditsLine{CreditsLine::OutOfCredits{}}, 0, "You're out of credits.", buy, false, true},
      // Shown through its catalogue key, which writes the menu path with ">".
      {message(assistant::kApplyText), 0, "Apply for free credits in Options > Account, or buy credits.", buy, true,
       true},
      {message(assistant::kWaitingText), 0, std::string(assistant::kWaitingText), buy, false, true},
      {message(assistant::kCannotKeepText), 0, std::string(assistant::kCannotKeepText), sign_in, false, true},
      {message(assistant::kSuspendedText), 0, std::string(assistant::kSuspendedText), std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    const AccountLine line = account_line(c.line, c.cost);
    EXPECT_EQ(line.text, c.text);
    // The row's text is printed on failure, since the loop alone would not tell which case broke.
    EXPECT_EQ(line.button, c.button) << c.text;
    EXPECT_EQ(line.apply, c.apply) << c.text;
    EXPECT_EQ(line.warning, c.warning) << c.text;
  }
}

TEST(AccountLine, PrecisionNeedsEighteenBoughtCredits) {
  struct Case {
    CreditsLine line;
    // Precision is shown as chosen only when it is both stored and enabled: with 18 credits and
    // nothing stored it is enabled but not shown, and with 17 a stored choice is not shown.
    bool stored_precision, shown, enabled;
  };
  // Both grants hold 3 credits and differ only in the last flag. When it is set the free credits
  // count towards the 18, so a balance of 18 is enough; otherwise it takes 21.
  const FreeGrant standard_only{3000, kFifthOfMarch2027, false}, pays_precision{3000, kFifthOfMarch2027, true};
  const Case cases[] = {
      // 20 less 3 free that do not pay for Precision leaves 17 bought.
      {balance(20, standard_only), true, false, false},
      {balance(21, standard_only), true, true, true},
      {balance(18, pays_precision), true, true, true},
      {balance(18), false, false, true},
      {balance(17), true, false, false},
      {CreditsLine{CreditsLine::OutOfCredits{}}, true, false, false},
      {CreditsLine{CreditsLine::SignedOut{}}, true, true, true},
      {CreditsLine{CreditsLine::DeveloperConnection{}}, true, true, true},
      {message(assistant::kApplyText), true, true, true},
  };
  for (const Case& c : cases) {
    const TierChoices choices = tier_choices(c.line, c.stored_precision);
    EXPECT_EQ(choices.precision_shown, c.shown) << account_line(c.line, 0).text;
    EXPECT_EQ(choices.precision_enabled, c.enabled) << account_line(c.line, 0).text;
  }
}

}  // namespace
}  // namespace quodra::ui
