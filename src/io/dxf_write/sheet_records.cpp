// VIEWPORT, IMAGE and ACAD_TABLE records.
#include <cmath>


#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "render/paper_sizes.h"

namespace quodra::io {

namespace {

// 1000 key, 1002 "{", the entries' texts, 1002 "}"; nothing for no entries.
std::vector<dxf::DxfPair> keyed_group(std::string_view key, std::vector<std::string_view> texts) {
  std::vector<dxf::DxfPair> out;
  if (texts.empty()) return out;
  // The extra three are the key and the two braces, so two texts make five pairs.
  out.reserve(texts.size() + 3);
  out.push_back(dxf::DxfPair::text(1000, key));
  out.push_back(dxf::DxfPair::text(1002, "{"));
  for (std::string_view t : texts) out.push_back(dxf::DxfPair::text(1000, t));
  out.push_back(dxf::DxfPair::text(1002, "}"));
  return out;
}

}  // namespace

// Builds only the pairs that follow the entity head, so write_image can append them after
// write_entity_head. The definition handle goes under 340 and the reactor handle under 360.
std::vector<dxf::DxfPair> write_image_body_pairs(const doc::Image& img, std::string_view definition,
                                                 std::string_view reactor) {
  PairList w;
  w.push_int_pair(90, 0);
  w.push_point_pairs(10, img.insert);
  w.push_point_pairs(11, img.u);
  w.push_point_pairs(12, img.v);
  w.push_point2_pairs(13, img.size.x, img.size.y);
  w.text(340, definition);
  w.push_int_pair(70, img.display);
  w.push_int_pair(280, img.clipping ? 1 : 0);
  // Only the upper end is capped here and in the next two lines: 140 is written as 100.
  w.push_int_pair(281, std::min<std::int64_t>(img.brightness, 100));
  w.push_int_pair(282, std::min<std::int64_t>(img.contrast, 100));
  w.push_int_pair(283, std::min<std::int64_t>(img.fade, 100));
  w.text(360, reactor);
  // Boundary type 1 is a rectangle given by two opposite corners, 2 a polygon. Two clip points
  // therefore stay a rectangle, and three or more make a polygon.
  w.push_int_pair(71, img.clip.size() < 3 ? 1 : 2);
  // With no usable boundary the whole image is the rectangle. Pixel centres lie on whole numbers,
  // so its edges are half a pixel out: 640 by 480 runs from (-0.5, -0.5) to (639.5, 479.5). The
  // count under 91 must match the number of 14 points in either branch.
  if (img.clip.size() < 2) {
    w.push_int_pair(91, 2);
    w.push_point2_pairs(14, -0.5, -0.5);
    w.push_point2_pairs(14, img.size.x - 0.5, img.size.y - 0.5);
  } else {
    w.push_int_pair(91, std::int64_t(img.clip.size()));
    for (const geom::Vec2& p : img.clip) w.push_point2_pairs(14, p.x, p.y);
  }
  // The list is a member of the local writer, so without the move it would be copied.
  return std::move(w.out);
}

std::vector<dxf::DxfPair> viewport_frozen_xdata(std::span<const std::string> layers) {
  return keyed_group("VPFROZEN", std::vector<std::string_view>(layers.begin(), layers.end()));
}

std::vector<dxf::DxfPair> viewport_colors_xdata(std::span<const std::pair<std::string, doc::Color>> colors) {
  // Owns the colour names that the views in texts point into. It is filled completely before a
  // view is taken, since growing it could move the strings, and it must outlive the keyed_group
  // call.
  std::vector<std::string> names;
  names.reserve(colors.size());
  for (const auto& [layer, c] : colors) names.push_back(doc::color_display_name(c));
  std::vector<std::string_view> texts;
  // Texts alternate layer and colour, so two layers give four texts and, with key and braces,
  // seven pairs.
  texts.reserve(2 * colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    texts.push_back(colors[i].first);
    texts.push_back(names[i]);
  }
  return keyed_group("VPCOLORS", std::move(texts));
}

std::vector<dxf::DxfPair> viewport_plot_styles_xdata(std::span<const std::pair<std::string, std::string>> styles) {
  std::vector<std::string_view> texts;
  texts.reserve(2 * styles.size());
  for (const auto& [layer, style] : styles) {
    texts.push_back(layer);
    texts.push_back(style);
  }
  return keyed_group("VPPSTYLES", std::move(texts));
}

namespace {

// The sheet viewport made up for a layout that has none, sized to the sheet at the page
// setup's scale and marked as made by the program.
void write_overall_viewport(EntityWriteArgs& a, const doc::Entity& e) {
  // The map leads from a viewport's handle to a layout index. Most callers' viewports may have no
  // entry; then, or when the index is past the layouts, nothing is written.
  const auto it = a.ctx.overall_viewport_layouts.find(e.handle.value);
  if (it == a.ctx.overall_viewport_layouts.end() || it->second >= a.drawing.layouts.size()) return;
  const doc::DrawingLayout& l = a.drawing.layouts[it->second];
  const std::optional<render::SheetInfo> sheet = render::layout_sheet_size(a.drawing, l.name);
  const double sw = sheet ? sheet->size.x : 12.0, sh = sheet ? sheet->size.y : 9.0;
  const double ps = l.plot_settings.scale;
  // A scale that is zero, negative or not finite counts as 1, as does scale to fit, which keeps
  // the divisions below finite for a finite sheet. A 12 by 9 sheet at scale 0.5 becomes 24 by 18,
  // centred on (12, 9).
  const double s = l.plot_settings.scale_to_fit || !(std::isfinite(ps) && ps > 0.0) ? 1.0 : ps;
  const double width = sw / s, height = sh / s, cx = width * 0.5, cy = height * 0.5;
  DxfPairWriter& w = a.w;
  w.text(0, "VIEWPORT");
  w.text(5, w.new_handle());
  w.text(330, a.owner);
  w.text(100, "AcDbEntity");
  w.push_int_pair(67, 1);
  w.text(8, "0");
  w.text(100, "AcDbViewport");
  w.push_point_pairs(10, cx, cy, 0.0);
  w.real(40, width);
  w.real(41, height);
  w.push_int_pair(68, 1);
  w.push_int_pair(69, 1);
  // View centre and view height repeat the paper centre and height, so the sheet is shown at its
  // own size.
  w.push_point2_pairs(12, cx, cy);
  w.real(45, height);
  w.push_int_pair(90, 32768);
  w.text(1001, "VANTEL");
  w.text(1000, "PAPERVIEW");
}

void write_viewport(EntityWriteArgs& a, const doc::Entity& e, const doc::Viewport& v) {
  // The made-up sheet viewport has to precede this record, and the call adds nothing for viewports
  // without a map entry.
  write_overall_viewport(a, e);
  DxfPairWriter& w = a.w;
  write_entity_head(a, "VIEWPORT", handle_text(e.handle.value), e.common, "AcDbViewport");
  w.push_point_pairs(10, v.center);
  w.real(40, v.width);
  w.real(41, v.height);
  // Off is 0, and an id of 0 still counts as on by writing 1. An id of 40000 gives 32767 here,
  // while 69 carries it unchanged.
  w.push_int_pair(68, v.on ? (v.id == 0 ? 1 : std::min<std::int64_t>(v.id, 32767)) : 0);
  w.push_int_pair(69, v.id);
  w.push_point2_pairs(12, v.view_center.x, v.view_center.y);
  w.real(45, v.view_height);
  // A clip boundary that was erased, or the viewport itself, would leave a reference to
  // nothing (or a loop) that other readers reject: the viewport is then written unclipped.
  const bool clipped = v.clip && *v.clip != e.handle && a.ctx.references.holds_space_entity(a.drawing, *v.clip);
  std::int64_t flags = 0;
  // This bit is missing only when the viewport is off and content_version_given is set. A viewport
  // that is on and locked, without a clip, gets 0xC000, or 49152.
  if (!(!v.on && a.ctx.content_version_given)) flags |= 0x8000;
  if (v.locked) flags |= 0x4000;
  if (!v.on) flags |= 0x20000;
  if (clipped) flags |= 0x10000;
  w.push_int_pair(90, flags);
  if (clipped) w.handle(340, v.clip->value);
  for (const std::string& name : v.frozen_layers) {
    // The keys are upper-case names, as write_layer_table stores them, so the LAYER table must be
    // written first. A name not found gets no 331 pair.
    auto it = w.layer_handles.find(base::ascii_to_upper(name));
    if (it != w.layer_handles.end()) w.text(331, it->second);
  }
  write_kept_xdata(w, xdata_of(e.common));
  // Leaves before the application name, so that no empty group is written under it.
  if (v.frozen_layers.empty() && v.layer_colors.empty() && v.layer_plot_styles.empty()) return;
  // Per-viewport layer colours and plot styles have no DXF group of their own; the
  // frozen layers are listed by name too, so that a layer missing from the table (whose
  // handle could not be written) stays frozen in the viewport.
  w.text(1001, "VANTEL");
  auto put = [&](std::vector<dxf::DxfPair> group) {
    for (dxf::DxfPair& p : group) w.pair(std::move(p));
  };
  // An empty list yields no pairs, so the three calls need no checks of their own.
  put(viewport_frozen_xdata(v.frozen_layers));
  put(viewport_colors_xdata(v.layer_colors));
  put(viewport_plot_styles_xdata(v.layer_plot_styles));
}

void write_image(EntityWriteArgs& a, const doc::Entity& e, const doc::Image& img) {
  // Without an entry there are no definition and reactor handles to point at, so the whole record
  // is left out.
  auto it = a.ctx.image_definitions.image_handles.find(e.handle.value);
  if (it == a.ctx.image_definitions.image_handles.end()) return;
  DxfPairWriter& w = a.w;
  write_entity_head(a, "IMAGE", handle_text(e.handle.value), e.common, "AcDbRasterImage");
  for (dxf::DxfPair& p : write_image_body_pairs(img, it->second.first, it->second.second)) w.pair(std::move(p));
  write_kept_xdata(w, xdata_of(e.common));
}

}  // namespace

// Picks the writer by the kind the entity holds; an entity of another kind writes nothing.
void write_sheet_entity(EntityWriteArgs& a, const doc::Entity& e) {
  if (const auto* v = e.kind.get_if<doc::Viewport>()) write_viewport(a, e, *v);
  else if (const auto* i = e.kind.get_if<doc::Image>()) write_image(a, e, *i);
  else if (const auto* t = e.kind.get_if<doc::Table>()) write_table_record(a, e, *t);
}

}  // namespace quodra::io
