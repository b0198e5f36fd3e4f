/*
 * Collects what a record carries beyond the model and packs it as one flat tag list. While records
 * are read, read_record_extension takes the handles and head pairs and has foreign_xdata choose
 * the extended data groups. record_extension_tags and record_extension_from_tags turn the result
 * into the list and back, so both must agree on its order. keep_record_extensions has to run once
 * the drawing's objects are in place: it drops handles that name none of them and stores what
 * remains in extension_data and context_data.
 */
#include "io/dxf_read/record_extension.h"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.h"
#include "doc/handle.h"
#include "dxf/pair.h"
#include "io/dxf_read/blocks.h"
#include "io/dxf_read/object_head.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

namespace {

// Applications whose data the writer makes again from the model: the program's own,
// transparency and layer descriptions everywhere (an entity's transparency is its 440
// group); on symbol records also annotative styles and a dimension style's overrides
// (its variables). Entities keep their annotative marks, which the writer does not
// make; a dimension's overrides are sorted out by the dimension reader, which keeps
// those the model does not hold (linetype overrides and the like), so that each is
// written once.
bool rebuilt_application(std::string_view type, std::string_view upper, ExtensionForm form) {
  // The literals below match only because the caller has already upper-cased the name.
  if (upper.empty() || base::ascii_iequal(upper, kProgramApp)) return true;
  if (upper == "ACCMTRANSPARENCY" || upper == "ACAECLAYERSTANDARD") return true;
  if (form != ExtensionForm::Table) return false;
  return upper == "ACADANNOTATIVE" || (upper == "ACAD" && type == "DIMSTYLE");
}

// Gives 0 both for a text that is no handle and for the handle 0, so callers need a single test
// for "names nothing".
std::uint64_t handle_of(std::string_view text) {
  auto h = doc::parse_hex_handle(base::trim_ascii(text));
  return h ? h->value : 0;
}

// Digits come lowest first and go in at the front: 0xA1 gives "1", then "A1". The do loop runs
// once even for 0, which gives "0" and not an empty text.
std::string hex(std::uint64_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return out;
}

// Extended data ends either head. In the table form subclass markers are passed over, since a
// LAYER's colour pairs stand after them. An entity's head passes AcDbEntity and stops at the next
// marker, so that equal codes of the subclass are not taken for head pairs.
bool ends_head(const dxf::DxfPair& p, ExtensionForm form) {
  if (p.code > 999) return true;
  if (form == ExtensionForm::Table) return false;
  if (p.code == 101) return true;
  if (p.code != 100) return false;
  // Looked at in every entity record: the marker's text is compared where it lies.
  std::string_view text;
  if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) text = s->view();
  else if (const auto* r = std::get_if<dxf::DxfRaw>(&p.value)) text = r->bytes.view();
  else return true;
  return base::trim_ascii(text) != "AcDbEntity";
}

}  // namespace

std::vector<doc::RawTag> foreign_xdata(std::string_view type, DxfPairs pairs, ExtensionForm form) {
  std::vector<doc::RawTag> out;
  std::size_t i = 0;
  while (i < pairs.size() && pairs[i].code != 1001) ++i;
  while (i < pairs.size()) {
    std::size_t end = i + 1;
    while (end < pairs.size() && pairs[end].code != 1001) ++end;
    std::string app = base::ascii_to_upper(base::trim_ascii(dxf::pair_value_to_string(pairs[i])));
    // The count includes the 1001 pair itself. A group that does not fit is skipped without ending
    // the loop, so a smaller one after it can still be kept.
    bool keep = !rebuilt_application(type, app, form) && out.size() + (end - i) <= kKeptXdataPairs;
    // The depth may not fall below 0 on the way and must end at 0: "}" before "{" sums to 0, yet
    // drops the group at its first pair.
    std::int64_t depth = 0;
    for (std::size_t j = i + 1; keep && j < end; ++j) {
      const auto& p = pairs[j];
      if (p.code < 1000) keep = false;
      else if (p.code == 1002) {
        std::string t(base::trim_ascii(dxf::pair_value_to_string(p)));
        if (t == "{") ++depth;
        else if (t == "}" && --depth < 0) keep = false;
      }
    }
    if (keep && depth == 0)
      for (std::size_t j = i; j < end; ++j) out.push_back({pairs[j].code, dxf::pair_value_to_string(pairs[j])});
    i = end;
  }
  return out;
}

