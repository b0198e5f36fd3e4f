// The blocks and symbol records of attached references that a save leaves out.
#include "io/dxf_write/reference_content.h"

#include <vector>

#include "base/ascii.h"
#include "io/dxf_read/arrowhead_blocks.h"

namespace quodra::io {

namespace {

// The blocks the entities of a store name: references', dimensions' (their graphics and
// arrowheads) and multileaders'.
template <class Walk>
void note_named_blocks(const Walk& walk, std::vector<std::string>& out) {
  walk([&](const doc::Entity& e) {
    if (const auto* i = e.kind.get_if<doc::Insert>()) {
      out.push_back(i->block);
    } else if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
      if (dim->block) out.push_back(*dim->block);
      for (std::string& n : override_arrow_block_names(*dim)) out.push_back(std::move(n));
    } else if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->block) {
      out.push_back(ml->block->block);
    }
  });
}

}  // namespace

// The names in references_ must be complete before anything else runs, since from_reference reads
// them. A block of a reference then stays only if a chain of names from the drawing's own objects
// reaches it.
ReferenceContent::ReferenceContent(const doc::Drawing& d) : spaces_(d) {
  for (const auto& [name, block] : d.blocks)
    if (block->xref_path) {
      // Only the content goes here: the block is not put in records_left_out_, so its record is
      // still written.
      contents_left_out_.insert(block.get());
      references_.insert(base::ascii_to_upper(name));
    }
  if (references_.empty()) return;
  // What the drawing's own objects and styles name, and in turn what the blocks of
  // references among those name.
  std::vector<std::string> named;
  auto space = [this](const doc::EntityStore& s) {
    return [this, p = &s](const auto& f) { spaces_.for_each(*p, f); };
  };
  auto block_of = [](const doc::BlockDefinition& b) {
    return [p = &b](const auto& f) { p->entities.for_each(f); };
  };
  note_named_blocks(space(d.model), named);
  for (const doc::DrawingLayout& l : d.layouts) note_named_blocks(space(l.entities), named);
  // Blocks that came with a reference are no starting points, so two of them naming each other do
  // not keep themselves in the file.
  for (const auto& [name, block] : d.blocks)
    if (!from_reference(name) && !block->xref_path) note_named_blocks(block_of(*block), named);
  for (const doc::DimStyle& s : d.dim_styles)
    if (!from_reference(s.name))
      for (const std::string* n : {&s.arrow_block, &s.arrow_block1, &s.arrow_block2, &s.leader_arrow_block})
        named.push_back(*n);
  std::set<std::string> used;  // block keys of references that the drawing needs
  while (!named.empty()) {
    // Taken out by value, because the walk below pushes onto the same vector.
    const std::string n = std::move(named.back());
    named.pop_back();
    if (!from_reference(n)) continue;
    // The key goes into used as the drawing spells it, and its first insertion alone starts a
    // walk, so blocks that name each other in a circle still end the loop. If an own insert names
    // "a|door" and block "A|Door" inserts "A|Knob", both stay.
    for (const auto& [name, block] : d.blocks)
      if (base::ascii_iequal(name, n) && used.insert(name).second) note_named_blocks(block_of(*block), named);
  }
  for (const auto& [name, block] : d.blocks)
    if (from_reference(name) && !used.contains(name)) {
      records_left_out_.insert(block.get());
      contents_left_out_.insert(block.get());
    }
}

const doc::EntityStore& ReferenceContent::entities(const doc::BlockDefinition& block) const {
  // Static, so that the reference returned outlives the call.
  static const doc::EntityStore none = doc::new_entity_store();
  return contents_left_out_.contains(&block) ? none : block.entities;
}

void ReferenceContent::keep(Symbol kind, std::string_view name) {
  // The kind is the index into kept_, whose size must cover each Symbol value.
  if (from_reference(name)) kept_[std::size_t(kind)].insert(base::ascii_to_upper(name));
}

bool ReferenceContent::from_reference(std::string_view name) const {
  const std::size_t bar = name.find('|');
  // The first bar divides the name: "Site|A|B" is looked up as "SITE".
  return bar != std::string_view::npos && references_.contains(base::ascii_to_upper(name.substr(0, bar)));
}

bool ReferenceContent::written(Symbol kind, std::string_view name) const {
  return !from_reference(name) || kept_[std::size_t(kind)].contains(base::ascii_to_upper(name));
}

}  // namespace quodra::io
