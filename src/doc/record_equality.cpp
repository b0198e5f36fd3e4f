/*
 * Decides whether two entities, or two whole stores of them, hold the same data. entity_store_eq
 * pairs the entities by position and hands each pair to entity_eq, which checks handle and common
 * fields and leaves the kind to entity_geometry_eq; that picks the comparison for the concrete
 * type. Larger records reuse the comparisons of the records inside them, and the operators at the
 * end forward to the same functions, so == and the named form agree. No tolerance is applied here,
 * and lists must match in order. Fields are listed by hand, so a field added to a record takes no
 * part until it is added here too.
 */
#include "doc/record_equality.h"

#include <optional>
#include <type_traits>

namespace quodra::doc {

namespace {

// Both absent, or both present and equal by `eq`.
template <class T, class Eq>
bool optional_eq(const std::optional<T>& a, const std::optional<T>& b, Eq eq) {
  // One present and one absent is a difference, even if the present value is a default one.
  if (a.has_value() != b.has_value()) return false;
  // From here both are present or both absent, so testing a alone is enough before both are
  // dereferenced.
  return !a || eq(*a, *b);
}

// Same length, then element by element in order.
template <class T, class Eq>
bool list_eq(const std::vector<T>& a, const std::vector<T>& b, Eq eq) {
  // Besides being quick, this keeps b[i] within bounds in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!eq(a[i], b[i])) return false;
  // Two empty lists are equal.
  return true;
}

// Loops with the same vertices still differ when their sources, their edges or the
// flattened-splines flag differ.
bool hatch_loop_eq(const HatchLoop& a, const HatchLoop& b) {
  return a.vertices == b.vertices && a.outer == b.outer && a.sources == b.sources && a.edges == b.edges &&
         a.splines_flattened == b.splines_flattened;
}

// The snap and the handle count along with the point, so the same point tied to another entity is
// a difference.
bool dim_assoc_item_eq(const DimAssoc& a, const DimAssoc& b) {
  return a.point == b.point && a.handle == b.handle && a.snap == b.snap;
}

}  // namespace

// Compares the sequence of entities and not how it is divided: a store with chunks of 2 and 3 can
// equal one with a single chunk of 5.
bool entity_store_eq(const EntityStore& a, const EntityStore& b) {
  // Also needed for correctness: the loop stops as soon as one side runs out, which proves
  // equality only when both hold the same number of entities.
  if (a.count() != b.count()) return false;
  // Two cursors at the same pace; chunks are never empty, but pass over any that is.
  const auto& ca = a.chunks();
  const auto& cb = b.chunks();
  // ia and ib are chunk numbers, ja and jb positions within those chunks. With chunks of 2 and 3
  // against one of 5, the third step compares chunk 1, position 0 with chunk 0, position 2.
  std::size_t ia = 0, ja = 0, ib = 0, jb = 0;
  for (;;) {
    while (ia < ca.size() && ja >= ca[ia]->entities.size()) ++ia, ja = 0;
    while (ib < cb.size() && jb >= cb[ib]->entities.size()) ++ib, jb = 0;
    // With equal counts both sides end together, so reaching one end means that every pair has
    // matched.
    if (ia == ca.size() || ib == cb.size()) return true;
    // The cursors must have passed any finished or empty chunk by now, or these indexes would run
    // past its end.
    if (!entity_eq(*ca[ia]->entities[ja], *cb[ib]->entities[jb])) return false;
    ++ja, ++jb;
  }
}

// The handle is part of the comparison, so a copy with the same shape and properties under a new
// handle is not equal. Use entity_geometry_eq to compare the shape alone.
bool entity_eq(const Entity& a, const Entity& b) {
  return a.handle == b.handle && a.common == b.common && entity_geometry_eq(a.kind, b.kind);
}

bool entity_geometry_eq(const EntityKind& a, const EntityKind& b) {
  // Must come before the visit: b is then read as the type held by a, and that is possible only
  // when both hold the same kind.
  if (a.tag() != b.tag()) return false;
  return a.visit([&](const auto& x) -> bool {
    using T = std::remove_cvref_t<decltype(x)>;
    // The pointer is dereferenced unchecked, relying on equal tags meaning the same held type.
    const T& y = *b.get_if<T>();
    // The choice is made while compiling, since a branch names fields that other kinds do not
    // have. Ray and XLine are both viewed as RayLine and share one comparison; the tag test has
    // already told them apart. AttDef uses the comparison that also serves the attributes of an
    // insert.
    if constexpr (std::is_same_v<T, Line>) return line_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, XLine>)
      return line_geometry_eq(static_cast<const RayLine&>(x), static_cast<const RayLine&>(y));
    else if constexpr (std::is_same_v<T, Point>) return x.p == y.p && x.angle == y.angle;
    else if constexpr (std::is_same_v<T, Circle>) return x.center == y.center && x.radius == y.radius;
    else if constexpr (std::is_same_v<T, Arc>) return arc_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Ellipse>) return ellipse_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, LwPolyline>) return lwpolyline_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Polyline3d>) return polyline3d_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Spline>) return spline_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Helix>) return helix_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Text>) return text_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, MText>) return mtext_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, AttDef>) return attdef_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Insert>) return insert_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Dimension>) return dimension_eq(x, y);
    else if constexpr (std::is_same_v<T, MLine>) return mline_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Leader>) return leader_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, MLeader>) return mleader_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Hatch>) return hatch_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace>) return x.corners == y.corners;
    else if constexpr (std::is_same_v<T, Face3d>) return x.corners == y.corners && x.hidden_edges == y.hidden_edges;
    else if constexpr (std::is_same_v<T, Region>) return region_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Viewport>) return viewport_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Image>) return image_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Wipeout>) return x.boundary == y.boundary;
    else if constexpr (std::is_same_v<T, Table>) return table_geometry_eq(x, y);
    else if constexpr (std::is_same_v<T, Tolerance>) return tolerance_geometry_eq(x, y);
    else {
      // The condition depends on T, so it fails only for a kind that no branch above accepts. A
      // newly added kind therefore stops the build until it is given a comparison.
      static_assert(std::is_same_v<T, Unknown>, "every kind has its equality");
      return unknown_geometry_eq(x, y);
    }
  });
}