RecordExtension read_record_extension(std::string_view type, DxfPairs pairs, ExtensionForm form, bool held_raw) {
  RecordExtension e;
  // The head's handles, as numbers: a dictionary or reactor that is no handle, or 0,
  // names nothing to keep. Most records have no 102 group, and so neither; the head is
  // read only for those that have one.
  const auto grouped = std::find_if(pairs.begin(), pairs.end(), [](const dxf::DxfPair& p) { return p.code == 102 || p.code > 999; });
  // The search also stops at extended data, so a 102 pair found here stands before it.
  if (grouped != pairs.end() && grouped->code == 102) {
    const ObjectHead head = dxf_object_head(pairs);
    if (head.xdictionary) e.xdictionary = handle_of(*head.xdictionary);
    for (const std::string& r : head.reactors)
      if (std::uint64_t h = handle_of(r); h != 0 && e.reactors.size() < 100'000) e.reactors.push_back(h);
  }
  e.xdata = foreign_xdata(type, pairs, form);
  if (held_raw || (form == ExtensionForm::Table && type != "LAYER")) return e;
  const dxf::DxfPair *c420 = nullptr, *c430 = nullptr;
  for (const auto& p : pairs) {
    if (ends_head(p, form)) break;
    // The first 420 and the first 430 win, in whichever order they come; 284 and 347 pairs are all
    // taken, up to 1000.
    if (p.code == 420 && !c420) c420 = &p;
    else if (p.code == 430 && !c430) c430 = &p;
    else if ((p.code == 284 || p.code == 347) && e.leading_pairs.size() < 1000)
      e.leading_pairs.push_back({p.code, dxf::pair_value_to_string(p)});
  }
  // The colour and its name are kept only as a pair: a lone 420 or a blank name leaves color_name
  // unset.
  if (c420 && c430) {
    std::string name = dxf::pair_value_to_string(*c430);
    if (!base::trim_ascii(name).empty()) e.color_name.emplace(dxf::pair_value_to_string(*c420), std::move(name));
  }
  return e;
}

// The extended data must come last, because reading back takes everything from the first code of
// 1000 or more as extended data. The 420 must come before the 430 for the same reason.
std::vector<doc::RawTag> record_extension_tags(const RecordExtension& e) {
  std::vector<doc::RawTag> out;
  if (e.xdictionary != 0) {
    out.push_back({102, "{ACAD_XDICTIONARY"});
    out.push_back({360, hex(e.xdictionary)});
    out.push_back({102, "}"});
  }
  if (!e.reactors.empty()) {
    out.push_back({102, "{ACAD_REACTORS"});
    for (std::uint64_t h : e.reactors) out.push_back({330, hex(h)});
    out.push_back({102, "}"});
  }
  if (e.color_name) {
    out.push_back({420, e.color_name->first});
    out.push_back({430, e.color_name->second});
  }
  out.insert(out.end(), e.leading_pairs.begin(), e.leading_pairs.end());
  out.insert(out.end(), e.xdata.begin(), e.xdata.end());
  return out;
}

RecordExtension record_extension_from_tags(std::span<const doc::RawTag> tags) {
  RecordExtension e;
  // The group now open, viewed in the tag's own text; a 102 that does not start with "{" closes
  // it. Outside its group a 360 or 330 is ignored.
  std::string_view group;
  std::optional<std::string> c420;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const doc::RawTag& t = tags[i];
    if (t.code >= 1000) {
      e.xdata.assign(tags.begin() + std::ptrdiff_t(i), tags.end());
      break;
    }
    if (t.code == 102) {
      group = t.value.starts_with("{") ? std::string_view(t.value) : std::string_view();
    } else if (t.code == 360 && group == "{ACAD_XDICTIONARY") {
      e.xdictionary = handle_of(t.value);
    } else if (t.code == 330 && group == "{ACAD_REACTORS") {
      if (std::uint64_t h = handle_of(t.value)) e.reactors.push_back(h);
    } else if (t.code == 420) {
      c420 = t.value;
    } else if (t.code == 430 && c420) {
      e.color_name.emplace(*c420, t.value);
    } else if (t.code == 284 || t.code == 347) {
      e.leading_pairs.push_back(t);
    }
  }
  return e;
}

void keep_record_extensions(doc::Drawing& d, const DxfReadContext& ctx) {
  if (ctx.table_record_extensions.empty() && (!d.objects || d.objects->extension_data.empty())) return;
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  // An extension dictionary must be one worth keeping, while a reactor may be any kept object,
  // dictionaries included. Handle 0 is left out of both sets, so it never counts as found.
  std::unordered_set<std::uint64_t> dictionaries, others;
  for (const doc::StoredObject& o : kept.dictionaries)
    if (o.handle.value != 0 && extension_dictionary_worth_keeping(o)) dictionaries.insert(o.handle.value);
  for (const auto* list : {&kept.dictionaries, &kept.xrecords, &kept.objects, &kept.proxies})
    for (const doc::StoredObject& o : *list)
      if (o.handle.value != 0) others.insert(o.handle.value);
  // Only what still points at kept objects travels on.
  auto retained = [&](std::span<const doc::RawTag> tags) {
    RecordExtension e = record_extension_from_tags(tags);
    if (!dictionaries.contains(e.xdictionary)) e.xdictionary = 0;
    std::erase_if(e.reactors, [&](std::uint64_t h) { return !others.contains(h); });
    return e;
  };
  // Each entry is rewritten without its lost references, or erased when nothing else is left;
  // erase returns the next position, so only the other branch steps on.
  for (auto it = kept.extension_data.begin(); it != kept.extension_data.end();) {
    RecordExtension e = retained(it->second);
    if (e.empty()) {
      it = kept.extension_data.erase(it);
    } else {
      it->second = record_extension_tags(e);
      ++it;
    }
  }
  // The context is const, so the filtered copy goes under the same key into context_data,
  // replacing an entry already there.
  for (const auto& [key, tags] : ctx.table_record_extensions)
    if (RecordExtension e = retained(tags); !e.empty()) kept.context_data.insert_or_assign(key, record_extension_tags(e));
}

// The name is trimmed and upper-cased but the type is used as given: "LAYER" and " Walls " give
// "TABLE_RECORD LAYER WALLS".
std::string record_extension_key(std::string_view type, std::string_view name) {
  return std::string(kRecordExtensionPrefix) + std::string(type) + " " + base::ascii_to_upper(base::trim_ascii(name));
}

}  // namespace quodra::io
