// Dimension-style override lists: the "DSTYLE" group of a dimension's "ACAD" extended
// data, as pairs of a 1070 group code and a value, into the model's override map.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Degrees from the radians of a file, rounded to nine decimal places (halves away from
/// zero), so that degrees written come back as they were (60, not 59.99999999999999).
double degrees_from_radians(double radians);

/// The dimension variable of a DXF group code, or null for a code outside the table.
const doc::DimVariable* dim_code_field(std::int64_t code);

/// One pair as the JSON value of the variable's field, by its kind: handles named through
/// the read context, a null block or linetype handle as the empty name. None when the
/// pair gives no value (a handle naming nothing, an unusable character or colour number,
/// an angle that is not finite).
std::optional<nlohmann::json> dim_pair_to_json(const doc::DimVariable& f, const dxf::DxfPair& p,
                                               const DxfReadContext& ctx);

/// Reads an override list (at most its first 8192 pairs): each 1070 code of a
/// dimension variable with the pair after it as its value, brought into the form the
/// style field holds; codes not known and values the field cannot hold are passed over.
/// Values given by handle (text styles, blocks, linetypes) are named through the read
/// context, or, when `pending` is given, listed there as (field, handle key) instead.
doc::DimOverrides read_dim_override_list(DxfPairs list, const DxfReadContext& ctx,
                                         std::vector<std::pair<std::string, std::string>>* pending = nullptr);

/// The overrides of a DIMENSION record's "ACAD" "DSTYLE" group. For a record with a
/// handle its values by handle are left in the read context for name_dim_override_refs;
/// without one they are named through the tables read so far.
std::optional<doc::DimOverrides> dimension_overrides(DxfPairs record, std::optional<doc::Handle> handle,
                                                     DxfReadContext& ctx);

/// The kept extended data of a read dimension without what its overrides now hold: the
/// "ACAD" "DSTYLE" groups keep only the variables the model has no field for (and go
/// when none is left), so that a save writes every override once.
void keep_unmodelled_override_pairs(doc::Common& common);

/// Names the override values that dimensions give by handle, now that the tables are read.
void name_dim_override_refs(doc::Drawing& d, const DxfReadContext& ctx);

/// An entity of model space, a layout or a block (made private first), by handle.
doc::Entity* edit_read_entity(doc::Drawing& d, doc::Handle h);

}  // namespace quodra::io
