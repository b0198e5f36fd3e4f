/*
 * Checks the two rules of the form that work without drawing: text is cut at whole characters, and
 * the request carries the description only with the other uses. The second test changes one form
 * step by step, so its order matters.
 */
#include "ui/dialogs/account/credits_application.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(CreditsApplication, FieldsKeepTheirCharacterLimits) {
  const std::string eighty(80, 'a');
  EXPECT_EQ(cut_to_characters(eighty + "b", kApplicationNameLimit), eighty);  // the 81st is refused
  EXPECT_EQ(cut_to_characters(eighty, kApplicationNameLimit), eighty);
  // Characters, not bytes: 80 two-byte letters stay whole, the 81st goes whole.
  std::string umlauts;
  // Makes 162 bytes, of which 160 may stay; a limit counted in bytes would keep just 40 letters.
  for (int i = 0; i < 81; ++i) umlauts += "\xC3\xBC";
  EXPECT_EQ(cut_to_characters(umlauts, kApplicationNameLimit), umlauts.substr(0, 160));
  EXPECT_EQ(cut_to_characters("", 3), "");
}

TEST(CreditsApplication, RequestCarriesTheDetailOnlyForOtherUses) {
  // The description is filled in from the start, so its absence from the request below is due to
  // the chosen use.
  CreditsApplication form{"Ana", "Studio", kNoUseChosen, "boats"};
  EXPECT_FALSE(credits_application_request(form));
  form.use = 2;
  auto architecture = credits_application_request(form);
  ASSERT_TRUE(architecture);
  EXPECT_EQ(architecture->use, assistant::ApplicationUse::Architecture);
  EXPECT_EQ(architecture->name, "Ana");
  EXPECT_EQ(architecture->company, "Studio");
  EXPECT_FALSE(architecture->other);  // kept in the form, not sent
  form.use = kOtherUse;
  auto other = credits_application_request(form);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->use, assistant::ApplicationUse::Other);
  EXPECT_EQ(other->other, "boats");
  EXPECT_EQ(occupation_label(3), "M&E");
  // One past the last use gives an empty label instead of reading beyond the list.
  EXPECT_EQ(occupation_label(6), "");
}

}  // namespace
}  // namespace quodra::ui
