// The two writers of the entity JSON form and the finite check, all driven by the one
// field description of each kind.
#include "engine/forms/entity_json.h"

#include <array>

#include <nlohmann/json.hpp>

#include "engine/forms/annotation_fields.h"
#include "engine/forms/emitter.h"
#include "engine/forms/geometry_fields.h"
#include "engine/forms/kind_writers.h"
#include "engine/forms/value_emitter.h"

namespace quodra::engine {

namespace {

// The fields each kind always writes after its tag, in kind order: the sizing hint of
// json_tagged_variant_begin.
constexpr std::array<std::size_t, doc::kKindCount> kFieldCounts = {
    2, 2, 2, 4, 5, 5, 2, 7, 8, 2, 2, 10, 9, 5, 9, 13, 8, 4, 8, 11, 1, 1, 2, 1, 9, 12, 1, 8, 4, 2};

// The kinds whose writers have names of their own go through them; the others write
// their fields directly.
template <class E, class T>
void kind_fields(E& e, const T& v) {
  // The fallback for a pairing that has no overload below. A FiniteEmitter always lands here, even
  // for a Dimension or an Insert, since the overloads take only the value and text sinks.
  forms::fields(e, v);
}
// For an exact match a plain overload wins over the template above. These overloads must stay
// ahead of serialize_entity_kind: its call finds them by ordinary lookup from where it is written,
// and argument-dependent lookup does not search this namespace. Declared later, they would be
// passed over silently in favour of the template.
void kind_fields(forms::ValueEmitter& e, const doc::Dimension& v) { dimension_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::Dimension& v) { write_dimension_json(v, e); }
void kind_fields(forms::ValueEmitter& e, const doc::Leader& v) { leader_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::Leader& v) { write_leader_json(v, e); }
void kind_fields(forms::ValueEmitter& e, const doc::MLeader& v) { mleader_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::MLeader& v) { write_mleader_json(v, e); }
void kind_fields(forms::ValueEmitter& e, const doc::Insert& v) { insert_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::Insert& v) { write_insert_json(v, e); }
void kind_fields(forms::ValueEmitter& e, const doc::AttDef& v) { attdef_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::AttDef& v) { write_attdef_json(v, e); }
void kind_fields(forms::ValueEmitter& e, const doc::MLine& v) { mline_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::MLine& v) { write_mline_json(v, e); }
void kind_fields(forms::ValueEmitter& e, const doc::Wipeout& v) { wipeout_to_json_value(v, e); }
void kind_fields(forms::TextEmitter& e, const doc::Wipeout& v) { write_wipeout_json(v, e); }

// The one writer of the tagged geometry form: the JSON value and text writers build it,
// the checking writer only looks at its reals.
template <class E>
void serialize_entity_kind(E& e, const doc::EntityKind& kind) {
  // The tag picks both the "type" name and the entry of kFieldCounts, so that table has to follow
  // the order of the kinds. For a Text, tag 11, the entry is 10: the ten keys that come after
  // "type".
  const doc::KindTag tag = kind.tag();
  E& object = json_tagged_variant_begin(e, "type", doc::kind_type_name(tag), kFieldCounts[static_cast<std::size_t>(tag)]);
  // The lambda is instantiated for each record type, so kind_fields is chosen at compile time. It
  // writes only members; the object was opened by the call above and is closed below.
  kind.visit([&](const auto& rec) { kind_fields(object, rec); });
  object.end_object();
}

template <class T>
bool fields_finite(const T& v) {
  // Covers only the fields of the record itself, without a tag or common properties. Because it
  // runs the template the writers use, a real added to that template is checked here too.
  forms::FiniteEmitter e;
  forms::fields(e, v);
  return e.finite();
}

template <class T>
base::JsonValue record_value(const T& v) {
  // Nothing opens an object here, so forms::record has to write a complete one. Calling
  // forms::fields instead would leave the stack empty, and each value would overwrite the root.
  forms::ValueEmitter e;
  forms::record(e, v);
  return base::JsonValue(e.take());
}
template <class T>
void record_text(const T& v, std::string& sink) {
  // A new emitter starts with no comma pending, whatever the sink already holds. A caller that
  // appends records to a list must therefore write the commas between them itself.
  forms::TextEmitter e(sink);
  forms::record(e, v);
}

}  // namespace

std::expected<base::JsonValue, std::string> entity_kind_to_json_value(const doc::EntityKind& kind) {
  // The emitter owns the tree until take() hands it over, so it must not be written to after that.
  // This body has no path that returns an error.
  forms::ValueEmitter e;
  serialize_entity_kind(e, kind);
  return base::JsonValue(e.take());
}

std::expected<void, std::string> write_entity_kind_json(const doc::EntityKind& kind, std::string& sink) {
  // The text goes after whatever `sink` already contains; nothing is cleared first.
  forms::TextEmitter e(sink);
  serialize_entity_kind(e, kind);
  return {};
}

std::string entity_kind_json_text(const doc::EntityKind& kind) {
  // The result can be dropped below because the writer returns success on its only path.
  std::string s;
  (void)write_entity_kind_json(kind, s);
  return s;
}

bool entity_kind_is_finite(const doc::EntityKind& kind) {
  // The check takes the same path as the writers, with a sink that ignores names, strings and
  // brackets. A bad real only clears a flag, so the walk still runs to its end and the answer is
  // read afterwards.
  forms::FiniteEmitter e;
  serialize_entity_kind(e, kind);
  return e.finite();
}

bool entity_is_finite(const doc::Entity& entity) {
  // The common properties are not part of the geometry form, so they get a walk of their own. If
  // they already fail, the geometry is not walked at all.
  forms::FiniteEmitter e;
  forms::common(e, entity.common);
  return e.finite() && entity_kind_is_finite(entity.kind);
}

base::JsonValue text_record_to_json_value(const doc::Text& text) { return record_value(text); }
void write_text_record_json(const doc::Text& text, std::string& sink) { record_text(text, sink); }
base::JsonValue mtext_record_to_json_value(const doc::MText& mtext) { return record_value(mtext); }
void write_mtext_record_json(const doc::MText& mtext, std::string& sink) { record_text(mtext, sink); }
base::JsonValue attrib_to_json_value(const doc::Attrib& attrib) { return record_value(attrib); }
void write_attrib_json(const doc::Attrib& attrib, std::string& sink) { record_text(attrib, sink); }
// Writes a whole object that stands alone. insert_to_json_value below differs: it only adds the
// members of an Insert to an object that is already open.
base::JsonValue insert_record_to_json_value(const doc::Insert& insert) { return record_value(insert); }
void write_insert_record_json(const doc::Insert& insert, std::string& sink) { record_text(insert, sink); }

// In this and the similar pairs below the caller owns the object: it must be open before the call
// and is still open after it. Both directions run the same field template, which keeps the keys of
// text and value alike.
void dimension_to_json_value(const doc::Dimension& dimension, forms::ValueEmitter& object) { forms::fields(object, dimension); }
void write_dimension_json(const doc::Dimension& dimension, forms::TextEmitter& sink) { forms::fields(sink, dimension); }
bool dimension_is_finite(const doc::Dimension& dimension) { return fields_finite(dimension); }

void leader_to_json_value(const doc::Leader& leader, forms::ValueEmitter& object) { forms::fields(object, leader); }
void write_leader_json(const doc::Leader& leader, forms::TextEmitter& sink) { forms::fields(sink, leader); }

void mleader_to_json_value(const doc::MLeader& mleader, forms::ValueEmitter& object) { forms::fields(object, mleader); }
void write_mleader_json(const doc::MLeader& mleader, forms::TextEmitter& sink) { forms::fields(sink, mleader); }
bool mleader_is_finite(const doc::MLeader& mleader) { return fields_finite(mleader); }

void insert_to_json_value(const doc::Insert& insert, forms::ValueEmitter& object) { forms::fields(object, insert); }
void write_insert_json(const doc::Insert& insert, forms::TextEmitter& sink) { forms::fields(sink, insert); }

void attdef_to_json_value(const doc::AttDef& attdef, forms::ValueEmitter& object) { forms::fields(object, attdef); }
void write_attdef_json(const doc::AttDef& attdef, forms::TextEmitter& sink) { forms::fields(sink, attdef); }
// Takes a bare attribute record, as an Insert holds in its list. An AttDef entity is checked
// through entity_kind_is_finite.
bool attrib_is_finite(const doc::Attrib& attrib) { return fields_finite(attrib); }

void mline_to_json_value(const doc::MLine& mline, forms::ValueEmitter& object) { forms::fields(object, mline); }
void write_mline_json(const doc::MLine& mline, forms::TextEmitter& sink) { forms::fields(sink, mline); }

void wipeout_to_json_value(const doc::Wipeout& wipeout, forms::ValueEmitter& object) { forms::fields(object, wipeout); }
void write_wipeout_json(const doc::Wipeout& wipeout, forms::TextEmitter& sink) { forms::fields(sink, wipeout); }

// A style is not an entity kind and has no tag, so it bypasses serialize_entity_kind.
// forms::mline_style writes the complete object by itself.
base::JsonValue mline_style_to_json_value(const doc::MLineStyle& style) {
  forms::ValueEmitter e;
  forms::mline_style(e, style);
  return base::JsonValue(e.take());
}
void write_mline_style_json(const doc::MLineStyle& style, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::mline_style(e, style);
}

}  // namespace quodra::engine
