// Insertion, base point, write-block, block list and block property calls.
#include "engine/cmd/block/block_calls.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_references.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/cmd/block/block_define.h"
#include "engine/files/drawing_file_block.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/session.h"
#include "render/explode.h"

namespace quodra::engine {

namespace {

// Null stands for both no document and no drawing. The pointer looks into the slot's shared
// drawing, so fetch it again after a call that may replace or copy that drawing.
const doc::Drawing* active_drawing(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

// Shared by the reading and the setting call, so both answer with the same keys.
Json block_properties_json(const doc::BlockDefinition& b) {
  return Json{{"name", b.name},
              {"description", b.description},
              {"units", b.units},
              {"explodable", b.explodable},
              {"scaleUniformly", b.scale_uniformly},
              {"annotative", b.annotative}};
}

// Only for a result that carries "handle", as insert_api gives for a placed reference. An exploded
// insertion answers with "handles" instead, and the lookup here would throw.
doc::Handle handle_of_result(const Json& result) {
  return *doc::parse_hex_handle(result.at("handle").get<std::string>());
}

// The tags of `attribs` that name no attribute of the reference, in key order.
Json unknown_tags(const doc::Insert& ref, const Json& attribs) {
  Json out = Json::array();
  if (!attribs.is_object()) return out;
  for (auto it = attribs.begin(); it != attribs.end(); ++it) {
    bool known = false;
    // Tags match without regard to ASCII case, so a key "no" fills the attribute "NO" and is not
    // reported.
    for (const doc::Attrib& a : ref.attribs) known = known || base::ascii_iequal(a.tag, it.key());
    if (!known) out.push_back(it.key());
  }
  return out;
}

// The block a call names, or the one the Block Editor has open when it names none.
std::expected<std::string, CommandError> block_name_argument(const Session& session, std::string_view command,
                                                             const Json& args) {
  // A missing or null name falls through to the editor's block; a name that is present but blank
  // or not a string is an error, so a slip never lands on the open block by accident.
  if (args.is_object())
    if (auto it = args.find("name"); it != args.end() && !it->is_null()) {
      std::string_view name = it->is_string() ? base::trim_unicode(it->get_ref<const std::string&>()) : "";
      if (name.empty()) return std::unexpected(invalid_params(command, "`name` must be a block name"));
      return std::string(name);
    }
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto state = block_editor_state(*slot);
  if (!state) return std::unexpected(invalid_params(command, "`name` is required (a block), unless the Block Editor is open"));
  // When the editor works on the drawing itself there is no block whose properties could be meant.
  if (state->edits_drawing_itself || state->name == kCurrentDrawing)
    return std::unexpected(invalid_params(command, "the Block Editor is open on the drawing itself: name a block"));
  return state->name;
}

// True when the Block Editor edits a block of that name that the drawing does not hold
// yet: its properties are those of a new definition until it is saved.
bool editing_unsaved_block(const Session& session, const doc::Drawing& d, std::string_view name) {
  // All parts must hold: the editor is open on a block, that block has this name apart from case,
  // and the drawing has no definition of it.
  const DocumentSlot* slot = session.current_document();
  auto state = slot ? block_editor_state(*slot) : nullptr;
  return state && !state->edits_drawing_itself && base::ascii_iequal(state->name, name) && !doc::block_by_name(d, name);
}

}  // namespace

HandlerResult insert_api(Session& session, const Json& raw) {
  // Works on a copy, because the asterisk and file forms are rewritten below into the plain name
  // form. Anything but an object becomes an empty one and ends at the missing name.
  Json args = raw.is_object() ? raw : Json::object();
  // A leading asterisk asks for the parts of the block rather than a reference.
  if (auto it = args.find("name"); it != args.end() && it->is_string()) {
    std::string name(base::trim_ascii(it->get<std::string>()));
    if (name.starts_with('*')) {
      name = std::string(base::trim_ascii(std::string_view(name).substr(1)));
      // The asterisk wins over an `explode` of false: " * Door" becomes the name "Door" with
      // explode set.
      args["explode"] = true;
    }
    *it = name;
  }
  if (std::optional<std::string_view> file = arg_str(args, "file")) {
    // Without a usable name the block takes the file's name without folder and extension.
    std::string name = arg_str(args, "name").value_or("").empty() ? path_file_stem(*file)
                                                                  : std::string(*arg_str(args, "name"));
    // The definition must exist before the insertion below, which finds it by name as it would any
    // other block.
    std::expected<std::string, CommandError> defined = define_block_from_file(session, name, *file);
    if (!defined) return std::unexpected(defined.error());
    args["name"] = name;
  }
  std::optional<std::string_view> name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params("insert", "`name` is required"));
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", "insert");
  if (!at) return std::unexpected(at.error());
  // A missing scale means 1 in both directions. A single number serves both, with 1 in place of
  // one that is not finite; an array must be a proper pair.
  double sx = 1.0, sy = 1.0;
  if (auto it = args.find("scale"); it != args.end()) {
    if (it->is_array()) {
      std::optional<geom::Vec2> s = json_point2(*it);
      if (!s) return std::unexpected(invalid_params("insert", "`scale` must be a number or [x, y]"));
      sx = s->x;
      sy = s->y;
    } else if (it->is_number()) {
      const double v = it->get<double>();
      sx = sy = std::isfinite(v) ? v : 1.0;
    }
  }
  // Checked after both forms are read, so [2, 0] is refused just as 0 is.
  if (sx == 0.0 || sy == 0.0) return std::unexpected(invalid_params("insert", "scale cannot be 0"));
  double rotation = 0.0;
  if (auto it = args.find("rotation"); it != args.end() && it->is_number()) {
    // The call speaks degrees and the placement takes radians: 90 becomes about 1.571. A value
    // that is not finite leaves the rotation at 0.
    const double deg = it->get<double>();
    if (std::isfinite(deg)) rotation = deg * std::numbers::pi / 180.0;
  }
  const Json attribs = args.contains("attribs") && args["attribs"].is_object() ? args["attribs"] : Json::object();
  const bool explode = args.contains("explode") && args["explode"].is_boolean() && args["explode"].get<bool>();
  // Asked before anything is placed, so a block that forbids exploding leaves no reference behind.
  // A name that is not found passes here and is left to insert_block.
  if (explode) {
    const doc::Drawing* d = active_drawing(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    if (doc::SharedBlock b = doc::block_by_name(*d, *name); b && !b->explodable)
      return std::unexpected(invalid_params(
          "insert", "Block \"" + b->name + "\" can't be exploded: its definition doesn't allow exploding."));
  }
  // The third scale factor repeats x, so a scale of [2, 3] gives (2, 3, 2).
  ReferencePlacement place{*at, {sx, sy, sx}, rotation, arg_point(args, "basePoint")};
  std::expected<doc::Handle, CommandError> h = insert_block(session, *name, place, attribs);
  if (!h) return std::unexpected(h.error());
  if (explode) return explode_new_reference(session, *h);
  // Tags that match no attribute don't fail the insertion; they are listed under "unknownTags",
  // and the key is left out when there are none. The drawing is fetched afresh because the
  // insertion may have replaced it.
  Json out{{"handle", doc::handle_hex(*h)}};
  if (const doc::SharedEntity* e = doc::entity_by_handle(*active_drawing(session), *h))
    if (const auto* ref = (*e)->kind.get_if<doc::Insert>())
      if (Json unknown = unknown_tags(*ref, attribs); !unknown.empty()) out["unknownTags"] = std::move(unknown);
  return out;
}

// Turns a reference that is already placed into an array by filling in its counts and spacings. It
// checks no ranges itself; minsert_api does that before calling.
std::expected<void, CommandError> set_reference_array(Session& session, doc::Handle reference, std::uint32_t rows,
                                                     std::uint32_t columns, double row_spacing, double column_spacing) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The writable drawing is obtained before the lookup, so the store found below belongs to the
  // drawing being changed and not to a shared earlier one.
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  std::optional<doc::Space> space = doc::space_of_entity(d, reference);
  doc::EntityStore* store = space ? doc::space_entities_mut(d, *space) : nullptr;
  if (!store)
    return std::unexpected(command_error_from_display(doc::DocError::no_such_entity(reference)));
  doc::store_edit_entity(*store, reference, [&](doc::Entity& e) {
    // An entity of another kind is left as it is.
    if (auto* ref = e.kind.get_if<doc::Insert>()) {
      ref->rows = rows;
      ref->cols = columns;
      ref->row_spacing = row_spacing;
      ref->col_spacing = column_spacing;
    }
  });
  return {};
}

// Checks the counts and spacings first, then places one reference through insert_api and makes it
// an array. Bad numbers are thus refused before the drawing changes.
HandlerResult minsert_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "minsert";
  // The asterisk form must be caught here, since insert_api would explode the block and leave no
  // reference to repeat.
  if (args.is_object() && arg_str(args, "name") && base::trim_ascii(*arg_str(args, "name")).starts_with('*'))
    return std::unexpected(invalid_params(kId, "an array of references can't be exploded"));
  std::optional<std::uint32_t> counts[2];
  const char* keys[2] = {"rows", "columns"};
  for (int i = 0; i < 2; ++i) {
    std::optional<std::uint64_t> n = args.is_object() ? arg_unsigned(args, keys[i]) : std::nullopt;
    // Arguments that are not an object give no count and are refused at "rows", so the code after
    // this loop can rely on having an object.
    if (!n || *n < 1 || *n > kMaxArrayCount)
      return std::unexpected(invalid_params(kId, fmt::format("`{}` must be a whole number from 1 to {}", keys[i],
                                                             kMaxArrayCount)));
    counts[i] = static_cast<std::uint32_t>(*n);
  }
  // Spacing is optional and 0 when left out; negative values are accepted.
  double spacing[2] = {0, 0};
  const char* spacing_keys[2] = {"rowSpacing", "columnSpacing"};
  for (int i = 0; i < 2; ++i)
    if (auto it = args.find(spacing_keys[i]); it != args.end()) {
      if (!it->is_number() || !std::isfinite(it->get<double>()))
        return std::unexpected(invalid_params(kId, fmt::format("`{}` must be a number", spacing_keys[i])));
      spacing[i] = it->get<double>();
    }
  Json single = args;
  // Without `explode`, insert_api answers with the single handle that the array step needs.
  single.erase("explode");
  HandlerResult placed = insert_api(session, single);
  if (!placed) {
    // The error names the command that was called, so "insert" is replaced with "minsert" before
    // it is passed on.
    if (auto* bad = std::get_if<CommandError::InvalidParams>(&placed.error().v)) bad->name = kId;
    return placed;
  }
  if (auto r = set_reference_array(session, handle_of_result(*placed), *counts[0], *counts[1], spacing[0], spacing[1]);
      !r)
    return std::unexpected(r.error());
  return placed;
}

