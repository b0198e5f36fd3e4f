// The kinds of group codes 0-1071 as one table, inline for the reader, which looks a
// kind up for every pair.
#pragma once

#include <array>
#include <cstdint>

#include "dxf/pair.h"

namespace quodra::dxf::detail {

// The kinds of codes 0-1071 as one table: the reader looks a kind up for every pair.
constexpr std::array<GroupCodeKind, 1072> make_kind_table() {
  std::array<GroupCodeKind, 1072> t{};
  for (auto& k : t) k = GroupCodeKind::Text;
  struct Range { int lo, hi; GroupCodeKind kind; };
  constexpr Range ranges[] = {
      {10, 59, GroupCodeKind::Real},      {60, 79, GroupCodeKind::Int16},
      {90, 99, GroupCodeKind::Int32},     {110, 149, GroupCodeKind::Real},
      {160, 169, GroupCodeKind::Int64},   {170, 179, GroupCodeKind::Int16},
      {210, 239, GroupCodeKind::Real},    {270, 289, GroupCodeKind::Int16},
      {290, 299, GroupCodeKind::Bool},    {310, 319, GroupCodeKind::Binary},
      {370, 389, GroupCodeKind::Int16},   {400, 409, GroupCodeKind::Int16},
      {420, 429, GroupCodeKind::Int32},   {440, 459, GroupCodeKind::Int32},
      {460, 469, GroupCodeKind::Real},    {1004, 1004, GroupCodeKind::Binary},
      {1010, 1059, GroupCodeKind::Real},  {1060, 1070, GroupCodeKind::Int16},
      {1071, 1071, GroupCodeKind::Int32},
  };
  for (const Range& r : ranges)
    for (int c = r.lo; c <= r.hi; ++c) t[std::size_t(c)] = r.kind;
  return t;
}

inline constexpr std::array<GroupCodeKind, 1072> kKinds = make_kind_table();

inline GroupCodeKind inline_group_code_kind(std::int32_t code) {
  return std::uint32_t(code) < kKinds.size() ? kKinds[std::size_t(code)] : GroupCodeKind::Text;
}

}  // namespace quodra::dxf::detail
