// Names for blocks brought into a drawing from another one: every added block needs a
// name the receiving drawing does not use yet. Anonymous dimension blocks are numbered
// under their own prefix ("*D1", "*D2", …, "*U1", …); a named block keeps its name when
// it is free, else gets "_2", "_3", ….
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quodra::doc {
struct DimStyle;
struct DrawingGroup;
struct TableStyle;
}  // namespace quodra::doc

namespace quodra::engine {

struct BlockNameKeyHash {
  std::size_t operator()(const std::pair<std::string, std::string>& k) const noexcept;
};

/// The next number to try, by (kind, base): the base is the upper-cased prefix ("*D",
/// "*U" …) for anonymous blocks and the upper-cased name for named ones. One merge owns one set of counters, so a run of
/// additions never tests the same numbers twice.
using BlockNameCounters = std::unordered_map<std::pair<std::string, std::string>, std::uint64_t, BlockNameKeyHash>;

/// Upper-case names already in use (the caller adds each name handed out).
using TakenBlockNames = std::unordered_set<std::string>;

/// Whether the name, upper-cased in ASCII, is among the taken names.
bool name_set_contains_upper(const TakenBlockNames& taken, std::string_view name);
/// Adds the name upper-cased in ASCII, when there is one.
void add_upper_name(TakenBlockNames& taken, std::optional<std::string_view> name);
/// Adds the name of every entry of a name-keyed table, upper-cased in ASCII, so the tables
/// of two drawings compare without regard to case (names that differ only in case become one).
template <class NameTable>
TakenBlockNames& uppercase_name_set(const NameTable& table, TakenBlockNames& set) {
  for (const auto& entry : table) add_upper_name(set, entry.first);
  return set;
}
/// Adds every group's name upper-cased in ASCII.
void add_group_names_upper(TakenBlockNames& taken, const std::vector<doc::DrawingGroup>& groups);

/// The n-th name tried for a base name: the base itself for 1, else base, "_" and n.
std::string name_candidate(std::string_view base, std::uint64_t n);
/// Whether the n-th candidate is not among the taken names.
bool name_free_in_set(const TakenBlockNames& taken, std::string_view base, std::uint64_t n);
/// The n-th candidate when no group has that name (ASCII case ignored), else none.
std::optional<std::string> free_group_name(const std::vector<doc::DrawingGroup>& groups, std::string_view base,
                                           std::uint64_t n);
/// Whether no style of the kind has the n-th candidate's name (ASCII case ignored).
bool dimstyle_name_free(const std::vector<doc::DimStyle>& styles, std::string_view base, std::uint64_t n);
bool tablestyle_name_free(const std::vector<doc::TableStyle>& styles, std::string_view base, std::uint64_t n);

/// The anonymous prefix ("*U", "*D" …) and the next free number. `count` is the number
/// of blocks of the receiving drawing: at most that many of the numbers 1 … count + 1 can
/// be taken.
std::string unique_anonymous_block_name(BlockNameCounters& counters, std::string_view prefix, std::uint64_t count,
                                        const TakenBlockNames& taken);
/// "*D" and the next free number.
std::string unique_anonymous_dimension_block_name(BlockNameCounters& counters, std::uint64_t count,
                                                  const TakenBlockNames& taken);
/// The base name itself when free, else the base name, "_" and the next free number.
std::string unique_block_name(BlockNameCounters& counters, std::string_view base, std::uint64_t count,
                              const TakenBlockNames& taken);

}  // namespace quodra::engine