// Computes the parts while the reference still exists, then removes it and stores the parts in the
// current space under new handles.
HandlerResult explode_new_reference(Session& session, doc::Handle reference) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, reference);
  if (!found || !*found) return std::unexpected(CommandError::message("no such object"));
  // The user asked for the parts in place of the reference just made: they come even on a
  // locked current layer, where EXPLODE would pass the reference over.
  const std::optional<std::string> layout = current_space(session);
  const doc::Space target = layout ? doc::Space::paper(*layout) : doc::Space::model();
  // A copy, because making the drawing writable and removing the reference would leave the found
  // pointer with nothing to point at.
  const doc::Entity source = **found;
  // No result from the exploder counts as no parts: the reference still goes, and the list of
  // handles comes back empty.
  std::vector<doc::Entity> parts = render::explode_entity(*slot->drawing, source).value_or(std::vector<doc::Entity>{});
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  doc::remove_entity_by_handle(d, reference);
  doc::EntityStore* store = doc::space_entities_mut(d, target);
  if (!store) return std::unexpected(CommandError::message("no such space"));
  Json handles = Json::array();
  for (doc::Entity& part : parts) {
    // A saturated seed would hand out a handle that may be in use: refuse instead (the
    // command's rollback puts the drawing back).
    std::expected<doc::Handle, doc::DocError> fresh = doc::take_handle(d);
    if (!fresh) return std::unexpected(command_error_from_display(fresh.error()));
    // The handle must be set before the part is stored, since the store updates in place an entity
    // whose handle it already holds.
    part.handle = *fresh;
    handles.push_back(doc::handle_hex(*fresh));
    doc::store_upsert_entity(*store, std::move(part));
  }
  return Json{{"handles", std::move(handles)}};
}

