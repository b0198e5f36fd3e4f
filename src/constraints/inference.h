// Relations that already hold (touching ends, parallel or square lines, horizontal and
// vertical lines, concentric or tangent circles, equal sizes) proposed as constraints,
// for a set of objects or for what an edit touched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::constraints {

struct InferenceSettings {
  std::vector<std::string> kind_names;  // display names of the kinds that may be proposed; empty: none
  double distance_tolerance = 0.05;     // drawing units
  double angle_tolerance = 1.0;         // degrees
};

/// A straight piece for inference: a line as a whole, or segment `index` of a polyline,
/// from `start` to `end`.
struct SegmentRef {
  bool polyline = false;
  std::uint32_t index = 0;
  geom::Vec2 start, end;
};
/// The polyline segments i in [first, last) of the ring of the first n vertices (the
/// one after the last is vertex 0), as chords: bulges play no part.
std::vector<SegmentRef> polyline_segment_refs(std::span<const geom::PolyVertex> vertices, std::size_t n,
                                              std::size_t first, std::size_t last);

/// At most 2000 proposals, ids 0, in the order the relations are searched.
std::vector<doc::Constraint> infer_constraints(const doc::Drawing& d, std::span<const doc::Handle> handles,
                                               const InferenceSettings& settings);
/// The relations between edited objects and their neighbours, and points of edited
/// objects that landed on another object, its midpoint or its centre.
std::vector<doc::Constraint> infer_constraints_after_edit(const doc::Drawing& d, std::span<const doc::Handle> edited,
                                                          std::span<const doc::Handle> neighbours,
                                                          const InferenceSettings& settings);

struct AutoconstrainResult {
  std::vector<std::uint32_t> ids;
  bool stopped = false;  // ended before every proposal was tried
};
/// Offers the proposals one by one; those the constraint system accepts stay in `d`.
AutoconstrainResult autoconstrain_entities(doc::Drawing& d, std::span<const doc::Handle> handles,
                                           const InferenceSettings& settings);

}  // namespace quodra::constraints
