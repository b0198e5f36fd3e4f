/*
 * Turns an entity, a block definition or an entity's properties into a 64-bit value by feeding
 * texts and numbers to an incremental hasher. entity_compare_hash and block_compare_hash call each
 * other: an entity that shows a block mixes in the block's value, and the block mixes in the
 * values of its entities one level deeper. The context carries the memo and the entity count
 * through this recursion. Memo keys hold just the block name, so a context must not be reused for
 * another drawing, folder or deep setting.
 */
#include "engine/compare/compare_hash.h"

#include <bit>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "doc/drawing_lookup.h"
#include "engine/compare/compare_support.h"
#include "engine/compare/drawing_compare.h"
#include "engine/forms/entity_json.h"

namespace quodra::engine {

namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return std::rotl(x, b); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

// The view points into v itself, so v has to outlive every use of the result.
std::string_view as_bytes(const std::uint64_t& v) { return {reinterpret_cast<const char*>(&v), sizeof v}; }

}  // namespace

void SipHasher13::block(std::uint64_t m) {
  SipState s{v0_, v1_, v2_, v3_};
  s.v3 ^= m;
  s.round();
  s.v0 ^= m;
  v0_ = s.v0, v1_ = s.v1, v2_ = s.v2, v3_ = s.v3;
}

void SipHasher13::write(std::string_view bytes) {
  for (unsigned char c : bytes) {
    // Bytes fill the word from the low end: "ab" gives 0x6261. tail_bytes_ is 0 to 7 here, so the
    // shift stays at 56 or less.
    tail_ |= std::uint64_t{c} << (8 * tail_bytes_);
    ++length_;
    if (++tail_bytes_ == 8) {
      block(tail_);
      tail_ = 0;
      tail_bytes_ = 0;
    }
  }
}

void SipHasher13::text(std::string_view s) {
  write(s);
  // 0xFF occurs in no valid UTF-8 text, so content cannot imitate the end mark.
  write("\xff");
}

void SipHasher13::number(std::uint64_t v) {
  static_assert(std::endian::native == std::endian::little);
  write(as_bytes(v));
}

