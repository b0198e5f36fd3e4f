// Annotation payload: read strictly, written with all five members, applied value by
// value so that a bad scale or a handle naming nothing changes nothing.
#include "io/payloads/annotation_payload.h"
#include "io/payloads/json_payload.h"

#include <cmath>
#include <ranges>
#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing_copy.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

// Sets the member even for an empty list, as an empty array, because the decoder requires "scales"
// on each object.
void write_anno_scales_member(pj::Json& object, std::string_view key, std::span<const doc::AnnoScale> scales) {
  pj::Json& a = object[std::string(key)] = pj::Json::array();
  for (const doc::AnnoScale& s : scales) {
    pj::Json j = pj::Json::object();
    j["name"] = s.name;
    j["paperUnits"] = s.paper_units;
    j["drawingUnits"] = s.drawing_units;
    a.push_back(std::move(j));
  }
}

namespace {

using pj::Json;
using pj::Record;
using pj::Status;

// The indices below follow the order of the names given to Record::open, so the two must change
// together. Numbers are taken as they come; zero or negative units are weeded out when the payload
// is applied.
std::expected<doc::AnnoScale, std::string> scale_from_json(const Json& v) {
  auto r = Record::open(v, {"name", "paperUnits", "drawingUnits"}, "an annotation scale");
  if (!r) return std::unexpected(r.error());
  doc::AnnoScale s;
  for (std::size_t i = 0; i < 3; ++i)
    if (auto f = r->need(i); !f) return std::unexpected(f.error());
  QUODRA_PJ_TRY(pj::read_text(r->at(0), s.name, "name"));
  QUODRA_PJ_TRY(pj::read_real(r->at(1), s.paper_units, "paperUnits"));
  QUODRA_PJ_TRY(pj::read_real(r->at(2), s.drawing_units, "drawingUnits"));
  return s;
}

// Every entity of a kind that takes annotation scales and carries some: model space in
// draw order, then each layout's paper space in the drawing's order of layouts.
std::vector<AnnoObject> annotative_entity_entries(const doc::Drawing& d, const doc::PreEditSpaces* spaces) {
  std::vector<AnnoObject> out;
  auto add = [&](const doc::EntityStore& store) {
    auto note = [&](const doc::Entity& e) {
      if (e.common.anno_scales().empty() || !doc::takes_anno_scales(e.kind)) return;
      // Handles are written as upper-case hexadecimal without leading zeros, so 0x2af becomes
      // "2AF"; applying the payload parses them back the same way.
      out.push_back({fmt::format("{:X}", e.handle.value), {e.common.anno_scales().begin(), e.common.anno_scales().end()}});
    };
    if (spaces) spaces->for_each(store, note);
    else store.for_each(note);
  };
  add(d.model);
  for (const doc::DrawingLayout& l : d.layouts) add(l.entities);
  return out;
}

// One annotative entity's record: its handle, then its scales.
Json write_anno_object_json(const AnnoObject& o) {
  Json j = Json::object();
  j["handle"] = o.handle;
  write_anno_scales_member(j, "scales", o.scales);
  return j;
}

bool blank(std::string_view s) { return base::trim_unicode(s).empty(); }

// Gives write access to an entity in model space or, failing that, in a layout's paper space; null
// when neither holds the handle.
doc::Entity* edit_in_spaces(doc::Drawing& d, doc::Handle h) {
  if (doc::Entity* e = d.model.edit(h)) return e;
  for (auto& l : d.layouts)
    if (doc::Entity* e = l.entities.edit(h)) return e;
  return nullptr;
}

}  // namespace

// Checks the shape of the payload but not its meaning. One malformed record fails the whole text,
// whereas a well-formed record with a useless value gets through and is skipped by
// apply_anno_payload. The version is required and stored, not compared with anything here.
std::expected<AnnoPayload, std::string> decode_annotation_payload(std::string_view text) {
  auto root = pj::parse_strict(text, kPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  auto r = Record::open(*root, {"version", "cannoscale", "annoallvisible", "blocks", "objects"}, "the annotation payload");
  if (!r) return std::unexpected(r.error());
  AnnoPayload p;
  auto ver = r->need(0);
  if (!ver) return std::unexpected(ver.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*ver, p.version, "version"));
  // An absent member leaves the optional empty, which later means that the drawing keeps its own
  // value. That differs from a member that is present but blank or zero.
  if (const Json* c = r->given(1)) {
    std::string s;
    QUODRA_PJ_TRY(pj::read_text(c, s, "cannoscale"));
    p.cannoscale = std::move(s);
  }
  if (const Json* a = r->given(2)) {
    std::int64_t v = 0;
    QUODRA_PJ_TRY(pj::read_int64(a, v, "annoallvisible"));
    p.annoallvisible = v;
  }
  QUODRA_PJ_TRY(pj::read_text_list(r->at(3), p.blocks, "blocks"));
  // Each object is assembled in a local and appended only after its handle and all its scales were
  // read.
  QUODRA_PJ_TRY(pj::read_each(r->at(4), "objects", [&](const Json& e) -> Status {
    auto o = Record::open(e, {"handle", "scales"}, "an annotative object");
    if (!o) return std::unexpected(o.error());
    AnnoObject obj;
    auto h = o->need(0);
    if (!h) return std::unexpected(h.error());
    auto sc = o->need(1);
    if (!sc) return std::unexpected(sc.error());
    QUODRA_PJ_TRY(pj::read_text(*h, obj.handle, "handle"));
    QUODRA_PJ_TRY(pj::read_each(*sc, "scales", [&](const Json& s) -> Status {
      auto scale = scale_from_json(s);
      if (!scale) return std::unexpected(scale.error());
      obj.scales.push_back(std::move(*scale));
      return {};
    }));
    p.objects.push_back(std::move(obj));
    return {};
  }));
  return p;
}

