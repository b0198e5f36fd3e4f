// Per-kind explosion: polylines to lines and arcs, block references to their content,
// dimensions through their graphics record, multiline text to one text per line.
#include "render/explode.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/array_layout.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/mline_geometry.h"
#include "doc/entity/transform.h"
#include "geom/bulge.h"
#include "render/draw_entity.h"
#include "render/tolerance_frame.h"
#include "render/dim/dim_text.h"
#include "render/dimension_graphics.h"
#include "text/mtext_codes.h"
#include "text/text_codes.h"

namespace quodra::render {

namespace {

using geom::Vec2;

doc::Entity piece(const doc::Entity& src, doc::EntityKind k, bool keep_xdata = false) {
  doc::Entity e{doc::Handle{0}, src.common, std::move(k)};
  if (!keep_xdata) e.common.set_xdata({});
  return e;
}

void append_pieces(std::vector<doc::Entity>& out, std::vector<doc::Entity> pieces) {
  for (doc::Entity& e : pieces) out.push_back(std::move(e));
}

doc::EntityKind polyline_piece(const std::vector<Vec2>& pts) {
  if (pts.size() == 2) return doc::Line{{pts[0].x, pts[0].y, 0}, {pts[1].x, pts[1].y, 0}};
  doc::LwPolyline p;
  for (Vec2 q : pts) p.vertices.push_back({q});
  return p;
}

// Element lines keep their element's colour and linetype unless those defer to the
// multiline (ByLayer, ByBlock or no linetype named); caps and joints take the multiline's own.
void mline_explode_pieces(const doc::Entity& src, const doc::MLine& ml, std::vector<doc::Entity>& out) {
  const doc::MLineGeometry g = doc::mline_geometry(ml);
  for (const doc::MLinePiece& p : g.pieces) {
    doc::Entity e = piece(src, doc::Line{{p.start.x, p.start.y, 0}, {p.end.x, p.end.y, 0}});
    if (p.element < ml.def.elements.size()) {
      const doc::MLineElement& el = ml.def.elements[p.element];
      if (!el.color.is_by_layer() && !el.color.is_by_block()) e.common.color = el.color;
      const std::string_view lt = base::trim_ascii(el.linetype);
      if (!lt.empty() && !base::ascii_iequal(lt, "ByLayer") && !base::ascii_iequal(lt, "ByBlock"))
        e.common.linetype = el.linetype;
    }
    out.push_back(std::move(e));
  }
  append_pieces(out, exploded_segments(src, g.segments));
}

void explode_tolerance(const doc::Drawing& drawing, const doc::Entity& src, const doc::Tolerance& t,
                      std::vector<doc::Entity>& out) {
  const doc::FrameLayout layout = tolerance_frame_layout(drawing, t);
  for (const auto* pieces : {&layout.frame, &layout.symbols})
    for (const doc::FramePrimitive& p : *pieces)
      if (std::optional<doc::EntityKind> k = tolerance_frame_piece(p)) out.push_back(piece(src, std::move(*k)));
  for (doc::Text& text : tolerance_frame_texts(layout, tolerance_text_style(drawing, t)))
    out.push_back(piece(src, std::move(text)));
}

// The parts of a dimension that may differ in their properties.
enum class DimPart { DimLine, ExtLine1, ExtLine2, Background, Text };

// The paths of the graphics whose being marked (drawn after the text) equals `marked`,
// in path order, each with the properties of its part; as one Line per segment when
// `segments_as_lines`, else one entity per path.
template <class PropsOf>
void dimension_path_entities(const DimGraphics& g, bool marked, bool segments_as_lines, PropsOf props_of,
                             std::vector<doc::Entity>& out) {
  std::vector<bool> late(g.polylines.size(), false), second(g.polylines.size(), false);
  for (std::size_t i : g.after_text)
    if (i < late.size()) late[i] = true;
  for (std::size_t i : g.second_ext_lines)
    if (i < second.size()) second[i] = true;
  for (std::size_t i = 0; i < g.polylines.size(); ++i) {
    if (late[i] != marked || g.polylines[i].empty()) continue;
    const DimPart part = g.polyline_kinds[i] == 0 ? DimPart::DimLine
                         : second[i]                ? DimPart::ExtLine2
                                                    : DimPart::ExtLine1;
    const std::vector<Vec2>& pts = g.polylines[i];
    if (!segments_as_lines) {
      out.push_back(dimension_path_entity(props_of(part), pts));
      continue;
    }
    for (std::size_t k = 1; k < pts.size(); ++k)
      out.push_back(doc::Entity{doc::Handle{0}, props_of(part),
                                doc::Line{{pts[k - 1].x, pts[k - 1].y, 0}, {pts[k].x, pts[k].y, 0}}});
  }
}

// The graphics as entities in drawing order: the lines drawn before the text, the
// arrowhead solids, a filled text background, the lines drawn after the text (frames,
// boxes), then the middle-centre text with the given contents.
template <class PropsOf>
std::vector<doc::Entity> dimension_pieces(const DimGraphics& g, const doc::DimStyle& style, std::string contents,
                                          bool segments_as_lines, PropsOf props_of) {
  std::vector<doc::Entity> out;
  auto add = [&](DimPart part, doc::EntityKind k) {
    out.push_back(doc::Entity{doc::Handle{0}, props_of(part), std::move(k)});
  };
  auto lines = [&](bool after) { dimension_path_entities(g, after, segments_as_lines, props_of, out); };
  auto solid = [](Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    return doc::Solid{{doc::Vec3{a.x, a.y, 0}, doc::Vec3{b.x, b.y, 0}, doc::Vec3{c.x, c.y, 0}, doc::Vec3{d.x, d.y, 0}}};
  };
  lines(false);
  for (const auto& f : g.fills)
    if (f.size() == 3) add(DimPart::DimLine, solid(f[0], f[1], f[2], f[2]));
  if (style.text_fill == 2 && g.text_background.size() == 4) {
    const auto& q = g.text_background;
    add(DimPart::Background, solid(q[0], q[1], q[3], q[2]));
  }
  lines(true);
  if (!g.display_text.empty()) {
    doc::MText m = dimension_text_mtext(g, style);
    m.contents = std::move(contents);
    add(DimPart::Text, std::move(m));
  }
  return out;
}

// The dimension text of a block that another program draws: its MText formatting (stacked
// tolerances, fractions) kept, its percent codes read and written again in drawing-file
// form, so that a typed diameter sign becomes the code the measured one is and the reader
// shows its own sign rather than needing a font with the character. Underline and overline
// switches stay as written.
std::string block_text_contents(std::string_view text) {
  const std::u32string source = base::utf8_to_u32(text);  // the decoder counts in code points
  std::string out, run;
  for (const text::SourcedChar& c : text::decode_text_codes_with_sources(text)) {
    const std::u32string_view from = std::u32string_view(source).substr(c.start, c.end - c.start);
    // A symbol code the text already holds (%%p, %%d, %%c, %%nnn) is written as it stands,
    // so that readers draw their own symbol; only typed characters are turned into codes.
    const bool symbol_code = from.size() >= 3 && from[0] == U'%' && from[1] == U'%' && from[2] != U'%';
    if (c.ch != text::kSwitchItem && !symbol_code) {
      base::append_utf8(run, c.ch);
      continue;
    }
    out += text_to_dxf_percent_codes(run);
    run.clear();
    out += base::u32_to_utf8(from);
  }
  return out + text_to_dxf_percent_codes(run);
}

// A line per pair of neighbouring points, z kept. A closed outline also keeps its closing
// edge, which would otherwise be lost with the flag.
std::vector<doc::Entity> polyline3d_lines(const doc::Entity& source) {
  std::vector<doc::Entity> out;
  const auto* p3 = source.kind.get_if<doc::Polyline3d>();
  if (!p3) return out;
  for (std::size_t i = 1; i < p3->points.size(); ++i)
    out.push_back(piece(source, doc::Line{p3->points[i - 1], p3->points[i]}));
  if (p3->closed && p3->points.size() > 2) out.push_back(piece(source, doc::Line{p3->points.back(), p3->points.front()}));
  return out;
}

// One single-line text per line of the plain text, empty lines and an empty last one
// included: the first baseline one height below the insertion point across the text
// direction, each next 5/3 of the height further.
std::vector<doc::Entity> mtext_line_texts(const doc::Entity& source, const std::string& plain) {
  std::vector<doc::Entity> out;
  const auto* m = source.kind.get_if<doc::MText>();
  if (!m) return out;
  std::size_t start = 0, i = 0;
  for (;;) {
    std::size_t nl = plain.find('\n', start);
    std::string part = plain.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    double d = (5.0 / 3.0 * static_cast<double>(i) + 1.0) * m->height;
    doc::Text t;
    t.insert = {m->insert.x + d * std::cos(m->rotation - geom::kPi / 2), m->insert.y + d * std::sin(m->rotation - geom::kPi / 2), 0};
    t.height = m->height;
    t.rotation = m->rotation;
    t.style = m->style;
    t.value = std::move(part);
    out.push_back(piece(source, t));
    if (nl == std::string::npos) break;
    start = nl + 1;
    ++i;
  }
  return out;
}

}  // namespace

std::vector<doc::Entity> exploded_segments(const doc::Entity& source, std::span<const geom::Segment> segments) {
  std::vector<doc::Entity> out;
  out.reserve(segments.size());
  for (const geom::Segment& s : segments) {
    if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
      out.push_back(piece(source, doc::Line{{l->start.x, l->start.y, 0}, {l->end.x, l->end.y, 0}}));
    } else {
      const auto& a = std::get<geom::ArcSegment>(s).arc;
      out.push_back(piece(source, doc::Arc{{a.center.x, a.center.y, 0}, a.radius, a.start_angle, a.end_angle}));
    }
  }
  return out;
}

