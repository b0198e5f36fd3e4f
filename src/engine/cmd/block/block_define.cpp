// BLOCK by structured call: the objects become a block, kept, converted or deleted.
#include "engine/cmd/block/block_define.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_references.h"
#include "engine/cmd/block/block_description.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// The stored key of the block whose name equals `name` ignoring ASCII case.
std::optional<std::string> block_key(const doc::Drawing& d, std::string_view name) {
  // An exact spelling wins; only then are the keys scanned, so "door" finds a stored "Door".
  if (d.blocks.contains(std::string(name))) return std::string(name);
  for (const auto& [key, block] : d.blocks)
    if (base::ascii_iequal(key, name)) return key;
  return std::nullopt;
}


}  // namespace

// A key that is absent or null leaves its field empty, which apply_block_properties reads as "do
// not change"; an explicit false is therefore different from no value. Arguments that are not an
// object give an empty set rather than an error. The description is checked only for being text
// here; define_block validates its content.
std::expected<BlockPropertyArgs, CommandError> parse_block_property_args(const Json& args, std::string_view command) {
  BlockPropertyArgs out;
  if (!args.is_object()) return out;
  if (auto it = args.find("description"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) return std::unexpected(invalid_params(command, "`description` must be text"));
    out.description = it->get<std::string>();
  }
  if (auto it = args.find("units"); it != args.end() && !it->is_null()) {
    // The range is tested on the 64-bit value before narrowing, because 280 cast to uint8_t would
    // become 24 and pass as a valid unit.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 24)
      return std::unexpected(invalid_params(command, "`units` must be an insertion unit from 0 (unitless) to 24"));
    out.units = static_cast<std::uint8_t>(it->get<std::int64_t>());
  }
  for (const char* key : {"explodable", "scaleUniformly", "annotative"}) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) continue;
    if (!it->is_boolean())
      return std::unexpected(invalid_params(command, fmt::format("`{}` must be true or false", key)));
    const bool v = it->get<bool>();
    // key is a plain char pointer, so it is wrapped in a string_view to compare the characters
    // instead of the addresses.
    if (std::string_view(key) == "explodable") out.explodable = v;
    else if (std::string_view(key) == "scaleUniformly") out.scale_uniformly = v;
    else out.annotative = v;
  }
  return out;
}

void apply_block_properties(doc::BlockDefinition& block, const BlockPropertyArgs& props) {
  if (props.description) block.description = *props.description;
  if (props.units) block.units = *props.units;
  if (props.explodable) block.explodable = *props.explodable;
  if (props.scale_uniformly) block.scale_uniformly = *props.scale_uniformly;
  if (props.annotative) block.annotative = *props.annotative;
}

