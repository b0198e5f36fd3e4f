// Block reference construction and the shared block rules.
#include "engine/blocks/block_references.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/block_ref_edits.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "doc/header_vars.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

CommandError not_found(std::string_view name) {
  return CommandError::message("Block \"" + std::string(name) + "\" not found.");
}

// Exact name first, then ignoring ASCII case.
const doc::BlockDefinition* find_block(const std::map<std::string, doc::SharedBlock>& blocks, std::string_view name) {
  if (auto it = blocks.find(std::string(name)); it != blocks.end() && it->second) return it->second.get();
  for (const auto& [key, block] : blocks)
    if (block && base::ascii_iequal(key, name)) return block.get();
  return nullptr;
}

// Inserts, dimensions and multileaders are the entities followed to other blocks. Names are pushed
// as spelled; reaches_block deals with letter case and repeats.
void push_referenced(const doc::Entity& e, std::vector<std::string>& stack) {
  if (const auto* ref = e.kind.get_if<doc::Insert>()) stack.push_back(ref->block);
  if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && dim->block) stack.push_back(*dim->block);
  if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->block) stack.push_back(ml->block->block);
}

// The attribute definitions of the block, in draw order. A block is scanned once
// for a run of insertions of it: a large block inserted many times would otherwise be
// walked whole for each reference.
std::vector<const doc::AttDef*> attribute_definitions(const doc::BlockDefinition& block) {
  // The pointers lead into the block's own entities, so the list is good only while that
  // definition is alive.
  std::vector<const doc::AttDef*> defs;
  block.entities.for_each([&](const doc::Entity& e) {
    if (const doc::AttDef* def = e.kind.get_if<doc::AttDef>()) defs.push_back(def);
  });
  return defs;
}

// The last block scanned and its attribute definitions. The weak pointer doesn't keep the block
// alive, and it also tells a new block at a reused address from the old one, which a raw pointer
// couldn't. The definitions may be used only after lock() has returned the block in hand.
struct LastScanned {
  std::weak_ptr<const doc::BlockDefinition> block;
  std::vector<const doc::AttDef*> defs;
};

// Builds the reference and one attribute for each definition that isn't constant. `defs` must come
// from this same block.
doc::Insert reference_of(const doc::BlockDefinition& block, std::span<const doc::AttDef* const> defs,
                         const ReferencePlacement& place, const nlohmann::json& values) {
  doc::Insert ref = new_insert_record(block, place);
  // Maps block coordinates to the drawing with the reference's final scale, rotation and insertion
  // point, so attribute texts land where the block's geometry does.
  const geom::Affine2 t = doc::insert_transform(ref, block.base_point.xy());
  for (const doc::AttDef* def : defs) {
    if (def->constant) continue;
    doc::Attrib a;
    // The transform works on a copy; the definition is shared by every reference to the block.
    doc::EntityKind text = def->text;
    doc::transform_entity(text, t);
    if (const doc::Text* placed = text.get_if<doc::Text>()) a.text = *placed;
    // A value given for the tag replaces the text; without one, the definition's own text stays as
    // the default.
    if (std::optional<std::string> v = doc::json_field_text_ci(values, def->tag)) a.text.value = std::move(*v);
    a.tag = def->tag;
    if (def->multiline) a.multiline = doc::transform_multiline_attrib(*def->multiline, t);
    a.invisible = def->invisible;
    a.modes.lock_position = def->modes.lock_position;
    ref.attribs.push_back(std::move(a));
  }
  return ref;
}

}  // namespace

