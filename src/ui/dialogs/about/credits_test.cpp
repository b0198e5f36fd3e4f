/*
 * Pins the credits' text helpers and the contributors' order to fixed inputs, none of them from
 * the built-in tables, so a new release's counts cannot change a result here. The first test
 * checks number, delta, date, card and share texts at their edges. The second passes one view
 * state through a chain of key choices and header clicks, so its expectations depend on the order
 * of the steps.
 */
#include "ui/dialogs/about/credits.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(Credits, NumbersDatesAndTheHoverCard) {
  const std::pair<std::uint64_t, const char*> grouped[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {UINT64_MAX, "18,446,744,073,709,551,615"}};
  for (const auto& [n, text] : grouped) EXPECT_EQ(grouped_number(n), text);
  EXPECT_EQ(line_delta_text(5, 5), "+0");
  // The literal is split because a hex escape takes as many hex digits as follow it: the 1 of
  // 1,500 would join the last byte.
  EXPECT_EQ(line_delta_text(0, 1500), "\xE2\x88\x92" "1,500");
  EXPECT_EQ(line_delta_text(UINT64_MAX, 0), "+18,446,744,073,709,551,615");
  EXPECT_EQ(short_commit_date("2026-10-02T08:00:00Z"), "2026-10-02");
  EXPECT_EQ(short_commit_date(""), "\xE2\x80\x94");
  EXPECT_EQ(short_commit_date("2026-10-0\xC3\xA9x"), "2026-10-0\xC3\xA9x");  // the cut would split a character
  const ContributorRow row{"ana", "2026-10-02T08:00:00Z", "", {}, {}, 3, 12, 1500, 2500, 1, 0};
  EXPECT_EQ(contributor_card(row),
            "@ana: 3 PRs, 12 commits, +1,500 / \xE2\x88\x92" "2,500 lines (\xCE\x94 \xE2\x88\x92" "1,000), +1 / "
            "\xE2\x88\x92" "0 binary assets, 2026-10-02 \xE2\x80\x93 \xE2\x80\x94");
  const ModelRow model{"m", "n", "1", 25};
  // 25 of 200; the row's 12 commits are fewer, so the passed total counts.
  EXPECT_EQ(model_share_text(model, 200, std::span(&row, 1)), "12.5%");
  EXPECT_EQ(model_share_text(model, 0, std::span(&row, 1)), "208.3%");  // the contributors' 12 are the total
}

TEST(Credits, SortingByEachKindOfKey) {
  // Line deltas are −200, +50 and 0, and zed and amy tie on 10 commits, which the sorts below rely
  // on.
  const ContributorRow rows[] = {
      {"zed", "2026-01-01T00:00:00Z", "", "Alpha", {}, 1, 10, 100, 300},
      {"@@Bob", "", "", {}, "Robert", 1, 30, 50, 0},
      {"amy", "2025-06-01T00:00:00Z", "", {}, {}, 5, 10, 10, 10},
  };
  const auto order = [&](CreditsViewState s) {
    std::vector<std::string> out;
    for (const ContributorRow* r : sorted_contributors(rows, s)) out.emplace_back(r->handle);
    return out;
  };
  using Names = std::vector<std::string>;
  CreditsViewState s;  // first commit, ascending: an empty date goes last
  EXPECT_EQ(order(s), (Names{"amy", "zed", "@@Bob"}));
  s.choose_key(0);  // names without their '@', lower-cased
  EXPECT_TRUE(s.ascending);
  EXPECT_EQ(order(s), (Names{"amy", "@@Bob", "zed"}));
  s.show = CreditsShow::DisplayName;  // "Alpha" for zed, the handle for the others
  EXPECT_EQ(order(s), (Names{"zed", "amy", "@@Bob"}));
  s.show = CreditsShow::Username;
  s.choose_key(2);  // counts start descending; the tie of 10 goes by name
  EXPECT_FALSE(s.ascending);
  EXPECT_EQ(order(s), (Names{"@@Bob", "amy", "zed"}));
  s.click_header(2);
  EXPECT_TRUE(s.ascending);
  // The counts reverse to 10, 10, 30, but the tied amy and zed stay in ascending name order.
  EXPECT_EQ(order(s), (Names{"amy", "zed", "@@Bob"}));
  s.click_header(5);  // line delta, descending: +50, 0, −200
  EXPECT_EQ(order(s), (Names{"@@Bob", "amy", "zed"}));
  EXPECT_EQ(credits_shown_name(rows[1], CreditsShow::RealName), "Robert");
  EXPECT_EQ(credits_shown_name(rows[2], CreditsShow::RealName), "@amy");
}

}  // namespace
}  // namespace quodra::ui
