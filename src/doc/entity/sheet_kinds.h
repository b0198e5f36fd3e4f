// Geometry records of paper-space viewports, raster images, tables and entities of
// types that are not modelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/common.h"
#include "doc/handle.h"

namespace quodra::doc {

struct Viewport {
  Vec3 center;
  double width = 0.0;
  double height = 0.0;
  Vec2 view_center;
  double view_height = 0.0;
  std::uint32_t id = 0;
  bool locked = false;
  std::vector<std::string> frozen_layers;
  std::vector<std::pair<std::string, Color>> layer_colors;
  std::vector<std::pair<std::string, std::string>> layer_plot_styles;
  std::optional<Handle> clip;  // absent for a rectangular viewport
  bool on = true;
  friend bool operator==(const Viewport&, const Viewport&);
};

struct Image {
  Vec3 insert;
  Vec3 u{1.0, 0.0, 0.0};  // one pixel along the image's x direction
  Vec3 v{0.0, 1.0, 0.0};  // one pixel along its y direction
  Vec2 size;              // pixels
  std::string path;
  std::string name;
  std::vector<Vec2> clip;
  bool clipping = false;
  std::uint16_t display = 0;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;
  Vec2 pixel_size{1.0, 1.0};
  std::uint8_t resolution_units = 0;
  friend bool operator==(const Image&, const Image&);
};

struct TableCell {
  std::string text;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> merged;  // rows, columns; 0 counts as 1
  std::string style;
  std::optional<std::string> formula;
  std::optional<double> text_height;  // absent: the table's
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

enum class BreakDirection : std::uint8_t { Right, Left, Down };

struct TableBreak {
  bool enabled = false;
  BreakDirection direction = BreakDirection::Right;
  bool repeat_top = false;
  bool repeat_bottom = false;
  double height = 0.0;
  std::vector<double> heights;
  double spacing = 0.0;
  std::vector<Vec2> offsets;
  friend bool operator==(const TableBreak&, const TableBreak&);
};

struct DataLink {
  std::string path;
  std::uint64_t start_row = 0;
  friend bool operator==(const DataLink&, const DataLink&) = default;
};

/// Column and row counts are the sizes of col_widths and row_heights; cells row by row.
struct Table {
  Vec3 insert;  // top left corner
  std::vector<double> col_widths;
  std::vector<double> row_heights;
  std::vector<std::vector<TableCell>> cells;
  std::string style = "Standard";
  double text_height = 0.18;
  bool title = true;
  bool header = true;
  std::vector<std::string> row_styles;
  std::optional<TableBreak> breaks;
  std::optional<DataLink> data_link;
  friend bool operator==(const Table&, const Table&);
};

/// An entity of a type that is not modelled, kept as its DXF type name and groups.
struct Unknown {
  std::string dxf_type;
  std::vector<RawTag> tags;
  friend bool operator==(const Unknown&, const Unknown&);
};

}  // namespace quodra::doc