std::uint64_t SipHasher13::finish() const {
  // Padding and the last rounds run on a copy, so more can be written after finish() has been
  // called.
  SipHasher13 h = *this;
  // The low byte of the length goes on top of the 0 to 7 pending bytes. After ten bytes, two are
  // pending and the top byte is 0x0A.
  h.block((h.length_ & 0xff) << 56 | h.tail_);
  SipState s{h.v0_, h.v1_, h.v2_ ^ 0xff, h.v3_};
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

namespace {

// A copy of an image or a table whose file path is resolved against the context's
// folder, so that equal relative paths in drawings kept in different folders differ.
doc::EntityKind with_resolved_paths(const doc::EntityKind& kind, const std::optional<std::string>& folder) {
  doc::EntityKind copy = kind;
  resolve_entity_paths(copy, folder);
  return copy;
}

std::string common_rest_text(const doc::Common& c) {
  // Thickness counts to 6 decimals: 0.1234567 becomes "123457". The extrusion below is written
  // exactly.
  const double thickness = std::round(c.thickness() * 1000000.0);
  return transparency_compare_text(c.transparency) + "|" + (c.visible ? "true" : "false") + "|" +
         (std::isfinite(thickness) ? fmt::format("{:.0f}", thickness) : real_compare_text(thickness)) + "|" +
         vec3_compare_text(c.extrusion());
}

}  // namespace

std::uint64_t entity_compare_hash(CompareHashContext& ctx, const doc::EntityKind& kind, int depth) {
  SipHasher13 h;
  auto value = entity_kind_to_json_value(kind);
  Json j = value ? value->get() : Json(nullptr);
  if (kind.is<doc::Dimension>() && j.is_object()) {
    // Values derived from the rest: the anonymous block's name, the measured value and,
    // unless the user placed the text, its computed middle.
    j.erase("block");
    j.erase("measurement");
    if (!kind.get_if<doc::Dimension>()->user_text_pos) j.erase("textMid");
  }
  round_json_floats(j, 0);
  h.text(base::json_text(j));
  // depth is passed on unchanged; block_compare_hash adds one for the entities inside the block.
  if (const auto* ins = kind.get_if<doc::Insert>()) h.number(block_compare_hash(ctx, ins->block, depth));
  if (ctx.deep) {
    if (const auto* ml = kind.get_if<doc::MLeader>(); ml && ml->block)
      h.number(block_compare_hash(ctx, ml->block->block, depth));
    if (const auto* dim = kind.get_if<doc::Dimension>(); dim && dim->block)
      h.number(block_compare_hash(ctx, *dim->block, depth));
  }
  return h.finish();
}

std::uint64_t block_compare_hash(CompareHashContext& ctx, std::string_view name, int depth) {
  std::string key = base::ascii_to_lower(name);
  // A hit returns before anything is counted, so repeated inserts of a hashed block do not use up
  // the entity limit.
  if (auto it = ctx.memo.find(key); it != ctx.memo.end()) return it->second;
  const doc::SharedBlock block = doc::block_by_name(*ctx.drawing, name);
  SipHasher13 h;
  // Anonymous names differ between drawings for the same content.
  if (!(ctx.deep && block && block->name.starts_with('*'))) h.text(key);
  // An unknown block, or one at the depth limit, adds nothing beyond the name step above. This
  // also ends the recursion of a block that contains itself.
  if (block && depth < kCompareBlockDepth) {
    if (ctx.deep) {
      h.text(vec3_compare_text(block->base_point));
      h.write(std::string{char(block->units), char(block->explodable), char(block->scale_uniformly)});
      h.number(block->xref_path ? 1 : 0);
      if (block->xref_path) {
        std::string path = *block->xref_path;
        resolve_relative_path(path, ctx.folder);
        h.text(path);
      }
    }
    block->entities.for_each([&](const doc::Entity& e) {
      // This leaves just the callback, so for_each goes on and passes over the remaining entities.
      // The count spans all blocks hashed through the context. Values are fed in iteration order,
      // so the order of entities matters.
      if (ctx.entities_hashed >= kCompareHashedEntityLimit) return;
      ++ctx.entities_hashed;
      const bool has_path = e.kind.is<doc::Image>() || e.kind.is<doc::Table>();
      h.number(ctx.deep && has_path ? entity_compare_hash(ctx, with_resolved_paths(e.kind, ctx.folder), depth + 1)
                                    : entity_compare_hash(ctx, e.kind, depth + 1));
      h.number(properties_compare_hash(e));
      if (ctx.deep) h.text(common_rest_text(e.common));
    });
  }
  const std::uint64_t v = h.finish();
  ctx.memo.emplace(std::move(key), v);
  return v;
}

std::uint64_t properties_compare_hash(const doc::Entity& e) {
  SipHasher13 h;
  h.text(base::ascii_to_lower(e.common.layer));
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, doc::Color::ByLayer>) h.number(1);
        else if constexpr (std::is_same_v<C, doc::Color::ByBlock>) h.number(2);
        else if constexpr (std::is_same_v<C, doc::Color::Index>) h.number(0x300 + c.value);
        else h.number(0x4000000ull + (std::uint64_t{c.value.r} << 16) + (std::uint64_t{c.value.g} << 8) + c.value.b);
      },
      e.common.color.v);
  h.text(base::ascii_to_lower(e.common.linetype));
  h.text(lineweight_compare_text(e.common.lineweight));
  const double s = std::round(e.common.ltscale() * 1000000.0);
  // NaN and infinity have no defined integer conversion and share one fixed value. Negative scales
  // pass through the signed type first, because converting them straight to unsigned is undefined;
  // 0.5 gives 500000.
  h.number(std::isfinite(s) ? static_cast<std::uint64_t>(static_cast<std::int64_t>(s)) : 0x7ff0000000000000ull);
  return h.finish();
}

}  // namespace quodra::engine
