// Dimension-style override lists: the "DSTYLE" group of a dimension's "ACAD" extended
// data, as pairs of a 1070 group code and a value, into the model's override map.
#pragma once

#include "doc/entity/entity.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Reads an override list (at most its first 8192 pairs): each 1070 code of a
/// dimension variable with the pair after it as its value, brought into the form the
/// style field holds; codes not known and values the field cannot hold are passed over.
doc::DimOverrides read_dim_override_list(PairSpan list, const DxfReadContext& ctx);

/// The overrides of a DIMENSION record's "ACAD" "DSTYLE" group; none when it has none.
std::optional<doc::DimOverrides> dimension_overrides(PairSpan record, const DxfReadContext& ctx);

}  // namespace quodra::io
