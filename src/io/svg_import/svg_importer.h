// The state of one SVG import and the steps that the element and path readers share.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "io/svg_import/svg_values.h"

namespace quodra::io {

/// What an import leaves out, in the order of its note.
enum class LeftOutKind : std::uint8_t { Text, RasterImage, UseCopy, StyleSheet, RoundedRect };
inline constexpr std::size_t kSvgLeftOutKinds = 5;

using SvgResult = std::expected<void, std::string>;

struct SvgImporter {
  doc::Drawing drawing = doc::new_metric_drawing();
  std::vector<geom::Affine2> matrices{geom::Affine2::identity()};
  std::string current_layer = "0";
  std::vector<std::string> layer_names{"0"};
  std::uint64_t element_count = 0;
  std::uint64_t geometry_budget = 0;
  std::uint64_t skip_depth = 0;
  std::array<std::uint64_t, kSvgLeftOutKinds> left_out{};
  std::uint8_t next_layer_color = 1;

  const geom::Affine2& matrix() const { return matrices.back(); }
  void count_left_out(LeftOutKind kind) { ++left_out[static_cast<std::size_t>(kind)]; }
};

/// True for the elements whose whole content an import ignores.
bool svg_skipped_name(std::string_view name);

/// Adds an entity on the current layer in model space, within the element limit and the
/// geometry budget.
SvgResult add_svg_entity(SvgImporter& im, doc::EntityKind kind);

/// A tag that is not a group (or a group written as an empty tag): its shape, if any.
SvgResult import_svg_element(SvgImporter& im, const SvgElement& element);

/// The entities of a path's data.
SvgResult import_svg_path(SvgImporter& im, const SvgElement& element);

}  // namespace quodra::io