// The ends are compared in order, so the same segment drawn from the other end is a different
// line.
bool line_geometry_eq(const Line& a, const Line& b) { return a.a == b.a && a.b == b.b; }

// The direction is compared as stored, without normalising, so two directions of different length
// differ even when they point the same way.
bool line_geometry_eq(const RayLine& a, const RayLine& b) { return a.base == b.base && a.dir == b.dir; }

// Angles are compared as stored: a start of 0 and a start one full turn later differ, though they
// mark the same place.
bool arc_geometry_eq(const Arc& a, const Arc& b) {
  return a.center == b.center && a.radius == b.radius && a.start == b.start && a.end == b.end;
}

// The stored definition is compared, so one curve described by the opposite major axis counts as
// different.
bool ellipse_geometry_eq(const Ellipse& a, const Ellipse& b) {
  return a.center == b.center && a.major == b.major && a.ratio == b.ratio && a.start == b.start && a.end == b.end;
}

// A closed polyline and an open one that repeats its first vertex at the end look alike but are
// not equal.
bool lwpolyline_geometry_eq(const LwPolyline& a, const LwPolyline& b) {
  return a.vertices == b.vertices && a.closed == b.closed && a.const_width == b.const_width &&
         a.elevation == b.elevation && a.plinegen == b.plinegen;
}

// A polyface mesh's faces are part of its geometry too.
bool polyline3d_geometry_eq(const Polyline3d& a, const Polyline3d& b) {
  return a.points == b.points && a.closed == b.closed && a.polyface == b.polyface && a.faces == b.faces;
}

// The tangents and the tolerance are compared here as parameters of the fit, whether or not the
// spline has fit points.
bool fit_options_eq(const geom::FitOptions& a, const geom::FitOptions& b) {
  return a.knots == b.knots && a.start_tangent == b.start_tangent && a.end_tangent == b.end_tangent &&
         a.tolerance == b.tolerance;
}

// Control data and fit data both count. Two splines that trace one curve with different knots, or
// of which only one keeps its fit points, are not equal.
bool spline_geometry_eq(const Spline& a, const Spline& b) {
  return a.degree == b.degree && a.knots == b.knots && a.control == b.control && a.weights == b.weights &&
         a.fit == b.fit && a.closed == b.closed && fit_options_eq(a.fit_opts, b.fit_opts);
}

