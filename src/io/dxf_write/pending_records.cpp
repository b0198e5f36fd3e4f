// Records of the kinds whose writers are still to come: they write nothing yet.
#include "io/dxf_write/entity_writer.h"
namespace quodra::io {
void write_dimension_entity(EntityWriteArgs&, const doc::Entity&) {}
void write_leader_entity(EntityWriteArgs&, const doc::Entity&) {}
void write_fill_entity(EntityWriteArgs&, const doc::Entity&) {}
void write_unknown_entity(EntityWriteArgs&, const doc::Entity&) {}
void write_table_record(EntityWriteArgs&, const doc::Entity&, const doc::Table&) {}
}  // namespace quodra::io
