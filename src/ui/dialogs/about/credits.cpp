/*
 * Ranks the contributors, formats their figures and draws the contributors and models pages.
 * show_credits_view runs in a fixed order: the controls edit a CreditsViewState, the rows are
 * sorted by it, and the result is drawn as a run of names or as a table. A change made in the
 * controls thus shows in the same frame, while a click on a table header comes after the sort and
 * reorders the rows in the next one. A sort key is a plain number that serves as index into
 * kSortKeys, as case in compare_by_key and as table column, so these three must keep the same
 * order.
 */
#include "ui/dialogs/about/credits.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

#include <fmt/format.h>

#include "text/unicode.h"
#include "update/process.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"

namespace quodra::ui {

namespace {

// The position of an entry is its sort key. The "Bin" header with the minus sign is split into two
// literals because a hex escape takes in every hex digit that follows, and B is one; L is not, so
// the LOC headers need no split.
constexpr std::array<CreditsSortKey, kCreditsSortKeys> kSortKeys{{
    {CREDITS_SORT_NAMES[0], "Name"},
    {CREDITS_SORT_NAMES[1], "PRs"},
    {CREDITS_SORT_NAMES[2], "Commits"},
    {CREDITS_SORT_NAMES[3], "+LOC"},
    {CREDITS_SORT_NAMES[4], "\xE2\x88\x92LOC"},
    {CREDITS_SORT_NAMES[5], "\xCE\x94LOC"},
    {CREDITS_SORT_NAMES[6], "+Bin"},
    {CREDITS_SORT_NAMES[7], "\xE2\x88\x92"
                            "Bin"},
    {CREDITS_SORT_NAMES[8], "First"},
    {CREDITS_SORT_NAMES[9], "Last"},
}};

constexpr std::string_view kMinus = "\xE2\x88\x92";
constexpr std::string_view kDash = "\xE2\x80\x94";

// The text names are ordered by: what is shown, without leading "@" signs and in lower case.
// "@Zoe" is compared as "zoe", so rows that fall back to their handle mix with those showing a
// real name.
std::string credits_sort_name(const ContributorRow& row, CreditsShow show) {
  const std::string shown = credits_shown_name(row, show);
  std::size_t at = 0;
  while (at < shown.size() && shown[at] == '@') ++at;
  return text::unicode_lower(std::string_view(shown).substr(at));
}

// Compares rather than subtracts, since the difference of two unsigned counts would wrap below
// zero.
int compare_counts(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// An empty stamp counts as later than any date, and two empty ones are equal. The others are
// compared as text, which gives the order in time as long as the stamps share one form with the
// year first.
int compare_stamps(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// Returns -1, 0 or 1 in ascending order; the caller turns the sign for a descending list. Key 0
// and any number without a case compare by name.
int compare_by_key(const ContributorRow& a, const ContributorRow& b, std::uint8_t key, CreditsShow show) {
  switch (key) {
    case 1: return compare_counts(a.merged_prs, b.merged_prs);
    case 2: return compare_counts(a.commits, b.commits);
    case 3: return compare_counts(a.lines_added, b.lines_added);
    case 4: return compare_counts(a.lines_deleted, b.lines_deleted);
    case 5: {
      // The net change can be negative and the counts are unsigned, so it is taken in a wider
      // signed type: 10 added and 30 deleted give -20 and not a huge positive number.
      const __int128 da = static_cast<__int128>(a.lines_added) - a.lines_deleted;
      const __int128 db = static_cast<__int128>(b.lines_added) - b.lines_deleted;
      return da < db ? -1 : da > db ? 1 : 0;
    }
    case 6: return compare_counts(a.binary_added, b.binary_added);
    case 7: return compare_counts(a.binary_removed, b.binary_removed);
    case 8: return compare_stamps(a.first_commit, b.first_commit);
    case 9: return compare_stamps(a.last_commit, b.last_commit);
    default: {
      const std::string na = credits_sort_name(a, show), nb = credits_sort_name(b, show);
      return na < nb ? -1 : na > nb ? 1 : 0;
    }
  }
}

// Draws one word of a choice row, just as wide as its text so that more can follow on the line.
// pick runs before the item is reported, but selected was worked out by the caller earlier, so the
// new choice is reported as selected from the next frame.
void credits_selectable(const char* label, bool selected, const std::function<void()>& pick) {
  if (gui::Selectable(label, selected, 0, ImGui::CalcTextSize(label))) pick();
  observe_item_here(label, "tab", true, selected);
}

void contributor_name(const ContributorRow& row, CreditsShow show) {
  // An item with an id of its own, so that each name is listed (and hovered) apart.
  const std::string name = credits_shown_name(row, show);
  // The id comes from the handle, because two people may show the same display name and would
  // otherwise share one ImGui id.
  ImGui::PushID(row.handle.data(), row.handle.data() + row.handle.size());
  const bool clicked = gui::Selectable(name.c_str(), false, 0, ImGui::CalcTextSize(name.c_str()));
  ImGui::PopID();
  observe_item_here(name, "text");
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("%s", contributor_card(row).c_str());
  }
  // The name is a link to the contributor's profile; a browser that cannot start is no fault here.
  if (clicked) (void)update::start_in_background(update::ProcessCommand{"/usr/bin/xdg-open", {contributor_profile_address(row)}, {}});
}

}  // namespace

std::span<const CreditsSortKey> credits_sort_keys() { return kSortKeys; }

// A key out of range falls back to 0, the name. Other code indexes kSortKeys with sort_key
// unchecked, so this range has to hold. The direction is reset to the default of the new key.
void CreditsViewState::choose_key(std::uint8_t key) {
  sort_key = key < kCreditsSortKeys ? key : 0;
  ascending = credits_sort_ascending(sort_key);
}

// A second click on the same column turns the order round; a click on another column starts with
// that column's default direction.
void CreditsViewState::click_header(std::uint8_t key) {
  if (key == sort_key) ascending = !ascending;
  else choose_key(key);
}

// Falls back to the handle when the wanted name is missing, so a row is still shown and can be
// clicked.
std::string credits_shown_name(const ContributorRow& row, CreditsShow show) {
  if (show == CreditsShow::DisplayName && row.display_name) return std::string(*row.display_name);
  if (show == CreditsShow::RealName && row.real_name) return std::string(*row.real_name);
  return fmt::format("@{}", row.handle);
}

std::vector<const ContributorRow*> sorted_contributors(std::span<const ContributorRow> rows,
                                                       const CreditsViewState& state) {
  // The sign is turned before the ties are broken, so equal rows stay in ascending name order in
  // both directions: "Al" and "Bea" with 5 commits each keep that order whichever way commits are
  // sorted. The handle settles equal names.
  const auto before = [&](const ContributorRow& a, const ContributorRow& b) {
    int c = compare_by_key(a, b, state.sort_key, state.show);
    if (!state.ascending) c = -c;
    if (c == 0) c = compare_by_key(a, b, 0, state.show);
    if (c == 0) c = a.handle.compare(b.handle);
    return c < 0;
  };
  // Holds pointers into rows, so the result is usable only while the caller's rows exist.
  std::vector<const ContributorRow*> out;
  for (const ContributorRow& r : rows) out.push_back(&r);
  // A stable insertion sort: the tables are a handful of rows.
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t j = i; j > 0 && before(*out[j], *out[j - 1]); --j) std::swap(out[j], out[j - 1]);
  return out;
}

std::string contributor_profile_address(const ContributorRow& row) {
  return "https://github.com/" + std::string(row.handle);
}

std::string grouped_number(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the number of digits still to come is a multiple of three. For 1234567
    // that is before index 1 (six left) and index 4 (three left), giving "1,234,567"; i > 0
    // prevents a leading comma for 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Subtracts the smaller from the larger, so the unsigned result cannot wrap, and writes the sign
// itself. 30 added and 10 deleted give "+20", the reverse gives 20 with the minus sign, and equal
// counts give "+0".
std::string line_delta_text(std::uint64_t added, std::uint64_t deleted) {
  if (added >= deleted) return "+" + grouped_number(added - deleted);
  return std::string(kMinus) + grouped_number(deleted - added);
}

std::string short_commit_date(std::string_view stamp) {
  if (stamp.empty()) return std::string(kDash);
  // Cut only between two characters, never inside one.
  if (stamp.size() > 10 && (static_cast<unsigned char>(stamp[10]) & 0xC0) != 0x80) return std::string(stamp.substr(0, 10));
  return std::string(stamp);
}

std::string contributor_card(const ContributorRow& r) {
  return fmt::format("@{}: {} PRs, {} commits, +{} / {}{} lines (\xCE\x94 {}), +{} / {}{} binary assets, {} \xE2\x80\x93 {}",
                     r.handle, r.merged_prs, r.commits, grouped_number(r.lines_added), kMinus,
                     grouped_number(r.lines_deleted), line_delta_text(r.lines_added, r.lines_deleted), r.binary_added,
                     kMinus, r.binary_removed, short_commit_date(r.first_commit), short_commit_date(r.last_commit));
}

std::string model_share_text(const ModelRow& model, std::uint64_t all_commits,
                             std::span<const ContributorRow> contributors) {
  std::uint64_t theirs = 0;
  for (const ContributorRow& c : contributors) theirs += c.commits;
  // Takes the larger total, so a caller passing 0 still gets a share. With 25 commits by the
  // model, 0 passed in and contributors of 60 and 40, the total is 100 and the text "25.0%". If
  // both are zero, the next line avoids the division and gives "0.0%".
  const std::uint64_t total = std::max(all_commits, theirs);
  const double share = total == 0 ? 0.0 : static_cast<double>(model.commits) * 100.0 / static_cast<double>(total);
  return fmt::format("{:.1f}%", share);
}

void show_credits_view(CreditsViewState& s) {
  ImGui::TextUnformatted(tr("Show"));
  static constexpr std::array<std::pair<CreditsShow, const char*>, 3> kShows{
      {{CreditsShow::Username, "Username"}, {CreditsShow::DisplayName, "Display name"}, {CreditsShow::RealName, "Real name"}}};
  for (const auto& [show, label] : kShows) {
    ImGui::SameLine();
    credits_selectable(tr(label), s.show == show, [&, show = show] { s.show = show; });
  }
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  ImGui::TextUnformatted(tr("Sort"));
  ImGui::SameLine();
  const std::string current(tr(kSortKeys[s.sort_key].long_name));
  if (begin_combo_box("credits_sort", current.c_str(), {200.0f, std::nullopt})) {
    // The list edits locals, as the state keeps its key in one byte; the results are written back
    // before the sort below reads them.
    std::size_t key = s.sort_key;
    bool ascending = s.ascending;
    credits_sort_list(key, ascending);
    s.sort_key = static_cast<std::uint8_t>(key);
    s.ascending = ascending;
    end_combo_box();
  } else {
    observe_item_here("Sort", "combobox");
  }
  ImGui::SameLine();
  if (gui::SmallButton(s.ascending ? "\xE2\x96\xB2" : "\xE2\x96\xBC")) s.ascending = !s.ascending;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Reverse the order"));
  observe_item_here("Reverse the order", "button");
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  credits_selectable(tr("Grab bag"), !s.table, [&] { s.table = false; });
  ImGui::SameLine();
  credits_selectable(tr("Table"), s.table, [&] { s.table = true; });

  const std::span<const ContributorRow> rows = contributor_rows();
  const std::vector<const ContributorRow*> sorted = sorted_contributors(rows, s);
  std::uint64_t commits = 0;
  // Adds up all rows for the summary line, independent of sort and view.
  for (const ContributorRow& r : rows) commits += r.commits;
  const std::string people = tr_plural(rows.size(), "{n} contributor", "{n} contributors");
  const std::string made = tr_plural(commits, "{n} commit", "{n} commits");
  ImGui::TextUnformatted(tr_fill("{contributors} \xC2\xB7 {commits}", {{"contributors", people}, {"commits", made}}).c_str());
  ImGui::Separator();
  // EndChild is called on this path too, because ImGui wants it even when BeginChild returns
  // false.
  if (!ImGui::BeginChild("credits_body", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar)) {
    ImGui::EndChild();
    return;
  }
  if (sorted.empty()) {
    ImGui::TextUnformatted(tr("No contributor data was built into this copy."));
  } else if (s.table) {
    if (ImGui::BeginTable("credits_table", kCreditsSortKeys, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableNextRow();
      for (std::uint8_t k = 0; k < kCreditsSortKeys; ++k) {
        ImGui::TableNextColumn();
        std::string label(kSortKeys[k].header);
        // The arrow marks the sorted column and belongs to the drawn label alone; the button is
        // reported below under the bare header, so its reported name does not change with the
        // sorting.
        if (k == s.sort_key) label += s.ascending ? " \xE2\x96\xB2" : " \xE2\x96\xBC";
        ImGui::PushID(k);
        if (gui::SmallButton(label.c_str())) s.click_header(k);
        ImGui::PopID();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr_string(kSortKeys[k].long_name).c_str());
        observe_item_here(std::string(kSortKeys[k].header), "button");
      }
      for (const ContributorRow* r : sorted) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        contributor_name(*r, s.show);
        // The cells follow columns 1 to 9 of kSortKeys; the name has been drawn as column 0. A new
        // sort key needs its cell at the same place here.
        const std::string cells[] = {grouped_number(r->merged_prs),   grouped_number(r->commits),
                                     grouped_number(r->lines_added),  grouped_number(r->lines_deleted),
                                     line_delta_text(r->lines_added, r->lines_deleted),
                                     grouped_number(r->binary_added), grouped_number(r->binary_removed),
                                     short_commit_date(r->first_commit), short_commit_date(r->last_commit)};
        for (const std::string& cell : cells) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(cell.c_str());
        }
      }
      ImGui::EndTable();
    }
  } else {
    bool first = true;
    for (const ContributorRow* r : sorted) {
      if (!first) {
        ImGui::SameLine();
        ImGui::TextDisabled("\xC2\xB7");
        const float next = ImGui::CalcTextSize(credits_shown_name(*r, s.show).c_str()).x;
        if (ImGui::GetContentRegionAvail().x > next + ImGui::GetStyle().ItemSpacing.x) ImGui::SameLine();
      }
      first = false;
      contributor_name(*r, s.show);
    }
  }
  ImGui::EndChild();
}

void show_credit_models(std::uint64_t all_commits) {
  // Unlike a child window, a table is ended only if it was begun, so returning here without
  // EndTable is right. The six columns must match both the header list and the cells below.
  if (!ImGui::BeginTable("credits_models", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableNextRow();
  for (const char* header : {"Company", "Model", "Version", "Commits", "% of all commits", "Lines +/\xE2\x88\x92"}) {
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(tr(header));
  }
  for (const ModelRow& m : model_rows()) {
    const std::string cells[] = {
        std::string(m.maker),
        std::string(m.model),
        std::string(m.version),
        grouped_number(m.commits),
        model_share_text(m, all_commits, contributor_rows()),
        fmt::format("+{} / {}{}", grouped_number(m.lines_added), kMinus, grouped_number(m.lines_removed))};
    ImGui::TableNextRow();
    for (const std::string& cell : cells) {
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(cell.c_str());
    }
  }
  ImGui::EndTable();
}

}  // namespace quodra::ui