// With a base_point in the placement, that block point lands on `at` instead of the block's own
// base point. For a block based at (0, 0), base_point (3, 1), scale 2, no rotation and `at` (10,
// 10), d is (-3, -1) and the insertion point becomes (4, 8); the point (3, 1) then falls at 4 + 6
// and 8 + 2, which is (10, 10). Rotation is in radians, and Z is set to 0.
doc::Insert new_insert_record(const doc::BlockDefinition& block, const ReferencePlacement& place) {
  doc::Insert ref;
  ref.block = block.name;
  ref.scale = place.scale;
  ref.rotation = place.rotation;
  geom::Vec2 p = place.at;
  if (place.base_point) {
    // Moves the insertion point so that the block point lands on `at`.
    const double c = std::cos(place.rotation), s = std::sin(place.rotation);
    const geom::Vec2 d = block.base_point.xy() - *place.base_point;
    p = {p.x + place.scale.x * c * d.x - place.scale.y * s * d.y,
         p.y + place.scale.x * s * d.x + place.scale.y * c * d.y};
  }
  ref.insert = {p.x, p.y, 0.0};
  return ref;
}

doc::Insert new_block_reference(const doc::BlockDefinition& block, const ReferencePlacement& place,
                                const nlohmann::json& values) {
  return reference_of(block, attribute_definitions(block), place, values);
}

// Places the block with the scale exactly as given. Unit conversion and the checks on the scale
// belong to insert_block, which calls this last.
std::expected<doc::Handle, CommandError> build_block_reference(Session& session, std::string_view name,
                                                               const ReferencePlacement& place,
                                                               const nlohmann::json& values) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::SharedBlock block = doc::block_by_name(*slot->drawing, name);
  if (!block) return std::unexpected(not_found(name));
  thread_local LastScanned last;
  // The block is non-null here, so an expired or never filled cache, whose lock() is null, can't
  // match it. The local shared pointer keeps the block alive while the cached definitions are
  // read. Being thread_local, the cache needs no lock.
  if (last.block.lock() != block) last = {block, attribute_definitions(*block)};
  return add_entity_to_current_space(session, reference_of(*block, last.defs, place, values));
}

std::optional<double> insunits_metres(std::int64_t code) {
  static constexpr double kMetres[25] = {0,
                                         0.0254,
                                         0.3048,
                                         1609.344,
                                         0.001,
                                         0.01,
                                         1.0,
                                         1000.0,
                                         0.0254e-6,
                                         0.0254e-3,
                                         0.9144,
                                         1e-10,
                                         1e-9,
                                         1e-6,
                                         0.1,
                                         10.0,
                                         100.0,
                                         1e9,
                                         149597870700.0,
                                         9460730472580800.0,
                                         3.0856775814913673e16,
                                         1200.0 / 3937.0,
                                         100.0 / 3937.0,
                                         3600.0 / 3937.0,
                                         6336000.0 / 3937.0};
  // Code 0, unitless, has no length, so it gives none like a code outside the table; the 0 in the
  // first slot is never returned.
  if (code < 1 || code > 24) return std::nullopt;
  return kMetres[code];
}

// The factor that turns lengths in source units into target units.
double insunits_scale_factor(std::int64_t source, std::int64_t target) {
  // Each unit as a count of a base length in angstroms: 1 for metric and astronomical
  // units, 254 for inch-based ones (an inch is 254,000,000 Å), the survey inch for
  // survey units. Within one family the ratio of the counts is exact (feet to inches
  // is 12, not 12.000000000000002).
  struct InsUnitsLength {
    double count, base;
  };
  static constexpr double kSurveyInch = 254000508.001016;
  static constexpr InsUnitsLength kLengths[25] = {
      {0, 1},          {1e6, 254},      {12e6, 254},     {6336e7, 254},    {1e7, 1},        {1e8, 1},
      {1e10, 1},       {1e13, 1},       {1, 254},        {1e3, 254},       {36e6, 254},     {1, 1},
      {10, 1},         {1e4, 1},        {1e9, 1},        {1e11, 1},        {1e12, 1},       {1e19, 1},
      {1.495978707e21, 1}, {9.4607304725808e25, 1}, {3.085677581491367e26, 1}, {12, kSurveyInch},
      {1, kSurveyInch}, {36, kSurveyInch}, {63360, kSurveyInch}};
  // A unitless or unknown code on either side means no scaling, as do equal codes.
  if (source < 1 || source > 24 || target < 1 || target > 24 || source == target) return 1.0;
  const InsUnitsLength s = kLengths[source], t = kLengths[target];
  // Inches to millimetres, codes 1 to 4, cross two bases: 1e6 * 254 over 1e7 * 1 is 25.4. Feet to
  // inches share a base, so 12e6 / 1e6 is 12 with the base left out of the arithmetic.
  return s.base == t.base ? s.count / t.count : (s.count * s.base) / (t.count * t.base);
}