// Turns, height and constrain are all compared, even where two of them would settle the third.
bool helix_geometry_eq(const Helix& a, const Helix& b) {
  return a.center == b.center && a.base_radius == b.base_radius && a.top_radius == b.top_radius &&
         a.height == b.height && a.turns == b.turns && a.start_angle == b.start_angle && a.ccw == b.ccw &&
         a.constrain == b.constrain;
}

// Both insert and align_pt are compared whatever halign and valign say, so a change to either
// point is always seen.
bool text_geometry_eq(const Text& a, const Text& b) {
  return a.insert == b.insert && a.align_pt == b.align_pt && a.height == b.height && a.value == b.value &&
         a.rotation == b.rotation && a.width_factor == b.width_factor && a.oblique == b.oblique &&
         a.style == b.style && a.halign == b.halign && a.valign == b.valign;
}

// The common height and the list of heights are both compared, whatever auto_height says.
bool mtext_columns_eq(const MTextColumns& a, const MTextColumns& b) {
  return a.kind == b.kind && a.count == b.count && a.gutter == b.gutter && a.height == b.height &&
         a.auto_height == b.auto_height && a.heights == b.heights && a.flow_reversed == b.flow_reversed;
}

bool mtext_geometry_eq(const MText& a, const MText& b) {
  // The mask setting does not switch off the rest: colour and scale are compared whatever its
  // value.
  const auto background_eq = [](const MTextBackground& x, const MTextBackground& y) {
    return x.mask == y.mask && x.color == y.color && x.scale == y.scale;
  };
  // The contents are compared as stored, so texts that would look the same but are written
  // differently are not equal. Missing columns or a missing background equal only another missing
  // one.
  return a.insert == b.insert && a.height == b.height && a.width == b.width && a.attach == b.attach &&
         a.rotation == b.rotation && a.style == b.style && a.contents == b.contents &&
         a.line_spacing == b.line_spacing && a.line_spacing_exact == b.line_spacing_exact &&
         optional_eq(a.columns, b.columns, mtext_columns_eq) && optional_eq(a.background, b.background, background_eq);
}

bool attrib_props_eq(const AttribProps& a, const AttribProps& b) {
  return a.layer == b.layer && a.color == b.color && a.linetype == b.linetype && a.lineweight == b.lineweight;
}

// Serves attribute definitions and the attributes attached to an insert. The multiline part is
// compared in addition to the plain text, so an attribute with one never equals an attribute
// without.
bool attdef_geometry_eq(const Attrib& a, const Attrib& b) {
  const auto multiline_eq = [](const MultilineAttrib& x, const MultilineAttrib& y) {
    return mtext_geometry_eq(x.mtext, y.mtext) && x.read_as == y.read_as;
  };
  return a.tag == b.tag && text_geometry_eq(a.text, b.text) && a.invisible == b.invisible &&
         a.constant == b.constant && a.prompt == b.prompt && attrib_props_eq(a.props, b.props) &&
         optional_eq(a.multiline, b.multiline, multiline_eq) && a.modes.verify == b.modes.verify &&
         a.modes.preset == b.modes.preset && a.modes.lock_position == b.modes.lock_position;
}

// The same attributes in another order are a difference, because tags are not used to pair them.
bool attrib_list_eq(const std::vector<Attrib>& a, const std::vector<Attrib>& b) {
  return list_eq(a, b, attdef_geometry_eq);
}

// Column and row spacing count even for a single column and row, where they would have no visible
// effect.
bool insert_geometry_eq(const Insert& a, const Insert& b) {
  return a.block == b.block && a.insert == b.insert && a.scale == b.scale && a.rotation == b.rotation &&
         attrib_list_eq(a.attribs, b.attribs) && a.cols == b.cols && a.rows == b.rows &&
         a.col_spacing == b.col_spacing && a.row_spacing == b.row_spacing;
}

// Items are matched by position in the list and not by the point they belong to.
bool dim_assoc_eq(const std::vector<DimAssoc>& a, const std::vector<DimAssoc>& b) {
  return list_eq(a, b, dim_assoc_item_eq);
}

