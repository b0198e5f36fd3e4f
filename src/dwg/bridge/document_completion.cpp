// The completion steps of a DWG save, in the order they run.
#include "dwg/bridge/document_completion.h"

#include <algorithm>
#include <unordered_map>

#include "base/ascii.h"
#include "dwg/bridge/text_pairs.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/records/kept_records.h"
#include "base/utf8.h"

namespace quodra::dwg {

namespace {

using dxf::DxfPair;

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// The sentinel is 18 characters long. For binary text no class names can be read, and every proxy
// is removed.
bool is_binary(std::string_view text) { return text.size() >= 18 && text.starts_with(kBinarySentinel); }

// Folds ASCII letters only and leaves all other bytes alone. Layer names from the text and from
// the document both pass through it, so they compare without regard to ASCII case.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

/// The index just after the record's "100 marker" pair; none when it has no such marker.
std::optional<std::size_t> after_marker(const DwgObject& obj, std::string_view marker) {
  // A found marker gives at least 1, so callers can turn a missing one into 0 without confusing
  // the two.
  for (std::size_t i = 0; i < obj.pairs.size(); ++i)
    if (obj.pairs[i].code == 100 && dxf::pair_value_to_string(obj.pairs[i]) == marker) return i + 1;
  return std::nullopt;
}

/// The index where pairs of the record's own part end (its extended data begins).
std::size_t before_extended_data(const DwgObject& obj) {
  // Codes from 1000 up are extended data. Pairs inserted at this index stay ahead of it, and a
  // record without any gets them at its end.
  for (std::size_t i = 0; i < obj.pairs.size(); ++i)
    if (obj.pairs[i].code >= 1000) return i;
  return obj.pairs.size();
}

/// Sets the first pair of `code` in the entity head (after "100 AcDbEntity"), or puts
/// one right after that marker (after the record's common pairs when it has none).
void set_head_pair(DwgObject& obj, DxfPair pair) {
  // An existing pair is replaced where it stands, so setting the same code again does not add a
  // second one.
  for (auto& p : obj.pairs)
    if (p.code == pair.code) {
      p = std::move(pair);
      return;
    }
  std::size_t at = after_marker(obj, "AcDbEntity").value_or(0);
  // Zero means the marker is missing. The pair then goes after the leading run of handle, group
  // and owner pairs, so that the handle stays in front.
  if (at == 0) {
    while (at < obj.pairs.size() && (obj.pairs[at].code == 5 || obj.pairs[at].code == 102 || obj.pairs[at].code == 330))
      ++at;
  }
  obj.pairs.insert(obj.pairs.begin() + std::ptrdiff_t(at), std::move(pair));
}

void erase_code(DwgObject& obj, std::int32_t code) {
  std::erase_if(obj.pairs, [code](const DxfPair& p) { return p.code == code; });
}

std::uint64_t owner_of(const DwgObject& obj) {
  // The owner field wins when set; the pairs are searched only without it. A result of 0 means no
  // owner, which is how the root dictionary is recognised.
  if (obj.owner != 0) return obj.owner;
  bool in_group = false;
  for (const auto& p : obj.pairs) {
    // A 330 inside a braced 102 group is a reactor, not the owner. With 102 "{ACAD_REACTORS", 330
    // A, 102 "}", 330 1F the result is 1F. The first 100 marker ends the search, because later 330
    // pairs belong to the object's own data.
    if (p.code == 102) in_group = dxf::pair_value_to_string(p).starts_with('{');
    else if (p.code == 330 && !in_group) return pair_handle(p);
    else if (p.code == 100) break;
  }
  return 0;
}

std::int64_t header_int(const DwgDocument& doc, std::string_view name, std::int64_t fallback) {
  const DxfPair* p = header_value(doc, name);
  // The fallback stands in only for an absent variable; a stored 0 is returned as 0.
  return p ? dxf::pair_value_as_int(*p) : fallback;
}

std::string header_text(const DwgDocument& doc, std::string_view name) {
  const DxfPair* p = header_value(doc, name);
  return p ? dxf::pair_value_to_string(*p) : std::string();
}

/// Steps 2 and 3: a proxy keeps its class when its number names, through the text's
/// CLASSES list, a class of the document; otherwise it is removed.
void renumber_or_remove_proxies(DwgDocument& doc, const std::vector<std::string>* names) {
  std::erase_if(doc.objects, [&](DwgObject& obj) {
    if (obj.type != "ACAD_PROXY_OBJECT" && obj.type != "ACAD_PROXY_ENTITY") return false;
    // A null list means the text was binary, so no proxy's number can be traced to a name. An
    // empty list is different: it still lets a proxy entity with a kept fixed type through below.
    if (!names) return true;
    DxfPair* number = nullptr;
    for (auto& p : obj.pairs)
      if (p.code == 91) {
        number = &p;
        break;
      }
    if (!number) return true;
    const std::int64_t n = dxf::pair_value_as_int(*number);
    // A proxy entity of a record kept as read names a fixed type, which has no class.
    if (obj.type == "ACAD_PROXY_ENTITY" && n > 0 && n < 500) return !keeps_entity_record(std::int32_t(n));
    // Class numbers in the text count up from 500 in list order, so 502 means names[2]. With three
    // names, 500 to 502 are accepted and 503 removes the proxy. If the document's class of that
    // name has number 507, the pair becomes 507. The first class with the name is taken, ignoring
    // ASCII case.
    if (n < 500 || std::uint64_t(n - 500) >= names->size()) return true;
    const std::string& name = (*names)[std::size_t(n - 500)];
    for (const auto& c : doc.classes)
      if (base::ascii_iequal(c.dxf_name, name)) {
        *number = DxfPair::integer(91, c.number);
        return false;
      }
    return true;
  });
}

/// Step 6: the plot-style references of the text's layers and entities.
void read_plot_style_references(std::string_view text, std::vector<LayerPlotStyleRef>& layers,
                                std::vector<EntityPlotStyleRef>& entities) {
  TextCursor cursor{text, 0};
  std::string_view section;
  PlotStyleRecord record;
  bool started = false, section_named = false, entity = false;
  // A record is complete only when the next code 0 or the end of the text arrives, so it is handed
  // over here with the section it was read in. The started flag keeps the empty initial record
  // out.
  auto finish = [&] {
    if (started) {
      record.section = section;
      record_plot_style_reference(layers, entities, record);
    }
  };
  while (auto pair = next_text_pair(cursor)) {
    if (pair->code == 0) {
      finish();
      record = PlotStyleRecord{};
      record.type = pair->value;
      started = true;
      section_named = false;
      entity = false;
      // The record before ENDSEC has already been finished with its section, so clearing it here
      // affects only what follows.
      if (record.type == "ENDSEC") section = {};
      continue;
    }
    switch (pair->code) {
      case 2:
        if (record.type == "SECTION" && !section_named) {
          section = pair->value;
          section_named = true;
        }
        if (record.type == "LAYER") record.layer_name = pair->value;
        break;
      case 5:
        // The first handle that parses is kept; an unreadable one leaves room for a later pair 5.
        if (!record.has_handle)
          if (auto h = parse_pair_handle(pair->value)) {
            record.has_handle = true;
            record.handle = *h;
          }
        break;
      // Set only while the AcDbEntity part is being read. The next marker clears it, so 380 and
      // 390 pairs of other parts of an entity are ignored.
      case 100: entity = pair->value == "AcDbEntity"; break;
      case 380:
        if (entity && pair->value == "1") record.state = PlotStyleState::ByBlock;
        break;
      case 390:
        if (record.type == "LAYER" || entity) {
          if (auto h = parse_pair_handle(pair->value)) {
            record.state = PlotStyleState::ByHandle;
            record.plot_style = *h;
          } else {
            // An unreadable handle cancels what was gathered so far, even a by-block state, and
            // the record then yields no reference.
            record.state = PlotStyleState::None;
          }
        }
        break;
      default: break;
    }
  }
  // No code 0 follows the last record, so it has to be finished here.
  finish();
}

// References are filtered first, then applied to layers and entities. Pairs in the document are
// replaced in place where they exist, so applying the same reference twice gives the same record.
void apply_plot_style_references(DwgDocument& doc, std::vector<LayerPlotStyleRef> layers,
                                 std::vector<EntityPlotStyleRef> entities) {
  auto placeholder = [&](std::uint64_t h) {
    const DwgObject* o = doc.object(h);
    return o && o->type == "ACDBPLACEHOLDER";
  };
  std::erase_if(layers, [&](const LayerPlotStyleRef& r) { return !placeholder(r.plot_style); });
  // By-block references name no plot style, so only those by handle have to point to a
  // placeholder.
  std::erase_if(entities, [&](const EntityPlotStyleRef& r) {
    return r.state == PlotStyleState::ByHandle && !placeholder(r.plot_style);
  });
  std::unordered_map<std::uint64_t, std::uint64_t> by_handle;
  std::unordered_map<std::string, std::uint64_t> by_name;
  for (const auto& r : layers) {
    // Each layer is entered by name, and also by handle when it has one. A later duplicate of
    // either key overwrites the earlier entry.
    if (r.has_handle) by_handle[r.layer_handle] = r.plot_style;
    by_name[upper(r.layer_name)] = r.plot_style;
  }
  if (!by_handle.empty() || !by_name.empty()) {
    for (auto& obj : doc.objects) {
      if (obj.type != "LAYER") continue;
      std::uint64_t style = 0;
      // The handle is tried first, and the name serves layers whose handle is not found. Zero
      // means neither matched, and the layer is left alone.
      if (auto it = by_handle.find(obj.handle); it != by_handle.end()) style = it->second;
      else if (auto n = by_name.find(upper(record_name(obj))); n != by_name.end()) style = n->second;
      if (style == 0) continue;
      bool set = false;
      for (auto& p : obj.pairs)
        if (p.code == 390) {
          p = handle_pair(390, style);
          set = true;
          break;
        }
      if (!set) obj.pairs.insert(obj.pairs.begin() + std::ptrdiff_t(before_extended_data(obj)), handle_pair(390, style));
    }
  }
  for (const auto& r : entities) {
    DwgObject* e = doc.object(r.entity);
    if (!e || !e->is_entity) continue;
    // By block is written as 380 = 1 and must not keep an older 390. By handle needs both 380 = 3
    // and the 390 that names the placeholder.
    if (r.state == PlotStyleState::ByBlock) {
      set_head_pair(*e, DxfPair::integer(380, 1));
      erase_code(*e, 390);
    } else {
      set_head_pair(*e, DxfPair::integer(380, 3));
      set_head_pair(*e, handle_pair(390, r.plot_style));
    }
  }
}

/// Step 7: multiline style flags and image resolution units.
void apply_style_flags(DwgDocument& doc, std::string_view text) {
  struct Flag {
    bool mline;
    std::uint64_t handle;
    std::int32_t value;
  };
  std::vector<Flag> flags;
  TextCursor cursor{text, 0};
  bool watched = false, mline = false, has_handle = false, has_value = false;
  std::uint64_t handle = 0;
  std::int32_t value = 0;
  auto finish = [&] {
    // A record counts only if both its handle and its value were readable.
    if (watched && has_handle && has_value) flags.push_back({mline, handle, value});
  };
  while (auto pair = next_text_pair(cursor)) {
    if (pair->code == 0) {
      finish();
      // The value sits in 70 for MLINESTYLE and in 281 for IMAGEDEF, so this flag also picks the
      // code to look for. Records of other types are skipped up to the next code 0.
      mline = pair->value == "MLINESTYLE";
      watched = mline || pair->value == "IMAGEDEF";
      has_handle = has_value = false;
      continue;
    }
    if (!watched) continue;
    if (pair->code == 5 && !has_handle) {
      if (auto h = parse_pair_handle(pair->value)) {
        handle = *h;
        has_handle = true;
      }
    } else if (pair->code == (mline ? 70 : 281) && !has_value) {
      std::string_view t = trim_dxf_space(pair->value);
      bool negative = false;
      if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
      }
      std::int64_t v = 0;
      bool ok = !t.empty();
      for (char c : t) {
        // Testing v before the multiplication keeps the sum within 64 bits however many digits
        // follow. The exact 32-bit range is tested after the sign is applied, so -2147483648 is
        // accepted and 2147483648 is not.
        if (c < '0' || c > '9' || v > INT32_MAX) {
          ok = false;
          break;
        }
        v = v * 10 + (c - '0');
      }
      if (negative) v = -v;
      // A value that fails leaves has_value unset, so a later pair of the same code in the record
      // may still supply one.
      if (ok && v >= INT32_MIN && v <= INT32_MAX) {
        value = static_cast<std::int32_t>(v);
        has_value = true;
      }
    }
  }
  finish();
  // Bits outside this mask are dropped: 1036, which is 1024 + 8 + 4, becomes 1024.
  constexpr std::int32_t kMlineFlags = 1 | 2 | 16 | 32 | 64 | 256 | 512 | 1024;
  for (const auto& f : flags) {
    DwgObject* obj = doc.object(f.handle);
    // The handle must lead to an object of the same type in the document; otherwise the flag is
    // ignored.
    if (!obj || obj->type != (f.mline ? "MLINESTYLE" : "IMAGEDEF")) continue;
    const std::int32_t code = f.mline ? 70 : 281;
    // For an image definition only 2 and 5 are kept, and any other unit, such as 3, is written as
    // 0.
    const std::int64_t v = f.mline ? (f.value & kMlineFlags) : (f.value == 2 || f.value == 5 ? f.value : 0);
    bool set = false;
    for (auto& p : obj->pairs)
      if (p.code == code) {
        p = DxfPair::integer(code, v);
        set = true;
        break;
      }
    if (!set) obj->pairs.insert(obj->pairs.begin() + std::ptrdiff_t(before_extended_data(*obj)), DxfPair::integer(code, v));
  }
}

/// Step 13: the variable dictionary under the named-object dictionary.
void add_variable_dictionary(DwgDocument& doc) {
  // The root is the first dictionary without an owner. Without one, or when it already has the
  // entry in any ASCII case, nothing is added.
  DwgObject* root = nullptr;
  for (auto& obj : doc.objects)
    if (obj.type == "DICTIONARY" && owner_of(obj) == 0) {
      root = &obj;
      break;
    }
  if (!root) return;
  for (std::size_t i = 0; i < root->pairs.size(); ++i)
    if (root->pairs[i].code == 3 && base::ascii_iequal(dxf::pair_value_to_string(root->pairs[i]), "AcDbVariableDictionary"))
      return;
  const DxfPair* seed = header_value(doc, "$HANDSEED");
  // Starts at the larger of the header's seed and the document's next handle. Eight handles are
  // taken: h for the dictionary and h + 1 to h + 7 for its seven variables.
  const std::uint64_t h = std::max(seed ? pair_handle(*seed) : 0, doc.next_handle);
  // The upper limit keeps h + 8, the next seed, from overflowing.
  if (h == 0 || h > UINT64_MAX - 8) return;
  // Erasing from doc.objects moves its elements, so the root is remembered by handle and looked up
  // again afterwards.
  const std::uint64_t root_handle = root->handle;
  const std::int64_t dimassoc = header_int(doc, "$DIMASSOC", 2);
  const struct {
    std::string_view name;
    std::string value;
  } variables[] = {
      {"CMLEADERSTYLE", trimmed_or_default(header_text(doc, "$CMLEADERSTYLE"), "Standard")},
      {"CTABLESTYLE", trimmed_or_default(header_text(doc, "$CTABLESTYLE"), "Standard")},
      {"CANNOSCALE", trimmed_or_default(header_text(doc, "$CANNOSCALE"), "1:1")},
      {"DIMASSOC", dimassoc == 0 ? "0" : dimassoc == 1 ? "1" : "2"},
      {"HIDETEXT", header_int(doc, "$HIDETEXT", 1) != 0 ? "1" : "0"},
      {"LAYEREVAL", "0"},
      {"LAYERNOTIFY", "0"},
  };
  // Each new object is put under its handle, replacing any object already there.
  std::erase_if(doc.objects, [&](const DwgObject& o) { return o.handle >= h && o.handle < h + 8; });
  root = nullptr;
  for (auto& obj : doc.objects)
    if (obj.handle == root_handle) root = &obj;
  if (!root) return;
  // The entry goes in before the new objects are appended, because push_back may reallocate
  // doc.objects and leave root dangling.
  root->pairs.insert(root->pairs.begin() + std::ptrdiff_t(before_extended_data(*root)),
                     {DxfPair::text(3, "AcDbVariableDictionary"), handle_pair(350, h)});
  DwgObject dict;
  dict.type = "DICTIONARY";
  dict.handle = h;
  dict.owner = root_handle;
  dict.pairs = {handle_pair(5, h), handle_pair(330, root_handle), DxfPair::text(100, "AcDbDictionary"),
                DxfPair::integer(280, 0), DxfPair::integer(281, 1)};
  std::vector<DwgObject> vars;
  for (std::size_t i = 0; i < std::size(variables); ++i) {
    // Handles follow the order of the table: DIMASSOC at index 3 gets h + 4. The dictionary's 350
    // entry, the variable's handle and its pair 5 must all carry this value.
    const std::uint64_t vh = h + 1 + i;
    dict.pairs.push_back(DxfPair::text(3, variables[i].name));
    dict.pairs.push_back(handle_pair(350, vh));
    DwgObject v;
    v.type = "DICTIONARYVAR";
    v.handle = vh;
    v.owner = h;
    v.pairs = {handle_pair(5, vh), handle_pair(330, h), DxfPair::text(100, "DictionaryVariables"),
               DxfPair::integer(280, 0), DxfPair::text(1, variables[i].value)};
    vars.push_back(std::move(v));
  }
  doc.objects.push_back(std::move(dict));
  for (auto& v : vars) doc.objects.push_back(std::move(v));
  // Seed and next handle move past the block together, so later handles do not collide with it.
  // From h = 0x100 the variables take 0x101 to 0x107 and the next handle is 0x108.
  set_header_value(doc, "$HANDSEED", handle_pair(5, h + 8));
  doc.next_handle = h + 8;
  doc.reindex();
}

}  // namespace