// With a block open in the editor the answer is that of the editor and the drawing's INSBASE stays
// as it is; otherwise INSBASE is set with z at 0.
HandlerResult base_api(Session& session, const Json& args) {
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", "base");
  if (!at) return std::unexpected(at.error());
  // In the Block Editor the point becomes the edited block's base point instead.
  if (std::optional<HandlerResult> edited = block_editor_set_base_point(session, *at)) return std::move(*edited);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::set_header_var(doc::drawing_make_mut(slot->drawing).header, "INSBASE",
                      doc::HeaderValue{geom::Vec3{at->x, at->y, 0.0}});
  return Json(nullptr);
}

// Builds a separate drawing from a named block or a set of objects, encodes it in memory and only
// then writes the file. The current drawing is read and never changed.
HandlerResult wblock_api(Session& session, const Json& args) {
  std::optional<std::string_view> path = args.is_object() ? arg_str(args, "path") : std::nullopt;
  if (!path) return std::unexpected(invalid_params("wblock", "`path` is required"));
  const doc::Drawing* current = active_drawing(session);
  if (!current) return std::unexpected(CommandError::no_active_document());
  doc::Drawing out = doc::new_drawing();
  out.header = doc::imperial_header_vars();
  // The imperial defaults remain only where the current drawing has no header variables at all.
  if (!current->header.empty()) out.header = current->header;
  out.layers = current->layers;
  out.linetypes = doc::clone_linetypes(current->linetypes);
  out.text_styles = current->text_styles;
  out.dim_styles = doc::clone_dim_styles(current->dim_styles);
  out.mleader_styles = current->mleader_styles;
  out.table_styles = current->table_styles;
  out.mline_styles = current->mline_styles;
  out.scales = current->scales;
  // All definitions go along, so that references among the copied objects still find their blocks.
  out.blocks = current->blocks;
  // The copies take handles above every handle the carried blocks use.
  out.handle_seed = std::max(out.handle_seed, current->handle_seed);
  const std::optional<geom::Vec2> base = arg_point(args, "base");
  // The copies are moved so that the chosen base lies at the origin; the old INSBASE would shift
  // them a second time on insertion.
  doc::set_header_var(out.header, "INSBASE", doc::HeaderValue{geom::Vec3{0, 0, 0}});
  doc::set_header_var(out.header, "INSUNITS", doc::HeaderValue{doc::header_int_or(current->header, "INSUNITS", 0)});
  std::vector<doc::Entity> copies;
  if (std::optional<std::string_view> name = arg_str(args, "name")) {
    doc::SharedBlock block = doc::block_by_name(*current, *name);
    if (!block) return std::unexpected(invalid_params("wblock", "no block `" + std::string(*name) + "`"));
    // A block has units of its own, which replace the drawing's units set just above.
    doc::set_header_var(out.header, "INSUNITS", doc::HeaderValue{std::int64_t(block->units)});
    // A given base wins over the block's own. For a base point of (12, 5), a line from (12, 5) to
    // (22, 5) is written from (0, 0) to (10, 0).
    const geom::Vec2 shift = base.value_or(block->base_point.xy());
    const geom::Affine2 move = geom::Affine2::translation(-shift.x, -shift.y);
    block->entities.for_each([&](const doc::Entity& e) {
      // The entity is copied before it is moved, so the shared definition keeps its coordinates.
      copies.push_back(e);
      if (shift.x != 0.0 || shift.y != 0.0) doc::transform_entity(copies.back().kind, move);
    });
  } else {
    std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    // Selected objects have no base point of their own, so without `base` they keep their
    // coordinates.
    const geom::Vec2 shift = base.value_or(geom::Vec2{0, 0});
    copies = wblock_entity_copies(*current, *handles, geom::Affine2::translation(-shift.x, -shift.y));
  }
  for (doc::Entity& e : copies) {
    // Each copy gets a handle from the new drawing's counter, which keeps it apart from the
    // entities inside the carried blocks.
    std::expected<doc::Handle, doc::DocError> h = doc::take_handle(out);
    if (!h) return std::unexpected(invalid_params("wblock", doc::doc_error_display(h.error())));
    e.handle = *h;
    doc::store_upsert_entity(out.model, std::move(e));
  }
  // The encoder is a registered hook, and a program without one can still run; the call then fails
  // before any file is touched.
  const SaveHook* writer = save_hook();
  if (!writer || !writer->write_drawing_with_options)
    return std::unexpected(invalid_params("wblock", std::string(kNoFileFormats)));
  // The whole content is made before the write, so a drawing that can't be encoded leaves an
  // existing file at that path alone.
  std::expected<std::string, std::string> bytes =
      writer->write_drawing_with_options(out, std::string(*path), SaveOptions{});
  if (!bytes) return std::unexpected(invalid_params("wblock", bytes.error()));
  if (auto w = write_file_unless_assistant(std::string(*path), *bytes); !w)
    return std::unexpected(output_write_error("wblock", std::string(*path), w.error()));
  return Json{{"path", std::string(*path)}, {"entities", out.model.count()}, {"bytes", bytes->size()}};
}