bool inspection_eq(const Inspection& a, const Inspection& b) {
  return a.shape == b.shape && a.label == b.label && a.rate == b.rate;
}

// The inspection data is optional, so a dimension without it differs from one with an empty label
// and rate.
bool dim_marks_eq(const DimMarks& a, const DimMarks& b) {
  return a.oblique == b.oblique && a.jog_line == b.jog_line && a.jogged == b.jogged && a.breaks == b.breaks &&
         optional_eq(a.inspect, b.inspect, inspection_eq);
}

// Compares with a newly made record, so a field added to dim_marks_eq is covered here without
// further change.
bool dim_marks_is_default(const DimMarks& m) { return dim_marks_eq(m, DimMarks{}); }

// All definition points are compared for every kind of dimension, including points the kind may
// not use. The stored measurement and block count too, so two dimensions with equal points can
// still differ.
bool dimension_eq(const Dimension& a, const Dimension& b) {
  return a.kind == b.kind && a.defpt == b.defpt && a.text_mid == b.text_mid && a.p13 == b.p13 &&
         a.p14 == b.p14 && a.p15 == b.p15 && a.p16 == b.p16 && a.text == b.text && a.style == b.style &&
         a.measurement == b.measurement && a.text_rotation == b.text_rotation &&
         a.user_text_pos == b.user_text_pos && a.block == b.block && a.overrides == b.overrides &&
         dim_assoc_eq(a.assoc, b.assoc) && dim_marks_eq(a.marks, b.marks);
}

// The order of the elements matters, as cuts refer to an element through their own `element`
// field.
bool mline_elements_equal(const std::vector<MLineElement>& a, const std::vector<MLineElement>& b) {
  return list_eq(a, b, [](const MLineElement& x, const MLineElement& y) {
    return x.offset == y.offset && x.color == y.color && x.linetype == y.linetype;
  });
}

// Each vertex brings its own list of cuts, and these must match in number and order as well.
// Vertices at the same points with different cuts are therefore not equal.
bool mline_vertices_equal(const std::vector<MLineVertex>& a, const std::vector<MLineVertex>& b) {
  return list_eq(a, b, [](const MLineVertex& x, const MLineVertex& y) {
    return x.p == y.p && list_eq(x.cuts, y.cuts, [](const MLineCut& c, const MLineCut& d) {
             return c.element == d.element && c.start == d.start && c.end == d.end;
           });
  });
}

// The name counts along with the content, so two styles that draw alike under different names are
// not equal.
bool mline_style_eq(const MLineStyle& a, const MLineStyle& b) {
  return a.name == b.name && a.description == b.description && mline_elements_equal(a.elements, b.elements) &&
         a.start_caps == b.start_caps && a.end_caps == b.end_caps && a.joints == b.joints && a.fill == b.fill;
}

// The style's name and the definition held by the line are both compared: two lines naming the
// same style differ when their definitions do.
bool mline_geometry_eq(const MLine& a, const MLine& b) {
  return a.style == b.style && mline_style_eq(a.def, b.def) && a.scale == b.scale &&
         a.justification == b.justification && a.closed == b.closed && a.no_start_caps == b.no_start_caps &&
         a.no_end_caps == b.no_end_caps && mline_vertices_equal(a.vertices, b.vertices);
}

bool leader_geometry_eq(const Leader& a, const Leader& b) {
  return a.vertices == b.vertices && a.arrow == b.arrow && a.spline == b.spline && a.style == b.style;
}

// Text and block are compared independently, each as an optional part. A block goes through
// insert_geometry_eq, so its attributes take part too.
bool mleader_geometry_eq(const MLeader& a, const MLeader& b) {
  return a.leaders == b.leaders && a.landing == b.landing && a.dogleg == b.dogleg &&
         optional_eq(a.text, b.text, mtext_geometry_eq) && a.style == b.style && a.arrow_size == b.arrow_size &&
         a.spline == b.spline && optional_eq(a.block, b.block, insert_geometry_eq);
}

// The order of the loops counts, so the same outlines listed the other way round are not equal.
bool boundary_loops_eq(const std::vector<HatchLoop>& a, const std::vector<HatchLoop>& b) {
  return list_eq(a, b, hatch_loop_eq);
}

