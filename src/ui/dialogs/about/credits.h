// The credits of the About window: the people who contributed to the program and the AI
// models that contributed commits, both built into the program as constant tables, with
// the contributors' display, sort and layout choices.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::ui {

struct ContributorRow {
  std::string_view handle;
  std::string_view first_commit, last_commit;  ///< "YYYY-MM-DDTHH:MM:SSZ", may be empty
  std::optional<std::string_view> display_name, real_name;
  std::uint64_t merged_prs = 0, commits = 0, lines_added = 0, lines_deleted = 0, binary_added = 0, binary_removed = 0;
};

struct ModelRow {
  std::string_view maker, model, version;
  std::uint64_t commits = 0, lines_added = 0, lines_removed = 0;
};

std::span<const ContributorRow> contributor_rows();
std::span<const ModelRow> model_rows();

enum class CreditsShow : std::uint8_t { Username, DisplayName, RealName };

/// 0 name, 1 merged PRs, 2 commits, 3 lines added, 4 lines deleted, 5 line delta,
/// 6 binary added, 7 binary removed, 8 first commit, 9 last commit.
inline constexpr std::uint8_t kCreditsSortKeys = 10;
struct CreditsSortKey {
  std::string_view long_name, header;
};
std::span<const CreditsSortKey> credits_sort_keys();

struct CreditsViewState {
  CreditsShow show = CreditsShow::Username;
  std::uint8_t sort_key = 8;
  bool ascending = true;
  bool table = false;
  /// A newly chosen key starts ascending for names and dates, descending for counts.
  void choose_key(std::uint8_t key);
  /// A header click: the current key reverses, another is chosen.
  void click_header(std::uint8_t key);
};

/// "@handle", or the display or real name when that is shown and present.
std::string credits_shown_name(const ContributorRow& row, CreditsShow show);
/// The rows in the state's order; ties by name, then handle, ascending.
std::vector<const ContributorRow*> sorted_contributors(std::span<const ContributorRow> rows,
                                                       const CreditsViewState& state);

/// The contributor's profile page on the code-hosting site, which the name links to.
std::string contributor_profile_address(const ContributorRow& row);
/// 1234567 → "1,234,567".
std::string grouped_number(std::uint64_t n);
/// added − deleted as "+…" from zero up and "−…" (U+2212) below, without overflow.
std::string line_delta_text(std::uint64_t added, std::uint64_t deleted);
/// The date part of a time stamp, the whole text when it cannot be cut, "—" when empty.
std::string short_commit_date(std::string_view stamp);
/// The contributor's hover card.
std::string contributor_card(const ContributorRow& row);
/// A model's share of all commits: "12.5%" of the larger of `all_commits` and the
/// contributors' commits.
std::string model_share_text(const ModelRow& model, std::uint64_t all_commits,
                             std::span<const ContributorRow> contributors);

/// The contributors tab and the models tab, drawn with the toolkit.
void show_credits_view(CreditsViewState& state);
void show_credit_models(std::uint64_t all_commits);

}  // namespace quodra::ui
