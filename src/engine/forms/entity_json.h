// The entity JSON form: an entity's geometry as a JSON object tagged by "type", written
// as a JSON value (keys in byte order) or as compact text (keys in field order), and the
// finite check that walks the same fields. The form is output only.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "doc/entity/entity.h"

namespace quodra::engine {

/// The geometry as a JSON value; non-finite reals are null. Never fails today; the
/// error is kept for field writers that may one day refuse a record.
std::expected<base::JsonValue, std::string> entity_kind_to_json_value(const doc::EntityKind& kind);

/// Appends the compact text form to `sink`, "type" first, then the kind's fields.
std::expected<void, std::string> write_entity_kind_json(const doc::EntityKind& kind, std::string& sink);

/// The compact text form as a new string.
std::string entity_kind_json_text(const doc::EntityKind& kind);

/// False at the first NaN or infinite real of the common properties or the geometry.
bool entity_is_finite(const doc::Entity& entity);
/// The geometry's part of the finite check.
bool entity_kind_is_finite(const doc::EntityKind& kind);

/// Nested records (the forms without a "type" entry) that other forms and results embed.
base::JsonValue text_record_to_json_value(const doc::Text& text);
void write_text_record_json(const doc::Text& text, std::string& sink);
base::JsonValue mtext_record_to_json_value(const doc::MText& mtext);
void write_mtext_record_json(const doc::MText& mtext, std::string& sink);
base::JsonValue attrib_to_json_value(const doc::Attrib& attrib);
void write_attrib_json(const doc::Attrib& attrib, std::string& sink);
base::JsonValue insert_record_to_json_value(const doc::Insert& insert);
void write_insert_record_json(const doc::Insert& insert, std::string& sink);
base::JsonValue mline_style_to_json_value(const doc::MLineStyle& style);
void write_mline_style_json(const doc::MLineStyle& style, std::string& sink);

}  // namespace quodra::engine