bool hatch_gradient_eq(const Gradient& a, const Gradient& b) {
  return a.name == b.name && a.angle == b.angle && a.color1 == b.color1 && a.color2 == b.color2 &&
         a.centered == b.centered;
}

// The pattern's name and its lines are both compared, so one name with different lines is a
// difference. Scale and angle count for solid hatches too.
bool hatch_geometry_eq(const Hatch& a, const Hatch& b) {
  return a.pattern == b.pattern && a.solid == b.solid && boundary_loops_eq(a.loops, b.loops) &&
         a.scale == b.scale && a.angle == b.angle && a.associative == b.associative && a.style == b.style &&
         a.elevation == b.elevation && optional_eq(a.gradient, b.gradient, hatch_gradient_eq) &&
         a.origin == b.origin && a.background == b.background && a.pattern_lines == b.pattern_lines;
}

// A region read from a modeler record also keeps that record and the outline it gave.
bool region_geometry_eq(const Region& a, const Region& b) {
  return boundary_loops_eq(a.loops, b.loops) && a.modeler == b.modeler &&
         boundary_loops_eq(a.modeler_loops, b.modeler_loops);
}

// The lists are not treated as maps: the same pairs in another order are not equal.
bool string_pairs_equal(const std::vector<std::pair<std::string, std::string>>& a,
                        const std::vector<std::pair<std::string, std::string>>& b) {
  return list_eq(a, b, [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
}

// Colours differ by variant as well as by number: index 7 does not equal a true colour of 255,
// 255, 255.
bool named_colors_equal(const std::vector<std::pair<std::string, Color>>& a,
                        const std::vector<std::pair<std::string, Color>>& b) {
  return list_eq(a, b,
                 [](const auto& x, const auto& y) { return x.first == y.first && color_equals(x.second, y.second); });
}

// Covers more than the frame and the view: the id, the on and locked states and the overrides for
// single layers count too. The override lists must match in order.
bool viewport_geometry_eq(const Viewport& a, const Viewport& b) {
  return a.center == b.center && a.width == b.width && a.height == b.height && a.view_center == b.view_center &&
         a.view_height == b.view_height && a.id == b.id && a.locked == b.locked &&
         a.frozen_layers == b.frozen_layers && named_colors_equal(a.layer_colors, b.layer_colors) &&
         string_pairs_equal(a.layer_plot_styles, b.layer_plot_styles) && a.clip == b.clip && a.on == b.on;
}

// Display settings such as brightness, contrast and fade count as geometry here, so changing only
// the fade makes two images unequal.
bool image_geometry_eq(const Image& a, const Image& b) {
  return a.insert == b.insert && a.u == b.u && a.v == b.v && a.size == b.size && a.path == b.path &&
         a.name == b.name && a.clip == b.clip && a.clipping == b.clipping && a.display == b.display &&
         a.brightness == b.brightness && a.contrast == b.contrast && a.fade == b.fade &&
         a.pixel_size == b.pixel_size && a.resolution_units == b.resolution_units;
}

// The settings are compared even when both records have breaks turned off, so a value kept while
// disabled is still a difference.
bool table_break_eq(const TableBreak& a, const TableBreak& b) {
  return a.enabled == b.enabled && a.direction == b.direction && a.repeat_top == b.repeat_top &&
         a.repeat_bottom == b.repeat_bottom && a.height == b.height && a.heights == b.heights &&
         a.spacing == b.spacing && a.offsets == b.offsets;
}

// Cells are compared together with the stored sizes, styles and data link. A table without a break
// record differs from one whose breaks are merely disabled.
bool table_geometry_eq(const Table& a, const Table& b) {
  return a.insert == b.insert && a.col_widths == b.col_widths && a.row_heights == b.row_heights &&
         a.cells == b.cells && a.style == b.style && a.text_height == b.text_height && a.title == b.title &&
         a.header == b.header && a.row_styles == b.row_styles && optional_eq(a.breaks, b.breaks, table_break_eq) &&
         a.data_link == b.data_link;
}

bool tolerance_geometry_eq(const Tolerance& a, const Tolerance& b) {
  return a.insert == b.insert && a.dir == b.dir && a.style == b.style && a.text == b.text;
}

// A raw tag holds its value as text, so "1.0" and "1" differ although they are the same number.
bool unknown_geometry_eq(const Unknown& a, const Unknown& b) {
  return a.dxf_type == b.dxf_type && a.tags == b.tags;
}

// The records' own == operators, so that comparing them anywhere follows the rules above.
bool operator==(const Line& a, const Line& b) { return line_geometry_eq(a, b); }
// Looks at base and dir only; whether a Ray or an XLine is held is told apart by the tag test in
// entity_geometry_eq. The named functions compare fields and never a whole record of their own
// type: an `a == b` inside one of them would come back to its operator and recurse without end.
bool operator==(const RayLine& a, const RayLine& b) { return line_geometry_eq(a, b); }
bool operator==(const Arc& a, const Arc& b) { return arc_geometry_eq(a, b); }
bool operator==(const Ellipse& a, const Ellipse& b) { return ellipse_geometry_eq(a, b); }
bool operator==(const LwPolyline& a, const LwPolyline& b) { return lwpolyline_geometry_eq(a, b); }
bool operator==(const Polyline3d& a, const Polyline3d& b) { return polyline3d_geometry_eq(a, b); }
bool operator==(const Helix& a, const Helix& b) { return helix_geometry_eq(a, b); }
// List and variant comparisons look for == on their elements, so these operators also decide how
// containers of the records compare.
bool operator==(const Text& a, const Text& b) { return text_geometry_eq(a, b); }
bool operator==(const MTextColumns& a, const MTextColumns& b) { return mtext_columns_eq(a, b); }
bool operator==(const MText& a, const MText& b) { return mtext_geometry_eq(a, b); }
bool operator==(const AttribProps& a, const AttribProps& b) { return attrib_props_eq(a, b); }
// Stays in step with attrib_list_eq, since both end in attdef_geometry_eq.
bool operator==(const Attrib& a, const Attrib& b) { return attdef_geometry_eq(a, b); }
bool operator==(const Insert& a, const Insert& b) { return insert_geometry_eq(a, b); }
bool operator==(const Inspection& a, const Inspection& b) { return inspection_eq(a, b); }
bool operator==(const DimMarks& a, const DimMarks& b) { return dim_marks_eq(a, b); }
bool operator==(const Dimension& a, const Dimension& b) { return dimension_eq(a, b); }
bool operator==(const Leader& a, const Leader& b) { return leader_geometry_eq(a, b); }
bool operator==(const MLeader& a, const MLeader& b) { return mleader_geometry_eq(a, b); }
bool operator==(const Tolerance& a, const Tolerance& b) { return tolerance_geometry_eq(a, b); }
bool operator==(const MLineStyle& a, const MLineStyle& b) { return mline_style_eq(a, b); }
bool operator==(const MLine& a, const MLine& b) { return mline_geometry_eq(a, b); }
// hatch_loop_eq is private to this source file, so code elsewhere reaches the single-loop
// comparison through this operator.
bool operator==(const HatchLoop& a, const HatchLoop& b) { return hatch_loop_eq(a, b); }
bool operator==(const Gradient& a, const Gradient& b) { return hatch_gradient_eq(a, b); }
bool operator==(const Hatch& a, const Hatch& b) { return hatch_geometry_eq(a, b); }
bool operator==(const Region& a, const Region& b) { return region_geometry_eq(a, b); }
bool operator==(const Viewport& a, const Viewport& b) { return viewport_geometry_eq(a, b); }
bool operator==(const Image& a, const Image& b) { return image_geometry_eq(a, b); }
bool operator==(const TableBreak& a, const TableBreak& b) { return table_break_eq(a, b); }
bool operator==(const Table& a, const Table& b) { return table_geometry_eq(a, b); }
bool operator==(const Unknown& a, const Unknown& b) { return unknown_geometry_eq(a, b); }
// Different kinds give false rather than an error, because the tag is tested first.
bool operator==(const EntityKind& a, const EntityKind& b) { return entity_geometry_eq(a, b); }
// Stricter than comparing kinds: the handle and the common fields must match as well.
bool operator==(const Entity& a, const Entity& b) { return entity_eq(a, b); }

}  // namespace quodra::doc
