// The two writers of the entity JSON form and the finite check, all driven by the one
// field description of each kind.
#include "engine/forms/entity_json.h"

#include <nlohmann/json.hpp>

#include "engine/forms/annotation_fields.h"
#include "engine/forms/emitter.h"
#include "engine/forms/geometry_fields.h"
#include "engine/forms/value_emitter.h"

namespace quodra::engine {

namespace {

template <class E>
void entity_form(E& e, const doc::EntityKind& kind) {
  e.begin_object();
  forms::kstr(e, "type", doc::kind_type_name(kind.tag()));
  kind.visit([&](const auto& rec) { forms::fields(e, rec); });
  e.end_object();
}

template <class T>
base::JsonValue record_value(const T& v) {
  forms::ValueEmitter e;
  forms::record(e, v);
  return base::JsonValue(e.take());
}
template <class T>
void record_text(const T& v, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::record(e, v);
}

}  // namespace

std::expected<base::JsonValue, std::string> entity_kind_to_json_value(const doc::EntityKind& kind) {
  forms::ValueEmitter e;
  entity_form(e, kind);
  return base::JsonValue(e.take());
}

std::expected<void, std::string> write_entity_kind_json(const doc::EntityKind& kind, std::string& sink) {
  forms::TextEmitter e(sink);
  entity_form(e, kind);
  return {};
}

std::string entity_kind_json_text(const doc::EntityKind& kind) {
  std::string s;
  (void)write_entity_kind_json(kind, s);
  return s;
}

bool entity_kind_is_finite(const doc::EntityKind& kind) {
  forms::FiniteEmitter e;
  entity_form(e, kind);
  return e.finite();
}

bool entity_is_finite(const doc::Entity& entity) {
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
base::JsonValue insert_record_to_json_value(const doc::Insert& insert) { return record_value(insert); }
void write_insert_record_json(const doc::Insert& insert, std::string& sink) { record_text(insert, sink); }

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