doc::Entity dimension_path_entity(const doc::Common& common, const std::vector<geom::Vec2>& chain) {
  return doc::Entity{doc::Handle{0}, common, polyline_piece(chain)};
}

std::vector<doc::Entity> explode_dimension(const doc::Drawing& drawing, const doc::Entity& entity) {
  const auto* dim = entity.kind.get_if<doc::Dimension>();
  if (!dim) return {};
  doc::DimStyle style;
  const DimGraphics g = dimension_graphics(drawing, *dim, &style, DimTextGeometry::Skipped);
  return dimension_pieces(g, style, text_to_dxf_percent_codes(g.display_text), false, [&](DimPart part) {
    // Extended data comes along; the explode loop decides what its pieces keep.
    doc::Common c = entity.common;
    if (part == DimPart::Background && !style.text_fill_color.is_by_block()) c.color = style.text_fill_color;
    return c;
  });
}

DimensionBlock dimension_block(const doc::Drawing& drawing, const doc::Dimension& dim, const std::string& layer) {
  doc::DimStyle style;
  const DimGraphics g = dimension_graphics(drawing, dim, &style, DimTextGeometry::Skipped);
  auto part = [&](doc::Color color) {
    doc::Common c = doc::default_common();
    c.layer = layer;
    c.color = color;
    return c;
  };
  DimensionBlock out;
  out.entities = dimension_pieces(g, style, block_text_contents(g.text), true, [&](DimPart p) {
    switch (p) {
      case DimPart::DimLine: return part(style.dim_line_color);
      case DimPart::ExtLine1:
      case DimPart::ExtLine2: return part(style.ext_line_color);
      case DimPart::Background: return part(style.text_fill_color);
      case DimPart::Text: break;
    }
    return part(style.text_color);
  });
  out.measurement = g.measurement;
  out.text_position = g.text_position;
  return out;
}

