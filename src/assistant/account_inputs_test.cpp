/*
 * Table and single-call tests for the three input parsers, with most cases placed on either side
 * of a limit or a character class.
 */
#include "assistant/account_inputs.h"

#include <gtest/gtest.h>

namespace quodra::assistant {
namespace {

// Inputs and expected codes, where nullopt means refused. A no-break space is skipped like a
// normal one, but U+0085 and a full-width digit one are refused. Some literals are split in two
// because a hex escape would otherwise take in the following digits.
TEST(AccountInputs, SignInCodes) {
  struct Case {
    std::string text;
    std::optional<std::string> code;
  } cases[] = {
      {"1234-5678", "12345678"},
      {"  12 34 56 78 ", "12345678"},
      {"1234\xC2\xA0" "5678", "12345678"},
      {"1234\xC2\x85" "5678", std::nullopt},
      {"1234567", std::nullopt},
      {"123456789", std::nullopt},
      {"\xEF\xBC\x91" "2345678", std::nullopt},
      {"", std::nullopt},
      {"1234a678", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_sign_in_code(c.text), c.code) << c.text;
}

TEST(AccountInputs, DisplayNames) {
  EXPECT_EQ(sanitize_display_name("  Ada  Lovelace  ", 80), "Ada  Lovelace");
  EXPECT_EQ(sanitize_display_name(" A ", 80), std::nullopt);
  // The zero-width space is removed, not turned into a blank, so the two letters join and just
  // reach the minimum of 2.
  EXPECT_EQ(sanitize_display_name("A\xE2\x80\x8B" "B", 80), "AB");
  EXPECT_EQ(sanitize_display_name(std::string(80, 'x'), 80), std::string(80, 'x'));
  EXPECT_EQ(sanitize_display_name(std::string(81, 'x'), 80), std::nullopt);
  // Inner blanks count: 40 + 2 + 39 = 81 characters, one over the limit.
  EXPECT_EQ(sanitize_display_name(std::string(40, 'x') + "  " + std::string(39, 'y'), 80), std::nullopt);
  // Nothing is left after a control, a delete and a direction mark are dropped.
  EXPECT_EQ(sanitize_display_name("\x01\x7F\xE2\x80\x8E", 80), std::nullopt);
}

// The length cases differ by one byte: 249 letters plus the 5 of "@x.io" make 254 and pass, while
// 250 make 255 and fail. Domain labels have the same kind of pair at 63 and 64. The Kelvin sign
// passes because it is lower-cased to "k" before the characters are tested, whereas an "ö" stays
// outside ASCII and fails.
TEST(AccountInputs, EmailAddresses) {
  struct Case {
    std::string text;
    std::optional<std::string> address;
  } cases[] = {
      {"  Ada.L@Example.COM ", "ada.l@example.com"},
      {"a@b.c", "a@b.c"},
      {"\xEF\xBB\xBF\xC2\xA0" "a@b.c\r\n\xE3\x80\x80", "a@b.c"},
      {"a@bc", std::nullopt},
      {"a..b@x.io", std::nullopt},
      {".a@x.io", std::nullopt},
      {"a.@x.io", std::nullopt},
      {"a@-x.io", std::nullopt},
      {"a@x-.io", std::nullopt},
      {"a@x..io", std::nullopt},
      {"a@x.io.", std::nullopt},
      {"a@b@x.io", std::nullopt},
      {"a@" + std::string(64, 'x') + ".io", std::nullopt},
      {"a@" + std::string(63, 'x') + ".io", "a@" + std::string(63, 'x') + ".io"},
      {std::string(250, 'a') + "@x.io", std::nullopt},
      {std::string(249, 'a') + "@x.io", std::string(249, 'a') + "@x.io"},
      {"ab", std::nullopt},
      {"o'brien+cad@x.io", "o'brien+cad@x.io"},
      {"j\xC3\xB6rg@x.io", std::nullopt},
      {"\xE2\x84\xAA" "@x.io", "k@x.io"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_email_address(c.text), c.address) << c.text;
}

}  // namespace
}  // namespace quodra::assistant