DwgFileVersion file_version(DwgVersion v) {
  switch (v) {
    case DwgVersion::AC1015: return DwgFileVersion::R2000;
    case DwgVersion::AC1018: return DwgFileVersion::R2004;
    case DwgVersion::AC1021: return DwgFileVersion::R2007;
    case DwgVersion::AC1024: return DwgFileVersion::R2010;
    case DwgVersion::AC1027: return DwgFileVersion::R2013;
    case DwgVersion::AC1032: return DwgFileVersion::R2018;
  }
  // Reached only by a value outside the enumerators.
  return DwgFileVersion::R2000;
}

std::set<std::uint64_t> paper_space_block_handles(const DwgDocument& doc) {
  std::set<std::uint64_t> out;
  constexpr std::string_view kPrefix = "*PAPER_SPACE";
  for (const auto& obj : doc.objects) {
    if (obj.type != "BLOCK_RECORD") continue;
    const std::string_view name = record_name(obj);
    // The name must be longer than the prefix: *Paper_Space alone is the active layout's block and
    // is left out, while *Paper_Space0 is taken.
    if (name.size() <= kPrefix.size() || !base::ascii_iequal(name.substr(0, kPrefix.size()), kPrefix)) continue;
    const std::string_view digits = name.substr(kPrefix.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) out.insert(obj.handle);
  }
  return out;
}