HandlerResult blocks_list_api(Session& session, const Json&) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  Json rows = Json::array();
  for (Json& row : block_list_entries(*d)) rows.push_back(std::move(row));
  return Json{{"blocks", std::move(rows)}};
}

HandlerResult blocks_properties_api(Session& session, const Json& args) {
  std::expected<std::string, CommandError> name = block_name_argument(session, "blocks.properties", args);
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  // A block that is still being made has no definition to read, so the answer shows the values of
  // a new one instead of "no block".
  if (editing_unsaved_block(session, *d, *name)) return block_properties_json(doc::new_block_definition(*name));
  doc::SharedBlock b = doc::block_by_name(*d, *name);
  if (!b) return std::unexpected(invalid_params("blocks.properties", "no block `" + *name + "`"));
  return block_properties_json(*b);
}

HandlerResult blocks_properties_set_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "blocks.properties.set";
  std::expected<std::string, CommandError> name = block_name_argument(session, kId, args);
  if (!name) return std::unexpected(name.error());
  // The properties are parsed in full before anything is changed, so one bad value leaves the
  // definition as it was.
  std::expected<BlockPropertyArgs, CommandError> props = parse_block_property_args(args, kId);
  if (!props) return std::unexpected(props.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (editing_unsaved_block(session, *slot->drawing, *name)) {
    // The block the editor is making gets its definition now, under the name it has.
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    // Searches the map itself, ignoring case, because an entry can exist without a definition
    // behind it. Its key is then reused, so no second entry appears that differs only in case.
    auto held = std::find_if(d.blocks.begin(), d.blocks.end(),
                             [&](const auto& entry) { return base::ascii_iequal(entry.first, *name); });
    std::string key = held == d.blocks.end() ? *name : held->first;
    doc::SharedBlock& block = d.blocks[key];
    if (!block) block = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition(key));
    // Makes the definition this slot's own before writing, so that other holders of the shared one
    // don't see the change.
    doc::BlockDefinition& def = doc::make_block_unique(block);
    apply_block_properties(def, *props);
    return block_properties_json(def);
  }
  doc::SharedBlock b = doc::block_by_name(*slot->drawing, *name);
  if (!b) return std::unexpected(invalid_params(kId, "no block `" + *name + "`"));
  if (b->anonymous || b->name.starts_with('*'))
    return std::unexpected(
        invalid_params(kId, "\"" + b->name + "\" is made by another object; its properties can't be changed"));
  // A name such as "A|B" marks a block that came in with an external reference, so it is refused
  // even without a path of its own.
  if (b->xref_path || b->name.find('|') != std::string::npos)
    return std::unexpected(
        invalid_params(kId, "\"" + b->name + "\" is an external reference; change it in its own drawing"));
  const BlockPropertyArgs& p = *props;
  // With no property given the call only reads, and it returns before the drawing is copied for
  // writing.
  if (!p.description && !p.units && !p.explodable && !p.scale_uniformly && !p.annotative)
    return block_properties_json(*b);
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // Finds the map entry by identity rather than by name: `b` still holds the definition that was
  // checked above, so exactly that one is changed.
  for (auto& [key, held] : d.blocks)
    if (held == b) {
      // `b` and earlier drawings may share this definition, so it is made unique first and they
      // keep the old values.
      doc::BlockDefinition& def = doc::make_block_unique(held);
      apply_block_properties(def, *props);
      return block_properties_json(def);
    }
  return std::unexpected(invalid_params(kId, "no block `" + *name + "`"));
}

}  // namespace quodra::engine
