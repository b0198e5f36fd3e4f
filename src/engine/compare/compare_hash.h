// Fingerprints that tell whether entities and block definitions of two drawings are
// the same. They hold for one comparison within one run: equal content gives equal
// values, different content different ones with the usual 64-bit odds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "doc/drawing.h"

namespace quodra::engine {

/// SipHash-1-3 with both keys 0, fed incrementally.
class SipHasher13 {
 public:
  void write(std::string_view bytes);
  /// The text's UTF-8 bytes, then one 0xFF byte so that "ab"+"c" and "a"+"bc" differ.
  void text(std::string_view s);
  /// The eight bytes of the number, little-endian.
  void number(std::uint64_t v);
  std::uint64_t finish() const;

 private:
  void block(std::uint64_t m);
  std::uint64_t v0_ = 0x736f6d6570736575ull, v1_ = 0x646f72616e646f6dull, v2_ = 0x6c7967656e657261ull,
                v3_ = 0x7465646279746573ull;
  std::uint64_t tail_ = 0;
  unsigned tail_bytes_ = 0;
  std::uint64_t length_ = 0;
};

/// Block contents are followed to this depth; at most this many block entities are
/// hashed through one context.
inline constexpr int kCompareBlockDepth = 16;
inline constexpr std::uint64_t kCompareHashedEntityLimit = 1000000;

/// One per drawing and comparison. A deep context also covers block headers, file
/// paths (resolved against `folder`), content and graphics blocks of multileaders and
/// dimensions, and the remaining common properties of block entities.
struct CompareHashContext {
  const doc::Drawing* drawing = nullptr;
  bool deep = false;
  std::optional<std::string> folder;
  std::unordered_map<std::string, std::uint64_t> memo;  // lower-cased block name → hash
  std::uint64_t entities_hashed = 0;
};

/// The geometry of one entity and, through its blocks, what it shows; neither handle
/// nor common properties. Dimension values derived from the rest are left out.
std::uint64_t entity_compare_hash(CompareHashContext& ctx, const doc::EntityKind& kind, int depth);
/// The block definition of that name in the context's drawing (an unknown name is allowed).
std::uint64_t block_compare_hash(CompareHashContext& ctx, std::string_view name, int depth);
/// Layer and linetype (ASCII case folded), colour, lineweight and the linetype scale
/// at 6 decimals; nothing else.
std::uint64_t properties_compare_hash(const doc::Entity& entity);

}  // namespace quodra::engine