namespace {

// The block's own units come first, then the drawing's default for blocks without units. Both may
// be 0, and the factor is then 1.
std::int64_t insertion_source(const doc::Drawing& d, const doc::BlockDefinition& block) {
  return block.units != 0 ? block.units : doc::header_int_or(d.header, "INSUNITSDEFSOURCE", 0);
}

// The same fallback for the drawing's side: INSUNITS first, then the default target.
std::int64_t insertion_target(const doc::Drawing& d) {
  const std::int64_t target = doc::header_int_or(d.header, "INSUNITS", 0);
  return target != 0 ? target : doc::header_int_or(d.header, "INSUNITSDEFTARGET", 0);
}

}  // namespace

std::string format_unit_scale(double factor) {
  // Within this range nine decimals are written and the tail is trimmed: 25.4 goes from
  // "25.400000000" to "25.4". For 10 the zeros are cut back to the point, then the point goes, so
  // the zero of "10" survives. Zero, negative and very small or large factors take the scientific
  // form below.
  if (factor >= 0.000001 && factor < 1e9) {
    std::string t = fmt::format("{:.9f}", factor);
    while (t.ends_with('0')) t.pop_back();
    while (t.ends_with('.')) t.pop_back();
    return t;
  }
  char buf[64];
  // Without a precision to_chars writes the shortest text that reads back as the same double,
  // which fits well within the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::scientific);
  std::string t(buf, r.ptr);
  // to_chars writes "2.54e-08" and "1e+13": the sign of a positive exponent and the
  // exponent's leading zeros go.
  const std::size_t e = t.find('e');
  // Infinity and NaN are written without an exponent and go out as they are.
  if (e == std::string::npos) return t;
  std::string exponent = t.substr(e + 1);
  const bool negative = exponent.starts_with('-');
  if (negative || exponent.starts_with('+')) exponent.erase(0, 1);
  while (exponent.size() > 1 && exponent.front() == '0') exponent.erase(0, 1);
  // Puts back the sign only when negative: "2.54e-08" becomes "2.54e-8" and "1e+13" becomes
  // "1e13". An exponent of "00" keeps one zero.
  return t.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

std::optional<std::string> block_units_message(std::int64_t source, std::int64_t target, double factor) {
  // An exact comparison is enough, since equal, unitless and unknown units give exactly 1.0.
  if (factor == 1.0) return std::nullopt;
  return fmt::format("Block units: {}; drawing units: {}. Unit scale factor {}.", insunits_name(source),
                     insunits_name(target), format_unit_scale(factor));
}

InsertionUnitScale insertion_unit_scale(const doc::Drawing& d, const doc::BlockDefinition& block) {
  // The factor is filled in on the next line, once both units are settled.
  InsertionUnitScale s{insertion_source(d, block), insertion_target(d), 1.0};
  s.factor = insunits_scale_factor(s.source, s.target);
  return s;
}

// `place` is a copy, so the scale can be multiplied in it without changing the caller's.
std::expected<doc::Handle, CommandError> insert_block(Session& session, std::string_view name,
                                                      ReferencePlacement place, const nlohmann::json& values) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  doc::SharedBlock block = doc::block_by_name(d, name);
  if (!block) return std::unexpected(not_found(name));
  const double sx = place.scale.x, sy = place.scale.y;
  // The tolerance is relative to the larger factor, so rounding in the last digits passes at any
  // size. Signs count: 2 and -2 differ by 4 and are refused. Z isn't compared.
  if (block->scale_uniformly && std::fabs(sx - sy) > std::max(std::fabs(sx), std::fabs(sy)) * 1e-12)
    return std::unexpected(
        CommandError::message("Block \"" + block->name + "\" scales uniformly: give one scale factor for X and Y."));
  const double f = insertion_unit_scale(d, *block).factor;
  // The unit factor goes in before the reference is built, because new_insert_record uses the
  // scale to work out the insertion point when a base_point is given.
  place.scale = {place.scale.x * f, place.scale.y * f, place.scale.z * f};
  // Checked after the multiplication, so a product that underflows to zero or overflows to
  // infinity is caught as well as a zero the caller gave.
  for (double v : {place.scale.x, place.scale.y, place.scale.z})
    if (v == 0.0 || !std::isfinite(v))
      return std::unexpected(CommandError::message("The scale factor is out of range."));
  return build_block_reference(session, name, place, values);
}

