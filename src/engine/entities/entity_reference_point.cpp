// The reference point of an entity from its DXF record.
#include "engine/entities/entity_reference_point.h"

#include <cmath>
#include <variant>

#include "base/number_syntax.h"
#include "io/dxf_write/entity_writer.h"

namespace quodra::engine {

namespace {

// Finds an entity's point by writing its DXF pairs into memory and searching them, so no entity
// kind needs code of its own here. pair_number turns either coordinate into a finite number
// whatever type the pair's value has.
double pair_number(const dxf::DxfValue& v) {
  if (const double* r = std::get_if<double>(&v)) return std::isfinite(*r) ? *r : 0.0;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (const dxf::DxfString* t = std::get_if<dxf::DxfString>(&v)) {
    std::optional<double> r = base::parse_real(t->view());
    return r && std::isfinite(*r) ? *r : 0.0;
  }
  return 0.0;  // raw bytes carry no number
}

}  // namespace

std::optional<geom::Vec2> entity_reference_point(const doc::Drawing& drawing, const doc::Entity& entity) {
  io::DxfPairWriter w(drawing.handle_seed);
  const io::DxfWriteContext ctx{};
  io::EntityWriteArgs args{w, drawing, ctx, "0"};
  io::write_entity_pairs(args, entity);
  const std::vector<dxf::DxfPair>& pairs = w.pairs;
  // Writing the bound as i + 1 < size keeps an empty record out of the loop, where size - 1 would
  // wrap around.
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 10 && pairs[i + 1].code == 20)
      return geom::Vec2{pair_number(pairs[i].value), pair_number(pairs[i + 1].value)};
  return std::nullopt;
}

}  // namespace quodra::engine