std::string trimmed_or_default(std::string_view text, std::string_view fallback) {
  // Text of nothing but space counts as empty and gives the fallback.
  const std::string_view t = trim_dxf_space(text);
  return std::string(t.empty() ? fallback : t);
}

void record_plot_style_reference(std::vector<LayerPlotStyleRef>& layers, std::vector<EntityPlotStyleRef>& entities,
                                 const PlotStyleRecord& record) {
  // A layer is kept without a handle because it can still be found by name. An entity has only its
  // handle, so without one it is dropped below.
  if (record.section == "TABLES" && record.type == "LAYER" && record.state == PlotStyleState::ByHandle) {
    layers.push_back({record.has_handle, record.handle, std::string(record.layer_name), record.plot_style});
    return;
  }
  if ((record.section == "BLOCKS" || record.section == "ENTITIES") && record.has_handle &&
      record.state != PlotStyleState::None)
    entities.push_back({record.handle, record.state, record.plot_style});
}

// The order of the result matters: the name at index i stands for class number 500 + i, which the
// proxies' 91 pairs rely on.
std::vector<std::string> class_names_from_text(std::string_view text) {
  std::vector<std::string> names;
  if (is_binary(text)) return names;
  auto trim_line = [](std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
  };
  bool inside = false, in_class = false, taken = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    const std::string_view code = trim_line(text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos));
    // A last line without a line break can only be a code with no value, so it ends the reading.
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
    lf = text.find('\n', pos);
    const std::string_view value =
        trim_line(text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos));
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    // Only the codes 0, 1 and 2 matter here, so longer ones are skipped at once. Their value line
    // has already been consumed, which keeps codes and values in step.
    if (code.size() != 1) continue;
    if (code == "2" && value == "CLASSES") {
      inside = true;
    } else if (inside && code == "0") {
      if (value == "ENDSEC") break;
      in_class = value == "CLASS";
      taken = false;
    } else if (inside && code == "1") {
      // Only the first pair 1 of a CLASS is taken, so no class can add two names and shift the
      // numbers after it.
      if (in_class && !taken) names.push_back(base::utf8_lossy(value));
      taken = true;
    }
  }
  return names;
}

