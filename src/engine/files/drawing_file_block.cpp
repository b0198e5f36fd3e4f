// Drawing files inserted as blocks.
#include "engine/files/drawing_file_block.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/files/file_hooks.h"
#include "doc/drawing_copy.h"
#include "engine/files/file_access.h"
#include "engine/blocks/block_references.h"
#include "engine/clipboard/clipboard_snapshot.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Reads a drawing file and stores its model space as a block of the current drawing, along with
// the blocks it uses. define_block_from_file finds and parses the file, then
// merge_drawing_as_block works on a copy of the document's drawing, which replaces the original
// only on success. The merge first settles the new name of every block it takes over, then copies
// entities through copy_remapped, which gives them handles of the target and follows those names.
CommandError insert_error(std::string message) { return invalid_params("insert", std::move(message)); }

// "*U12" gives "*U"; a name without digits comes back whole.
std::string prefix_before_digits(std::string_view name) {
  const std::size_t at = name.find_first_of("0123456789");
  return std::string(name.substr(0, at));
}

// The entity with a new handle of the target and the blocks it names renamed.
std::expected<doc::Entity, CommandError> copy_remapped(const doc::Entity& source, doc::Drawing& target,
                                                       const std::map<std::string, std::string>& names) {
  doc::Entity e = source;
  // Handles are unique within one drawing, so the source's own could clash with entities already
  // in the target.
  std::expected<doc::Handle, doc::DocError> h = doc::take_handle(target);
  if (!h) return std::unexpected(command_error_from_display(h.error()));
  e.handle = *h;
  auto rename = [&](std::string& block) {
    // A name missing from the map stays as it is and so refers to the target's block of that name.
    if (auto it = names.find(block); it != names.end()) block = it->second;
  };
  if (auto* ref = e.kind.get_if<doc::Insert>()) rename(ref->block);
  if (auto* dim = e.kind.get_if<doc::Dimension>()) {
    // The handles it follows belong to the file's drawing, not to this one.
    dim->assoc.clear();
    if (dim->block) rename(*dim->block);
  }
  if (auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->block) rename(ml->block->block);
  return e;
}

}  // namespace

// Both slashes separate folders on every platform. "a/plan.v2.dwg" gives "plan.v2"; a name whose
// only dot comes first, such as ".dwg", is returned whole.
std::string path_file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

