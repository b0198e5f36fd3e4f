// Block reference attribute rebuilds and attribute value edits.
#include "doc/block_ref_edits.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/entity/transform.h"

namespace quodra::doc {

std::vector<const AttDef*> block_attribute_definitions(const BlockDefinition& block) {
  std::vector<const AttDef*> defs;
  block.entities.for_each([&](const Entity& e) {
    if (const AttDef* def = e.kind.get_if<AttDef>(); def && !def->constant) defs.push_back(def);
  });
  return defs;
}

namespace {

Attrib attribute_from_definition(const AttDef& def, const geom::Affine2& transform, std::span<const Attrib> current) {
  Attrib a = def;  // the definition's record, with its default value
  // A reference's attribute keeps only what it shows: no prompt, no property
  // overrides of its own, and of the modes only the locked position.
  a.prompt.clear();
  a.props = {};
  a.modes = AttribModes{.lock_position = def.modes.lock_position};
  EntityKind text = a.text;
  transform_entity(text, transform);
  if (const Text* placed = text.get_if<Text>()) a.text = *placed;
  if (a.multiline) a.multiline = transform_multiline_attrib(*a.multiline, transform);
  for (const Attrib& old : current)
    if (base::ascii_iequal(old.tag, a.tag)) {
      a.text.value = old.text.value;
      break;
    }
  return a;
}

// The definitions' attributes for the reference, placed about the block's base point.
std::vector<Attrib> reference_attributes(const BlockDefinition& block, std::span<const AttDef* const> defs,
                                         const Insert& ref) {
  return attributes_from_definitions(defs, insert_transform(ref, block.base_point.xy()), ref.attribs);
}

}  // namespace

std::vector<Attrib> attributes_from_definitions(std::span<const AttDef* const> defs, const geom::Affine2& transform,
                                                std::span<const Attrib> current) {
  std::vector<Attrib> out;
  out.reserve(defs.size());
  for (const AttDef* def : defs) out.push_back(attribute_from_definition(*def, transform, current));
  return out;
}

EntityEdit rebuild_reference_attributes(const BlockDefinition& block, std::vector<const AttDef*> defs) {
  return [&block, defs = std::move(defs)](Entity& e) {
    if (Insert* ref = e.kind.get_if<Insert>()) ref->attribs = reference_attributes(block, defs, *ref);
  };
}

void retarget_block_reference(const BlockDefinition& block, Entity& e) {
  Insert* ref = e.kind.get_if<Insert>();
  if (!ref) return;
  ref->block = block.name;
  ref->attribs = reference_attributes(block, block_attribute_definitions(block), *ref);
  if (!block.annotative) e.common.set_anno_scales({});
}

std::optional<std::string> json_field_text_ci(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const nlohmann::json* v = nullptr;
  if (auto it = object.find(std::string(key)); it != object.end()) {
    v = &*it;
  } else {
    for (auto it2 = object.begin(); it2 != object.end(); ++it2)
      if (base::ascii_iequal(it2.key(), key)) {
        v = &it2.value();
        break;
      }
  }
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return std::string(v->get<bool>() ? "true" : "false");
  if (v->is_number()) return v->dump();
  return std::nullopt;
}

void set_attrib_value_text(Attrib& attrib, std::string text) {
  if (attrib.text.value == text) return;
  attrib.text.value = std::move(text);
  // A justified attribute is laid out from its alignment point; its insertion point, the
  // start of the old text, no longer fits the new one and is set to that point. Left on
  // the baseline has no alignment point to go by, and aligned or fitted text runs
  // between the two points, which both stay.
  Text& t = attrib.text;
  const bool by_insert = (t.halign == TextHAlign::Left && t.valign == TextVAlign::Baseline) ||
                         t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit;
  if (!by_insert && t.align_pt) t.insert = *t.align_pt;
}

}  // namespace quodra::doc
