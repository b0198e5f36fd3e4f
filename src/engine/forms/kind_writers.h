// The writers of the kinds whose forms hold records of their own (dimensions, leaders,
// multileaders, block references, attribute definitions, multilines, wipeouts): each
// adds the kind's fields to an object that json_tagged_variant_begin has opened with the
// tag entry, as a value or as text, and each has its part of the finite check. The
// entity writers of entity_json.h call them for those kinds.
#pragma once

#include "doc/entity/entity.h"

namespace quodra::engine {

namespace forms {
class TextEmitter;
class ValueEmitter;
}  // namespace forms

void dimension_to_json_value(const doc::Dimension& dimension, forms::ValueEmitter& object);
void write_dimension_json(const doc::Dimension& dimension, forms::TextEmitter& sink);
bool dimension_is_finite(const doc::Dimension& dimension);

void leader_to_json_value(const doc::Leader& leader, forms::ValueEmitter& object);
void write_leader_json(const doc::Leader& leader, forms::TextEmitter& sink);

void mleader_to_json_value(const doc::MLeader& mleader, forms::ValueEmitter& object);
void write_mleader_json(const doc::MLeader& mleader, forms::TextEmitter& sink);
bool mleader_is_finite(const doc::MLeader& mleader);

void insert_to_json_value(const doc::Insert& insert, forms::ValueEmitter& object);
void write_insert_json(const doc::Insert& insert, forms::TextEmitter& sink);

void attdef_to_json_value(const doc::AttDef& attdef, forms::ValueEmitter& object);
void write_attdef_json(const doc::AttDef& attdef, forms::TextEmitter& sink);
/// An attribute record's part of the finite check (an attribute definition's too).
bool attrib_is_finite(const doc::Attrib& attrib);

void mline_to_json_value(const doc::MLine& mline, forms::ValueEmitter& object);
void write_mline_json(const doc::MLine& mline, forms::TextEmitter& sink);

void wipeout_to_json_value(const doc::Wipeout& wipeout, forms::ValueEmitter& object);
void write_wipeout_json(const doc::Wipeout& wipeout, forms::TextEmitter& sink);

}  // namespace quodra::engine