std::expected<std::string, CommandError> merge_drawing_as_block(doc::Drawing& target, const doc::Drawing& source,
                                                                std::string_view name) {
  // Block names match without regard to case, so redefining "door" where the target has "Door"
  // keeps the key "Door" and doesn't add a second entry. An error further down leaves the target
  // partly changed; the caller must pass a copy it can throw away.
  std::string final_name(name);
  for (const auto& [key, block] : target.blocks)
    if (base::ascii_iequal(key, name)) final_name = key;

  doc::add_missing_table_records(target, source);

  std::set<std::string> taken = uppercase_block_names(target.blocks);
  // The new block's name is reserved before it exists, so no block from the file can take it.
  taken.insert(base::ascii_to_upper(final_name));
  std::map<std::string, std::string> names;
  for (const auto& [key, block] : source.blocks) {
    const std::string upper = base::ascii_to_upper(key);
    // The layout blocks are left out: model space becomes the content of the new block, and paper
    // space isn't inserted.
    if (upper.starts_with("*MODEL_SPACE") || upper.starts_with("*PAPER_SPACE") || !block) continue;
    std::string new_name = key;
    if (taken.contains(upper)) {
      // On a clash of ordinary names the target's definition wins and the file's is not copied.
      // Anonymous blocks with the same name are unrelated, so they get a free number instead: for
      // "*U3" the prefix "*U" is tried with 1, 2 and so on.
      if (!block->anonymous && !key.starts_with('*')) continue;
      const std::string prefix = prefix_before_digits(key);
      std::optional<std::string> free;
      for (std::uint32_t n = 1; n <= 1000000 && !free; ++n) free = free_block_name_candidate(taken, prefix, n);
      if (!free) continue;
      new_name = std::move(*free);
    }
    // Added at once, so two blocks from the file can't be given the same name.
    taken.insert(base::ascii_to_upper(new_name));
    names[key] = new_name;
  }
  // Runs only when the name map is complete, because a block may refer to one that comes later in
  // the order.
  for (const auto& [old_name, new_name] : names) {
    const doc::BlockDefinition& from = *source.blocks.at(old_name);
    doc::BlockDefinition copy = doc::clone_block_definition_value(from);
    copy.name = new_name;
    copy.anonymous = new_name.starts_with('*') || from.anonymous;
    // The copied definition starts with an empty store of its own; its entities are added one by
    // one under their new handles.
    copy.entities = doc::new_entity_store();
    std::expected<void, CommandError> ok;
    from.entities.for_each([&](const doc::Entity& e) {
      // After the first failure the remaining entities are passed over and the error is returned
      // once the loop ends.
      if (!ok) return;
      std::expected<doc::Entity, CommandError> c = copy_remapped(e, target, names);
      if (!c) ok = std::unexpected(c.error());
      else doc::store_upsert_entity(copy.entities, std::move(*c));
    });
    if (!ok) return std::unexpected(ok.error());
    doc::remap_constraint_refs(copy, from);
    target.blocks[new_name] = std::make_shared<const doc::BlockDefinition>(std::move(copy));
  }

  std::vector<doc::Entity> content;
  std::expected<void, CommandError> ok;
  source.model.for_each([&](const doc::Entity& e) {
    if (!ok) return;
    std::expected<doc::Entity, CommandError> c = copy_remapped(e, target, names);
    if (!c) {
      ok = std::unexpected(c.error());
      return;
    }
    // An entity's layer may lack a record even in the file, so it is made sure of in the target.
    doc::ensure_layer(target, c->common.layer);
    content.push_back(std::move(*c));
  });
  if (!ok) return std::unexpected(ok.error());
  // Tested before the block is stored: content that leads back to the block's own name, directly
  // or through other blocks, would make it contain itself.
  if (block_contains_block(target.blocks, content, final_name))
    return std::unexpected(insert_error("Block \"" + final_name + "\" references itself."));

  // The file's insertion base becomes the block's base point. A base that isn't finite, or units
  // outside 0 to 24, is ignored and the new definition's defaults stay.
  doc::BlockDefinition block = doc::new_block_definition(final_name);
  if (const doc::HeaderValue* v = doc::header_var(source.header, "INSBASE"))
    if (const auto* p = std::get_if<geom::Vec3>(v);
        p && std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z))
      block.base_point = *p;
  if (const doc::HeaderValue* v = doc::header_var(source.header, "INSUNITS"))
    if (std::optional<std::int64_t> u = doc::header_value_as_int(*v); u && *u >= 0 && *u <= 24)
      block.units = static_cast<std::uint8_t>(*u);
  for (doc::Entity& e : content) doc::store_upsert_entity(block.entities, std::move(e));
  target.blocks[final_name] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  return final_name;
}

std::expected<std::string, CommandError> define_block_from_file(Session& session, std::string_view name,
                                                                std::string_view path) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return std::unexpected(insert_error(std::string(kNoFileFormats)));
  const std::string p(path);
  std::vector<std::string> candidates{p};
  const std::size_t slash = p.find_last_of("/\\");
  // The stem equals the last part of the path only when there is no extension: "plan" is tried as
  // "plan", "plan.dwg" and "plan.dxf", while "plan.dwg" is tried alone.
  if (path_file_stem(p) == (slash == std::string::npos ? p : p.substr(slash + 1)))
    candidates = {p, p + ".dwg", p + ".dxf"};
  std::optional<doc::Drawing> source;
  std::string last_failure, read_path;
  for (const std::string& candidate : candidates) {
    std::expected<std::string, FileError> bytes = read_file_unless_assistant(candidate, kDrawingFileLimit);
    if (!bytes) {
      // Only the failure of the last candidate is reported if none can be read.
      last_failure = candidate + ": " + bytes.error().message;
      continue;
    }
    std::expected<doc::Drawing, std::string> read = hooks->read_drawing(*bytes, candidate);
    // The first file that can be read decides: if it doesn't parse, the later candidates aren't
    // tried.
    if (!read) return std::unexpected(insert_error(candidate + ": " + read.error()));
    source = std::move(*read);
    read_path = candidate;
    break;
  }
  if (!source) return std::unexpected(insert_error(last_failure));
  if (!is_valid_symbol_name(name))
    return std::unexpected(insert_error("\"" + std::string(name) + "\" is not a valid block name"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The slot's drawing is shared and const, so the merge works on a copy. Swapping the pointer at
  // the end makes the change all or nothing, and the new pointer is also how the autosave notices
  // the edit.
  doc::Drawing work = *slot->drawing;
  std::expected<std::string, CommandError> stored = merge_drawing_as_block(work, *source, name);
  if (!stored) return stored;
  slot->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  // What the reader could not take from the file (a cut-off end, objects left out) is
  // missing from the block too: said, not passed over.
  for (const std::string& warning : source->warnings) session_echo(session, read_path + ": " + warning);
  return stored;
}

}  // namespace quodra::engine