// Returns the new reference's handle for Convert and an empty optional for Retain and Delete.
// Until the finished copy is installed, an error return leaves the session's drawing as it was.
std::expected<std::optional<doc::Handle>, CommandError> create_block_from_objects(
    Session& session, std::string_view name, geom::Vec2 base, const std::vector<doc::Handle>& handles,
    BlockKeep keep, const BlockPropertyArgs& props, std::string_view command) {
  if (!is_valid_symbol_name(name)) return std::unexpected(invalid_params(command, "invalid block name"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& current = *slot->drawing;
  std::vector<doc::Entity> objects;
  std::vector<doc::Handle> found;
  for (doc::Handle h : handles) {
    // Unknown handles and repeats are skipped, so {A, A, missing} yields one object. Without the
    // repeat check A would enter the block twice, each time under a fresh handle.
    const doc::SharedEntity* e = doc::entity_by_handle(current, h);
    if (!e || std::find(found.begin(), found.end(), h) != found.end()) continue;
    objects.push_back(**e);
    found.push_back(h);
  }
  if (objects.empty()) return std::unexpected(invalid_params(command, "no objects selected"));
  // Catches a redefinition whose objects already refer to the block of that name, which would make
  // the block contain itself.
  if (block_contains_block(current.blocks, objects, name))
    return std::unexpected(invalid_params(command, "Block \"" + std::string(name) + "\" references itself."));
  if (current.reference_edit && base::ascii_iequal(current.reference_edit->block_name, name))
    return std::unexpected(invalid_params(
        command, "Block \"" + std::string(name) + "\" is being edited in place; finish with REFCLOSE first."));

  // All work on a copy that takes the session's place only when it is complete.
  doc::Drawing work = current;
  // Redefining keeps the stored spelling: asking for "door" when "Door" exists replaces "Door" and
  // adds no second key.
  const std::optional<std::string> key = block_key(work, name);
  doc::BlockDefinition block = doc::new_block_definition(key.value_or(std::string(name)));
  if (key) {
    // This reference points into work.blocks, so its values have to be copied before the old
    // definition is removed below.
    const doc::BlockDefinition& old = *work.blocks.at(*key);
    block.description = old.description;
    block.units = old.units;
    block.explodable = old.explodable;
    block.scale_uniformly = old.scale_uniformly;
    block.annotative = old.annotative;
  } else {
    // A new block takes the drawing's INSUNITS when it lies in 0 to 24; a value such as 30 falls
    // back to 0.
    const std::int64_t units = doc::header_int_or(work.header, "INSUNITS", 0);
    block.units = units >= 0 && units <= 24 ? static_cast<std::uint8_t>(units) : 0;
  }
  // Runs after the inherited or default values are set, so that the given properties override
  // them.
  apply_block_properties(block, props);
  block.base_point = {base.x, base.y, 0.0};
  for (doc::Entity& e : objects) {
    // The entities are copies and the originals may stay in the drawing (Retain), so each copy
    // takes its own handle to keep handles unique. A failure here abandons only the working copy.
    std::expected<doc::Handle, doc::DocError> h = doc::take_handle(work);
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    e.handle = *h;
    doc::store_upsert_entity(block.entities, std::move(e));
  }
  if (key) doc::remove_block_definition(work.blocks, *key);
  // Both values are read now because block is moved from on the next statement but one, and they
  // are needed again for the reference.
  const std::string stored = block.name;
  const bool annotative = block.annotative;
  work.blocks[stored] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  if (keep != BlockKeep::Retain)
    for (doc::Handle h : found) doc::remove_entity_by_handle(work, h);

  // Holds the previous drawing so it can be put back if building the reference fails, which undoes
  // the definition and the removal of the objects together.
  doc::SharedDrawing before = slot->drawing;
  slot->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  set_selection(session, {});
  if (keep != BlockKeep::Convert) return std::optional<doc::Handle>{};
  // The reference is built through the session by block name, so the drawing with the new
  // definition must already be installed.
  std::expected<doc::Handle, CommandError> ref =
      build_block_reference(session, stored, ReferencePlacement{base}, Json::object());
  if (!ref) {
    slot->drawing = std::move(before);
    return std::unexpected(ref.error());
  }
  // An annotative block gets an annotative reference, tied to the scale that is current in the
  // drawing.
  if (annotative) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    const doc::AnnoScale scale = doc::current_anno_scale(d);
    if (doc::EntityStore* space = doc::space_entities_mut(d, *doc::space_of_entity(d, *ref)))
      doc::store_edit_entity(*space, *ref, [&](doc::Entity& e) { doc::set_entity_annotative(e, true, scale); });
  }
  return std::optional<doc::Handle>{*ref};
}

namespace {

// Shared body of both structured calls, which differ only in the fallback used when `keep` is not
// given. A missing base point means the origin.
HandlerResult define_block(Session& session, const Json& args, BlockKeep fallback) {
  std::optional<std::string_view> name = args.is_object() ? arg_str(args, "name") : std::nullopt;
  if (!name) return std::unexpected(invalid_params("block", "`name` is required"));
  const geom::Vec2 base = arg_point(args, "base").value_or(geom::Vec2{0, 0});
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  BlockKeep keep = fallback;
  if (std::optional<std::string_view> k = arg_str(args, "keep")) {
    // The word is matched without regard to ASCII case, so "Retain" works; any other word is
    // refused before the drawing is touched.
    const std::string w = base::ascii_to_lower(*k);
    if (w == "convert") keep = BlockKeep::Convert;
    else if (w == "retain") keep = BlockKeep::Retain;
    else if (w == "delete") keep = BlockKeep::Delete;
    else
      return std::unexpected(invalid_params(
          "block", "`keep` must be \"convert\", \"retain\" or \"delete\", not " + Json(std::string(*k)).dump()));
  } else if (args.contains("keep")) {
    keep = BlockKeep::Convert;
  }
  std::expected<BlockPropertyArgs, CommandError> props = parse_block_property_args(args, "block");
  if (!props) return std::unexpected(props.error());
  // Checked here because create_block_from_objects stores the description as it receives it.
  if (props->description)
    if (auto ok = validate_block_description("block", *props->description); !ok) return std::unexpected(ok.error());
  std::expected<std::optional<doc::Handle>, CommandError> made =
      create_block_from_objects(session, *name, base, *handles, keep, *props);
  if (!made) return std::unexpected(made.error());
  // `insert` stays null for Retain and Delete, where no reference is made, and holds the handle in
  // hex for Convert.
  Json out{{"block", std::string(*name)}, {"insert", nullptr}};
  if (*made) out["insert"] = doc::handle_hex(**made);
  return out;
}

}  // namespace

HandlerResult block_api(Session& session, const Json& args) { return define_block(session, args, BlockKeep::Convert); }

HandlerResult dash_block_api(Session& session, const Json& args) {
  return define_block(session, args, BlockKeep::Delete);
}

}  // namespace quodra::engine