std::optional<std::vector<doc::Entity>> explode_associative_array(const doc::Drawing& drawing,
                                                                  const doc::Entity& entity) {
  const auto* ins = entity.kind.get_if<doc::Insert>();
  if (!ins) return std::nullopt;
  const std::optional<doc::ArrayParams> params = doc::associative_array_of(drawing, entity);
  const doc::SharedBlock array = params ? doc::block_by_name(drawing, ins->block) : nullptr;
  if (!array) return std::nullopt;
  const doc::SharedBlock source = doc::block_by_name(drawing, params->source);
  const geom::Affine2 t = doc::insert_transform(*ins, array->base_point.xy());
  std::vector<doc::Entity> out;
  array->entities.for_each([&](const doc::Entity& e) {
    doc::Entity c{e.handle, e.common, e.kind};
    doc::transform_entity(c.kind, t);
    const auto* item = c.kind.get_if<doc::Insert>();
    // An item showing the source block gives the source's objects; a replaced item
    // stays a reference to its own block.
    if (!item || !source || !base::ascii_iequal(item->block, params->source)) {
      out.push_back(std::move(c));
      return;
    }
    const geom::Affine2 at = doc::insert_transform(*item, source->base_point.xy());
    source->entities.for_each([&](const doc::Entity& x) {
      doc::Entity y{x.handle, x.common, x.kind};
      doc::transform_entity(y.kind, at);
      out.push_back(std::move(y));
    });
  });
  return out;
}

