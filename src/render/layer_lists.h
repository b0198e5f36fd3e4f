// Model space kept as one display list per layer, so that switching a layer off, on,
// freezing or thawing it redraws without drawing the other layers' objects again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "render/display_list.h"
#include "render/render_options.h"

namespace quodra::render {

/// True when model space of the two drawings is drawn alike but for their layer tables:
/// the same objects and the same tables, header, blocks and reference edit (which fades
/// what it does not edit) they are drawn with.
bool differs_only_in_layers(const doc::Drawing& a, const doc::Drawing& b);

class LayerDisplayLists {
 public:
  /// Brings the lists up to the drawing's model space and returns how many groups were
  /// drawn again. Top-level objects are grouped by their own layer; a group is drawn
  /// again only when its layer record changed (a group on a layer that is off or frozen
  /// is kept empty). Objects that draw block content (references, dimensions, leaders,
  /// tables) form one group of their own, drawn again when any layer changes, since
  /// their content may lie on any layer. Any other change of the drawing (objects,
  /// blocks, styles, header) draws everything again.
  std::size_t update(const doc::Drawing& drawing, const RenderOptions& options);

  /// The lists of every group merged in draw order: the list render_view gives for
  /// model space, up to where its points lie in the point arrays (text boxes, glyph
  /// records and plot-style work are not kept here; the lists are for the canvas).
  /// Kept up to date by `update`, which re-merges only the groups it drew again.
  const DisplayList& shown() const { return shown_; }

  std::size_t group_count() const { return groups_.size(); }

 private:
  struct Group {
    std::string folded_layer;  // empty for the composite group
    std::optional<doc::Layer> record;
    std::vector<const doc::Entity*> entities;
    std::vector<std::uint32_t> entity_seq;  // draw position of each entity
    DisplayList list;
    std::vector<std::uint32_t> primitive_seq;  // draw position of each primitive's entity
  };
  bool same_context(const doc::Drawing& d) const;
  void regroup(const doc::Drawing& d);
  void draw(Group& g, const doc::Drawing& d, const RenderOptions& options) const;
  void compose_all();
  void recompose(const std::vector<std::uint32_t>& changed);
  std::size_t live_points() const;

  std::vector<Group> groups_;
  std::vector<std::uint32_t> owner_;  // the group of each object, in draw order
  std::vector<doc::SharedChunk> chunks_;  // keeps the grouped entities alive
  std::shared_ptr<const doc::Drawing> context_;  // the drawing as last drawn, minus its layers
  std::vector<doc::Layer> layers_seen_;
  DisplayList shown_;
  std::vector<std::uint32_t> shown_seq_, shown_group_;  // draw position and group of each shown primitive
  std::size_t shown_points_ = 0;
};

}  // namespace quodra::render
