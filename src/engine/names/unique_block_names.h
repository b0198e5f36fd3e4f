// Names for blocks brought into a drawing from another one: every added block needs a
// name the receiving drawing does not use yet. Anonymous dimension blocks are numbered
// under their own prefix ("*D1", "*D2", …, "*U1", …); a named block keeps its name when
// it is free, else gets "_2", "_3", ….
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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