// Changes doc in place, with text as the DXF source for what is read back: class names, plot
// styles and style flags. The order matters. Proxies go first, and the index is rebuilt after each
// removal because the later steps look objects up by handle. Raw records that cannot be written
// are dropped before the variable dictionary takes its handles.
void complete_document_for_dwg(DwgDocument& doc, std::string_view text, DwgVersion version) {
  const DwgFileVersion target = file_version(version);
  doc.reindex();
  // 1-3: proxies keep their class only through the text's CLASSES list. A proxy object
  // kept from a DWG of the target version is written back as its record at every version.
  const std::vector<std::string> names = class_names_from_text(text);
  renumber_or_remove_proxies(doc, is_binary(text) ? nullptr : &names);
  doc.reindex();
  // 4: entities of inactive layouts.
  const std::set<std::uint64_t> sheets = paper_space_block_handles(doc);
  // An entity owned by an inactive sheet's block gets 67 = 1, which marks it as paper space. The
  // BLOCK and ENDBLK entities that frame the block are left as they are.
  for (auto& obj : doc.objects)
    if (obj.is_entity && obj.type != "BLOCK" && obj.type != "ENDBLK" && sheets.contains(owner_of(obj)))
      set_head_pair(obj, DxfPair::integer(67, 1));
  // 5: table style flags.
  if (target >= DwgFileVersion::R2010)
    for (auto& obj : doc.objects) {
      if (obj.type != "TABLESTYLE") continue;
      std::int64_t title = 0, header = 0;
      if (const DxfPair* p = find_pair(obj, 280)) title = dxf::pair_value_as_int(*p);
      if (const DxfPair* p = find_pair(obj, 281)) header = dxf::pair_value_as_int(*p);
      for (auto& p : obj.pairs)
        if (p.code == 71) {
          // The two low bits of 71 are rebuilt from 280 and 281, and the others are kept. With 71
          // = 4, 280 = 1 and 281 = 0 the result is 5. An absent 280 or 281 counts as 0, and a
          // style without a 71 pair gets none.
          const std::int64_t v = (dxf::pair_value_as_int(p) & ~std::int64_t(3)) | (title ? 1 : 0) | (header ? 2 : 0);
          p = DxfPair::integer(71, static_cast<std::int16_t>(v));
          break;
        }
    }
  // 6 and 7: facts read back from the text.
  std::vector<LayerPlotStyleRef> layers;
  std::vector<EntityPlotStyleRef> entities;
  read_plot_style_references(text, layers, entities);
  apply_plot_style_references(doc, std::move(layers), std::move(entities));
  apply_style_flags(doc, text);
  // 9: a dimension's block is its own.
  for (auto& obj : doc.objects) {
    if (!obj.is_entity || obj.type != "DIMENSION") continue;
    // The search starts at the dimension's own part, so a 70 in an earlier part is not touched.
    // Only the first 70 found gets bit 32: 1 becomes 33, and 33 stays 33.
    const std::size_t from = after_marker(obj, "AcDbDimension").value_or(0);
    for (std::size_t i = from; i < obj.pairs.size(); ++i)
      if (obj.pairs[i].code == 70) {
        obj.pairs[i] = DxfPair::integer(70, dxf::pair_value_as_int(obj.pairs[i]) | 32);
        break;
      }
  }
  // 10 and 11: raw content of another version cannot be written.
  std::erase_if(doc.objects, [&](const DwgObject& o) {
    // Raw content goes when it has no bytes or names a version other than the target. A raw record
    // that names no version stays.
    return o.raw && (o.raw->bytes.empty() || (o.raw->version && *o.raw->version != target));
  });
  doc.reindex();
  // 13: the variable dictionary, up to 2013.
  if (target <= DwgFileVersion::R2013) add_variable_dictionary(doc);
}

}  // namespace quodra::dwg