// Negative factors pass, and mirror the block when used as a scale.
std::expected<double, CommandError> parse_nonzero_factor(std::string_view text) {
  std::optional<double> v = parse_distance(text);
  if (!v || *v == 0.0 || !std::isfinite(*v))
    return std::unexpected(CommandError::message("Requires a non-zero number."));
  return *v;
}

bool is_valid_symbol_name(std::string_view name) {
  // The trimmed test also covers the empty name, so front() is reached only with at least one
  // character.
  if (name.size() > 255 || base::trim_ascii(name).empty() || name.front() == '*') return false;
  return name.find_first_of("<>/\\\":;?*|,=`") == std::string_view::npos;
}

namespace {

// Expands the pending block names until `name` turns up; each block is expanded once.
bool reaches_block(const std::map<std::string, doc::SharedBlock>& blocks, std::vector<std::string> stack,
                   std::string_view name) {
  // Holds lower-case names, since the same block may be referred to in different spellings. It
  // also ends the walk when blocks refer to each other in a circle.
  std::unordered_set<std::string> visited;
  while (!stack.empty()) {
    const std::string next = std::move(stack.back());
    stack.pop_back();
    // Compared before the look-up, so a name counts as reached even when the table has no block
    // under it.
    if (base::ascii_iequal(next, name)) return true;
    if (!visited.insert(base::ascii_to_lower(next)).second) continue;
    // A reference to a block the table lacks leads nowhere and is passed over.
    if (const doc::BlockDefinition* b = find_block(blocks, next))
      b->entities.for_each([&](const doc::Entity& e) { push_referenced(e, stack); });
  }
  return false;
}

}  // namespace

// For entities that aren't in the table as a block yet: tells whether they lead to `name` directly
// or through other blocks, as when a definition about to be stored must not contain itself.
bool block_contains_block(const std::map<std::string, doc::SharedBlock>& blocks,
                          std::span<const doc::Entity> entities, std::string_view name) {
  std::vector<std::string> stack;
  for (const doc::Entity& e : entities) push_referenced(e, stack);
  return reaches_block(blocks, std::move(stack), name);
}

// The search starts from the contents of `from`, not from its name. If A holds B and B holds C, A
// refers to C, but A refers to A only if some chain leads back to it. An unknown `from` refers to
// nothing.
bool block_refers_to_block(const std::map<std::string, doc::SharedBlock>& blocks, std::string_view from,
                           std::string_view name) {
  const doc::BlockDefinition* start = find_block(blocks, from);
  if (!start) return false;
  std::vector<std::string> stack;
  start->entities.for_each([&](const doc::Entity& e) { push_referenced(e, stack); });
  return reaches_block(blocks, std::move(stack), name);
}

}  // namespace quodra::engine
