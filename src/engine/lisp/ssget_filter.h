// SSGET's filter lists: ((0 . "LINE") (-4 . "<OR") (8 . "WALL*") (62 . 1) (-4 . "OR>"))
// parsed once into a tree of group tests and logical groups, and the test of one
// entity's data list against that tree.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lisp/value.h"

namespace quodra::lisp {

struct SsgetFilter {
  enum class Kind : std::uint8_t { Test, And, Or, Xor, Not };
  Kind kind = Kind::And;
  // Test: the operator ("=" for a plain group), the group code and the wanted value.
  std::string op = "=";
  std::int32_t code = 0;
  LispValue value;
  // And, Or, Xor: the members; Not: exactly one.
  std::vector<SsgetFilter> children;
};

/// Groups nest at most this deep; a term inside one more group is refused.
inline constexpr int kSsgetFilterMaxDepth = 64;

/// The filter list as an And of its top-level terms, or the list's error.
std::expected<SsgetFilter, LispError> parse_ssget_filter(const LispValue& list);

/// One entity number against a filter number under a relational or bitwise operator
/// ("=", "!=", "/=", "<>", "<", "<=", ">", ">=", "*", "&", "&="); any other text,
/// or one longer than two characters, compares for equality.
bool filter_compare_numbers(double a, double b, std::string_view op);

/// Whether the entity whose filter data list (its (code . value) items) is given passes
/// the node.
bool ssget_filter_test(const std::vector<LispValue>& items, const SsgetFilter& node);

/// The text with every letter upper-cased (full Unicode mapping).
std::string lisp_upper_text(std::string_view text);

}  // namespace quodra::lisp