std::optional<std::string> write_annotation_payload(const doc::Drawing& d,
                                                    const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out,
                                                    const doc::PreEditSpaces* spaces) {
  // These fallbacks are the defaults tested further down, so a drawing that lacks both variables
  // counts as having nothing to say.
  std::string scale = doc::header_text_or(d.header, "CANNOSCALE", "1:1");
  std::int64_t all = 1;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "ANNOALLVISIBLE"))
    all = doc::header_value_as_int(*v).value_or(1);
  std::vector<std::string> blocks;
  // Blocks are left out by the identity of their definition, not by name, and an entry without a
  // definition is passed over.
  for (const auto& [name, b] : d.blocks)
    if (b && b->annotative && !(blocks_left_out && blocks_left_out->contains(b.get()))) blocks.push_back(name);
  Json objects = Json::array();
  for (const AnnoObject& o : annotative_entity_entries(d, spaces)) objects.push_back(write_anno_object_json(o));
  // Returns none when everything is at its default. A single annotative block, or ANNOALLVISIBLE
  // at 0, is enough to write the full payload, with the default members included.
  if (scale == "1:1" && all == 1 && blocks.empty() && objects.empty()) return std::nullopt;
  Json root = Json::object();
  root["version"] = 1;
  root["cannoscale"] = scale;
  root["annoallvisible"] = all;
  pj::write_text_list(root, "blocks", blocks);
  root["objects"] = std::move(objects);
  return pj::compact(root);
}

// Applies what it can and reports nothing: a value that does not fit is skipped and the rest still
// goes in. Blocks and entities are only looked up, so names and handles must already exist in the
// drawing.
void apply_anno_payload(doc::Drawing& d, const AnnoPayload& p) {
  if (p.cannoscale && !blank(*p.cannoscale) && p.cannoscale->size() < 256)
    doc::set_header_text(d.header, "CANNOSCALE", *p.cannoscale);
  // Any nonzero number is stored as 1, so 5 becomes 1 and 0 stays 0.
  if (p.annoallvisible) doc::set_header_var(d.header, "ANNOALLVISIBLE", std::int64_t(*p.annoallvisible != 0 ? 1 : 0));
  if (!p.blocks.empty()) {
    // Maps upper-cased names to the stored spelling, so that "DOOR" in the payload finds a block
    // kept as "Door".
    std::map<std::string, std::string> by_upper;
    upper_name_index(std::views::keys(d.blocks), by_upper);
    // Block definitions are shared, so the flag is set on a copy of the block's own; writing
    // through the shared one would change other holders too. Unknown names and blocks already
    // annotative are passed over, which avoids needless copies.
    for (const std::string& n : p.blocks)
      if (auto it = by_upper.find(base::ascii_to_upper(n)); it != by_upper.end())
        if (doc::SharedBlock& b = d.blocks.at(it->second); b && !b->annotative) doc::make_block_unique(b).annotative = true;
  }
  for (const AnnoObject& o : p.objects) {
    auto h = doc::parse_hex_handle(o.handle);
    if (!h) continue;
    std::vector<doc::AnnoScale> taken;
    for (const doc::AnnoScale& s : o.scales) {
      // Caps the scales kept for one entity at 1000; skipped and repeated ones do not count.
      if (taken.size() >= 1000) break;
      // Drawing units per paper unit, so 1:50 gives 50. Dividing before the checks is harmless, as
      // a zero divisor fails them afterwards. The ratio has its own check because two finite
      // numbers can still overflow, as 1e300 / 1e-300 does.
      double f = s.drawing_units / s.paper_units;
      if (!(std::isfinite(s.paper_units) && s.paper_units > 0 && std::isfinite(s.drawing_units) && s.drawing_units > 0 &&
            std::isfinite(f) && f > 0) ||
          blank(s.name))
        continue;
      // The first of several scales with the same name wins, ignoring ASCII case, so "Full"
      // followed by "FULL" keeps the first.
      bool dup = false;
      for (const doc::AnnoScale& t : taken) dup = dup || base::ascii_iequal(t.name, s.name);
      if (!dup) taken.push_back(s);
    }
    // The entity's kind is checked through a read-only lookup, so write access is requested just
    // for kinds that take scales.
    if (const doc::SharedEntity* found = doc::entity_by_handle(d, *h); !found || !doc::takes_anno_scales((*found)->kind)) continue;
    if (doc::Entity* e = edit_in_spaces(d, *h)) e->common.set_anno_scales(std::move(taken));
  }
}

std::optional<std::vector<std::string>> annotation_payload_chunks(
    const doc::Drawing& d, const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out,
    const doc::PreEditSpaces* spaces) {
  auto text = write_annotation_payload(d, blocks_left_out, spaces);
  // Nothing to store is passed on as none, which differs from an empty list of chunks.
  if (!text) return std::nullopt;
  return payload_text_chunks(*text);
}

}  // namespace quodra::io
