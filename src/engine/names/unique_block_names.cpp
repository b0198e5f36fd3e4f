// Unique block names for a drawing merge.
#include "engine/names/unique_block_names.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "base/ascii.h"
#include "doc/dim_style.h"
#include "doc/drawing_group.h"
#include "doc/table_style.h"

namespace quodra::engine {

namespace {

// Finds free names for blocks being added, and tests numbered candidates for groups and styles.
// The block functions hand next_free a counter key, a test and a rule for building the name; it
// searches from the stored number and stores the one after its result. The caller must add each
// returned name to the taken set, since another base can lead to the same text: "Door" with 2 and
// a block called "Door_2" share no counter.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

template <class Free, class Candidate>
std::string next_free(BlockNameCounters& counters, std::pair<std::string, std::string> key, std::uint64_t count,
                      Free is_free, Candidate candidate) {
  auto it = counters.find(key);
  // A key not seen before starts at 1, which for a named block is the bare base name.
  const std::uint64_t start = it == counters.end() ? 1 : it->second;
  // count names cannot fill count + 1 numbers, so a free one lies within the limit. With 3 blocks
  // and *D1 to *D3 taken, the limit is 4, *D4 is returned and 5 is stored. At the largest value
  // the addition would wrap to 0.
  const std::uint64_t limit = count == kMax ? kMax : count + 1;
  std::uint64_t n = start;
  if (start <= limit) {
    // Only a count smaller than the taken names can use every number up to the limit;
    // then the first number past both is handed out untested.
    n = std::max(start, count >= kMax - 1 ? kMax : count + 2);
    for (std::uint64_t i = start;; ++i) {
      if (is_free(i)) {
        n = i;
        break;
      }
      // Tested before i is raised, so the loop also ends when the limit is the largest 64-bit
      // value.
      if (i == limit) break;
    }
  }
  // Stays at the largest value instead of wrapping to 0.
  counters[std::move(key)] = n == kMax ? kMax : n + 1;
  return candidate(n);
}

}  // namespace

std::size_t BlockNameKeyHash::operator()(const std::pair<std::string, std::string>& k) const noexcept {
  // The two hashes are mixed unevenly, so that swapping kind and base does not simply give the
  // same result.
  const std::size_t a = std::hash<std::string>{}(k.first), b = std::hash<std::string>{}(k.second);
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

namespace {

template <class Record>
bool no_record_named(const std::vector<Record>& records, std::string_view name) {
  return std::none_of(records.begin(), records.end(),
                      [&](const Record& r) { return base::ascii_iequal(r.name, name); });
}

}  // namespace

bool name_set_contains_upper(const TakenBlockNames& taken, std::string_view name) {
  return taken.contains(base::ascii_to_upper(name));
}

void add_upper_name(TakenBlockNames& taken, std::optional<std::string_view> name) {
  if (name) taken.insert(base::ascii_to_upper(*name));
}

void add_group_names_upper(TakenBlockNames& taken, const std::vector<doc::DrawingGroup>& groups) {
  for (const doc::DrawingGroup& g : groups) add_upper_name(taken, g.name);
}

std::string name_candidate(std::string_view base, std::uint64_t n) {
  return n == 1 ? std::string(base) : std::string(base) + "_" + std::to_string(n);
}

bool name_free_in_set(const TakenBlockNames& taken, std::string_view base, std::uint64_t n) {
  return !name_set_contains_upper(taken, name_candidate(base, n));
}

std::optional<std::string> free_group_name(const std::vector<doc::DrawingGroup>& groups, std::string_view base,
                                           std::uint64_t n) {
  std::string candidate = name_candidate(base, n);
  if (!no_record_named(groups, candidate)) return std::nullopt;
  return candidate;
}

bool dimstyle_name_free(const std::vector<doc::DimStyle>& styles, std::string_view base, std::uint64_t n) {
  return no_record_named(styles, name_candidate(base, n));
}

bool tablestyle_name_free(const std::vector<doc::TableStyle>& styles, std::string_view base, std::uint64_t n) {
  return no_record_named(styles, name_candidate(base, n));
}

std::string unique_anonymous_block_name(BlockNameCounters& counters, std::string_view prefix, std::uint64_t count,
                                        const TakenBlockNames& taken) {
  // The number is always written, also for 1, unlike in name_candidate.
  auto candidate = [&](std::uint64_t n) { return std::string(prefix) + std::to_string(n); };
  return next_free(counters, {"block", base::ascii_to_upper(prefix)}, count,
                   [&](std::uint64_t n) { return !name_set_contains_upper(taken, candidate(n)); }, candidate);
}

std::string unique_anonymous_dimension_block_name(BlockNameCounters& counters, std::uint64_t count,
                                                  const TakenBlockNames& taken) {
  return unique_anonymous_block_name(counters, "*D", count, taken);
}

std::string unique_block_name(BlockNameCounters& counters, std::string_view base, std::uint64_t count,
                              const TakenBlockNames& taken) {
  // Only the key and the test ignore case; the returned name keeps the spelling of base.
  return next_free(
      counters, {"block", base::ascii_to_upper(base)}, count,
      [&](std::uint64_t n) { return name_free_in_set(taken, base, n); },
      [&](std::uint64_t n) { return name_candidate(base, n); });
}

}  // namespace quodra::engine
