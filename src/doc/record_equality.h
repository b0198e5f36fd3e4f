// Exact equality of entity stores, entities and every geometry record with the records
// nested in it. Reals compare by IEEE equality (a NaN anywhere makes a record unequal
// even to itself; +0 equals −0), texts byte for byte, lists element by element in order,
// optionals both absent or both present and equal. Nothing is compared with a tolerance
// and no field is skipped. The records' own == operators call these, so every equality of
// these records in the program goes through one place.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "doc/entity_store.h"

namespace quodra::doc {

/// Same count and equal entities in draw order, however the chunks divide them.
bool entity_store_eq(const EntityStore& a, const EntityStore& b);

// entity_eq and entity_geometry_eq are declared with Entity in entity.h.

bool line_geometry_eq(const Line& a, const Line& b);
bool line_geometry_eq(const RayLine& a, const RayLine& b);  // Ray and XLine
bool arc_geometry_eq(const Arc& a, const Arc& b);
bool ellipse_geometry_eq(const Ellipse& a, const Ellipse& b);
bool lwpolyline_geometry_eq(const LwPolyline& a, const LwPolyline& b);
bool polyline3d_geometry_eq(const Polyline3d& a, const Polyline3d& b);
bool spline_geometry_eq(const Spline& a, const Spline& b);
/// The helix's parameters; the file record it was read from takes no part.
bool helix_geometry_eq(const Helix& a, const Helix& b);
bool text_geometry_eq(const Text& a, const Text& b);
bool mtext_geometry_eq(const MText& a, const MText& b);
/// An attribute definition, or an attribute of a block reference.
bool attdef_geometry_eq(const Attrib& a, const Attrib& b);
bool insert_geometry_eq(const Insert& a, const Insert& b);
bool dimension_eq(const Dimension& a, const Dimension& b);
bool mline_geometry_eq(const MLine& a, const MLine& b);
bool leader_geometry_eq(const Leader& a, const Leader& b);
bool mleader_geometry_eq(const MLeader& a, const MLeader& b);
bool hatch_geometry_eq(const Hatch& a, const Hatch& b);
bool region_geometry_eq(const Region& a, const Region& b);
bool viewport_geometry_eq(const Viewport& a, const Viewport& b);
bool image_geometry_eq(const Image& a, const Image& b);
bool table_geometry_eq(const Table& a, const Table& b);
bool tolerance_geometry_eq(const Tolerance& a, const Tolerance& b);
bool unknown_geometry_eq(const Unknown& a, const Unknown& b);

bool fit_options_eq(const geom::FitOptions& a, const geom::FitOptions& b);
bool mtext_columns_eq(const MTextColumns& a, const MTextColumns& b);
bool attrib_props_eq(const AttribProps& a, const AttribProps& b);
bool attrib_list_eq(const std::vector<Attrib>& a, const std::vector<Attrib>& b);
/// The snap's data (angle, other handle, vertex index) counts only for the kinds that have it.
bool dim_assoc_eq(const std::vector<DimAssoc>& a, const std::vector<DimAssoc>& b);
bool dim_marks_eq(const DimMarks& a, const DimMarks& b);
bool inspection_eq(const Inspection& a, const Inspection& b);
bool boundary_loops_eq(const std::vector<HatchLoop>& a, const std::vector<HatchLoop>& b);
bool hatch_gradient_eq(const Gradient& a, const Gradient& b);
bool mline_style_eq(const MLineStyle& a, const MLineStyle& b);
bool mline_elements_equal(const std::vector<MLineElement>& a, const std::vector<MLineElement>& b);
/// Same length, then per vertex the same point and the same cuts.
bool mline_vertices_equal(const std::vector<MLineVertex>& a, const std::vector<MLineVertex>& b);
/// Lists of the same length, position by position (the viewport's layer plot styles).
bool string_pairs_equal(const std::vector<std::pair<std::string, std::string>>& a,
                        const std::vector<std::pair<std::string, std::string>>& b);
/// Lists of the same length, position by position (the viewport's layer colours).
bool named_colors_equal(const std::vector<std::pair<std::string, Color>>& a,
                        const std::vector<std::pair<std::string, Color>>& b);
bool table_break_eq(const TableBreak& a, const TableBreak& b);

/// No oblique angle or jog-line point, no jog, no breaks, no inspection.
bool dim_marks_is_default(const DimMarks& m);

}  // namespace quodra::doc
