// Block references drawn through their block's geometry, built once and kept: a view
// of a space made of the directly drawn entities plus one instance (a transform) per
// block reference, and the cache of block geometry that survives from view to view
// while the blocks and the tables they are drawn with stay the same. An output that
// cannot draw instances expands them into one flat display list.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"
#include "render/display_list.h"
#include "render/render_options.h"

namespace quodra::render {

/// One block reference: which cached geometry, where, and for which entity.
struct BlockInstance {
  std::uint32_t geometry = 0;
  geom::Affine2 transform;
  std::uint64_t entity = 0;
};

struct InstancedDisplay {
  /// Everything not drawn through an instance, attributes of references included.
  DisplayList direct;
  /// Block geometry in block coordinates, shared with the cache.
  std::vector<std::shared_ptr<const DisplayList>> geometry;
  std::vector<BlockInstance> instances;
};

/// Block geometry by block and by the properties its references pass down (layer,
/// colour, linetype, lineweight, transparency, plot style) and by the scale's power of
/// two (curves are flattened finer for larger references). Emptied when the drawing's
/// tables change.
class BlockGeometryCache {
 public:
  std::size_t size() const;
  /// Geometry built since the cache was made.
  std::uint64_t builds() const { return builds_; }

  struct Entry {
    doc::SharedBlock block;  // held, so that its address is not reused while cached
    doc::Common style;
    int scale_power = 0;
    std::shared_ptr<const DisplayList> geometry;
  };

 private:
  friend InstancedDisplay render_model_instanced(const doc::Drawing&, const RenderOptions&, BlockGeometryCache&);
  std::unordered_map<const doc::BlockDefinition*, std::vector<Entry>> entries_;
  std::vector<doc::Layer> layers_;
  std::vector<doc::Linetype> linetypes_;
  std::uint64_t builds_ = 0;
};

/// Model space with its plain block references (one row and column, not annotative)
/// as instances; other entities drawn as a view draws them.
InstancedDisplay render_model_instanced(const doc::Drawing& drawing, const RenderOptions& options,
                                        BlockGeometryCache& cache);

/// The instances' geometry moved into place after the direct list, each primitive
/// carrying its reference's entity; instances stop once the points would pass the
/// budget (as a view's drawing stops at its point budget).
DisplayList expand_instances(const InstancedDisplay& view, std::uint64_t point_budget = 100000000);

}  // namespace quodra::render