std::optional<std::vector<doc::Entity>> explode_entity(const doc::Drawing& drawing, const doc::Entity& source) {
  std::vector<doc::Entity> out;
  // An annotative entity explodes as it shows at the current scale, as a plain entity.
  doc::Entity entity = source;
  if (!entity.common.anno_scales().empty()) {
    const std::optional<double> f = annotation_factor(top_level_draw_state(drawing, source.handle.value), source);
    if (f && std::isfinite(*f) && *f > 0 && *f != 1.0) entity = doc::entity_at_anno_ratio(source, *f);
    entity.common.set_anno_scales({});
  }
  const doc::EntityKind& k = entity.kind;
  if (const auto* p = k.get_if<doc::LwPolyline>()) {
    append_pieces(out, exploded_segments(entity, geom::polyline_segments({p->vertices, p->closed})));
  } else if (const auto* p3 = k.get_if<doc::Polyline3d>(); p3 && p3->polyface) {
    for (const doc::Face3d& f : doc::polyface_faces(*p3)) out.push_back(piece(entity, f));
  } else if (k.get_if<doc::Polyline3d>()) {
    std::ranges::move(polyline3d_lines(entity), std::back_inserter(out));
  } else if (const auto* m = k.get_if<doc::MText>()) {
    std::ranges::move(mtext_line_texts(entity, text::mtext_to_plain_text(m->contents)), std::back_inserter(out));
  } else if (const auto* ins = k.get_if<doc::Insert>()) {
    if (std::optional<std::vector<doc::Entity>> items = explode_associative_array(drawing, entity)) {
      // The copies carry the handles of the blocks' own entities; pieces carry none.
      for (doc::Entity& item : *items) item.handle = doc::Handle{0};
      return items;
    }
    auto blk = doc::block_by_name(drawing, ins->block);
    if (!blk) return std::nullopt;
    geom::Affine2 t = doc::insert_transform(*ins, blk->base_point.xy());
    blk->entities.for_each([&](const doc::Entity& e) {
      doc::Entity c{doc::Handle{0}, e.common, e.kind};
      doc::transform_entity(c.kind, t);
      out.push_back(std::move(c));
    });
  } else if (k.is<doc::Dimension>()) {
    out = explode_dimension(drawing, entity);
  } else if (const auto* ml = k.get_if<doc::MLine>()) {
    mline_explode_pieces(entity, *ml, out);
  } else if (const auto* h = k.get_if<doc::Helix>()) {
    out.push_back(piece(entity, doc::helix_spline(*h)));
  } else if (const auto* tol = k.get_if<doc::Tolerance>()) {
    explode_tolerance(drawing, entity, *tol, out);
  } else if (const auto* r = k.get_if<doc::Region>()) {
    append_pieces(out, exploded_segments(entity, doc::region_boundary_segments(*r)));
  } else {
    return std::nullopt;
  }
  return out;
}

}  // namespace quodra::render
