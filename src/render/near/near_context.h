// The near context: a shared snapshot of the drawing state that block geometry in
// picking, snapping and culling depends on, with its per-block caches, handed out from
// a small process-wide cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing.h"

namespace quodra::render {

struct BlockNearGeometry;  // one block's per-entity pick boxes
struct BlockTextMargins;   // how far one block's texts reach beyond its geometry

/// A block definition expanded at a nesting depth: the definition by the identity of its
/// shared object (which changes whenever the block does).
struct BlockDepthKey {
  const doc::BlockDefinition* block = nullptr;
  std::uint64_t depth = 0;
  friend bool operator==(const BlockDepthKey&, const BlockDepthKey&) = default;
};

struct BlockDepthKeyHash {
  std::size_t operator()(const BlockDepthKey& k) const noexcept {
    return std::hash<const void*>{}(k.block) ^ (std::hash<std::uint64_t>{}(k.depth) * 0x9E3779B97F4A7C15ull);
  }
};

/// The snapshot never changes after the build; only the two caches grow, each under its
/// own lock, which is never taken while the process-wide cache's lock is held.
struct NearContext {
  std::vector<doc::DimStyle> dim_styles;
  std::vector<std::string> hidden_layers;
  std::vector<doc::TextStyle> text_styles;
  std::string font_alt;
  std::string font_fallback;
  double anno_factor = 1.0;
  bool anno_all_visible = true;
  std::unordered_set<const doc::BlockDefinition*> known_blocks;
  std::map<std::string, doc::SharedBlock> blocks;
  double dimscale = 1.0;
  double marker_size = 0.0;
  std::int64_t attmode = 1;

  std::mutex geometry_mu;
  std::unordered_map<BlockDepthKey, std::shared_ptr<const BlockNearGeometry>, BlockDepthKeyHash> geometry_cache;
  std::mutex margins_mu;
  std::unordered_map<BlockDepthKey, std::shared_ptr<const BlockTextMargins>, BlockDepthKeyHash> margins_cache;
};

/// A header variable as a real: Int converted, Real as is, Text trimmed and parsed;
/// a Point, an unparsable text, a missing or non-finite value give the default.
double header_real(const doc::HeaderMap& header, std::string_view name, double fallback);

/// The size that pads points in near tests: PDSIZE when it is positive and the marker
/// (PDMODE) has a fixed size, else 0.
double point_marker_size(const doc::Drawing& drawing);

/// The current FONTALT and FONTFALLBACK settings.
std::pair<std::string, std::string> font_settings_snapshot();

/// Drawing units per paper unit of the current annotation scale, and ANNOALLVISIBLE.
std::pair<double, bool> annotation_display_state(const doc::Drawing& drawing);

/// Whether the context's snapshot equals the drawing's state now.
bool near_context_matches(const NearContext& context, const doc::Drawing& drawing);

/// A context matching the drawing's current state: from the process-wide cache (at
/// most two contexts, most recently used last) or built under its lock.
std::shared_ptr<NearContext> near_context_cached(const doc::Drawing& drawing);

}  // namespace quodra::render
