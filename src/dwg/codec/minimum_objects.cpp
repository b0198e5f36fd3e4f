// The minimum object set of a DWG drawing, each object in the pair form our DXF
// writer gives it, added only where the document lacks it.
#include "dwg/codec/minimum_objects.h"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;
using P = std::vector<DxfPair>;

// Works in two steps: the constructor settles the handles, then run adds what is missing, taking
// each new handle from next_. The helpers that add an object reindex the document, because later
// steps find objects by handle. An addition to doc_.objects may move its elements, so take
// pointers into it afresh afterwards.
class Completer {
 public:
  explicit Completer(DwgDocument& doc) : doc_(doc) {
    std::uint64_t max = 0;
    for (const auto& o : doc.objects) max = std::max(max, o.handle);
    std::uint64_t seed = 0;
    if (const auto* s = header_value(doc, "$HANDSEED")) seed = pair_handle(*s);
    // The largest bound wins, so no new handle meets an existing one: a highest handle of 2F gives
    // 30, but a $HANDSEED of 40 moves the start to 40 (all hexadecimal).
    next_ = std::max({doc.next_handle, max + 1, seed, std::uint64_t(1)});
    // A handle given twice would put two records under one map entry: the later ones
    // get handles of their own.
    std::unordered_set<std::uint64_t> seen;
    for (auto& o : doc.objects) {
      // The first record with a handle keeps it, so references to that handle go on meaning that
      // record. Handle 0 is never put into seen and always gets a new number.
      if (o.handle != 0 && seen.insert(o.handle).second) continue;
      o.handle = next_++;
      seen.insert(o.handle);
      // The handle pair comes first (after a table's name), as DXF writes it.
      const std::int32_t code = o.type == "DIMSTYLE" ? 105 : 5;
      auto at = o.pairs.begin();
      if (o.type == "TABLE" && at != o.pairs.end() && at->code == 2) ++at;
      auto existing = std::find_if(o.pairs.begin(), o.pairs.end(), [&](const DxfPair& p) { return p.code == code; });
      if (existing != o.pairs.end()) *existing = handle_pair(code, o.handle);
      else o.pairs.insert(at, handle_pair(code, o.handle));
    }
    // Handles may have changed, so the index is rebuilt before run looks anything up.
    doc.reindex();
  }

  // The order matters: block records come before the entities and layouts that point to them, and
  // each dictionary before its entries. Look-ups precede additions, so what the document already
  // has is kept.
  void run() {
    static constexpr std::string_view kTables[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS",
                                                   "APPID", "DIMSTYLE", "BLOCK_RECORD", "VX_TABLE_RECORD"};
    // record would make a missing control by itself, but VIEW, UCS and VX_TABLE_RECORD get no
    // default record below, so only this loop gives them one.
    for (auto t : kTables) control(t);
    record("LTYPE", "ByBlock", ltype_pairs("ByBlock", ""));
    record("LTYPE", "ByLayer", ltype_pairs("ByLayer", ""));
    record("LTYPE", "Continuous", ltype_pairs("Continuous", "Solid line"));
    record("LAYER", "0",
           {mk(100, "AcDbLayerTableRecord"), mk(2, "0"), num(70, 0), num(62, 7), mk(6, "Continuous")});
    record("STYLE", "Standard",
           {mk(100, "AcDbTextStyleTableRecord"), mk(2, "Standard"), num(70, 0), real(40, 0), real(41, 1),
            real(50, 0), num(71, 0), real(42, 0.2), mk(3, "txt"), mk(4, "")});
    record("APPID", "ACAD", {mk(100, "AcDbRegAppTableRecord"), mk(2, "ACAD"), num(70, 0)});
    record("DIMSTYLE", "Standard", {mk(100, "AcDbDimStyleTableRecord"), mk(2, "Standard"), num(70, 0)});
    record("VPORT", "*Active",
           {mk(100, "AcDbViewportTableRecord"), mk(2, "*Active"), num(70, 0), real(40, 10), real(41, 1.5)});
    const std::uint64_t model = block("*Model_Space");
    const std::uint64_t paper = block("*Paper_Space");
    // Entities that name no owner (DXF files without handles) go to model space, or to
    // paper space when flagged so, rather than nowhere.
    for (auto& o : doc_.objects) {
      // Sub-entities are passed over because they belong to a parent entity, not directly to a
      // block.
      if (!o.is_entity || o.owner != 0 || o.type == "VERTEX" || o.type == "ATTRIB" || o.type == "SEQEND") continue;
      const auto* flag = find_pair(o, 67);
      o.owner = flag && dxf::pair_value_as_int(*flag) == 1 ? paper : model;
      // The owner stands both in the field and in a 330 pair, so the two change together. A new
      // pair goes behind a leading handle pair (5), or first when there is none.
      auto it = std::find_if(o.pairs.begin(), o.pairs.end(), [](const DxfPair& p) { return p.code == 330; });
      if (it != o.pairs.end()) *it = handle_pair(330, o.owner);
      else o.pairs.insert(o.pairs.begin() + (o.pairs.empty() || o.pairs.front().code != 5 ? 0 : 1), handle_pair(330, o.owner));
    }

    // The root is the first DICTIONARY without an owner; one is made only when the search finds
    // none.
    std::uint64_t nod = 0;
    for (const auto& o : doc_.objects)
      if (o.type == "DICTIONARY" && o.owner == 0 && !o.is_entity) {
        nod = o.handle;
        break;
      }
    if (nod == 0) nod = add("DICTIONARY", 0, {mk(100, "AcDbDictionary"), num(281, 1)}, false);
    entry(nod, "ACAD_GROUP", [&](std::uint64_t h) { return dictionary(h, nod); });
    const std::uint64_t mls = entry(nod, "ACAD_MLINESTYLE", [&](std::uint64_t h) { return dictionary(h, nod); });
    entry(mls, "Standard", [&](std::uint64_t h) {
      return object("MLINESTYLE", h, mls,
                    {mk(100, "AcDbMlineStyle"), mk(2, "Standard"), num(70, 0), mk(3, ""), num(62, 256),
                     real(51, 90), real(52, 90), num(71, 2), real(49, 0.5), num(62, 256), mk(6, "BYLAYER"),
                     real(49, -0.5), num(62, 256), mk(6, "BYLAYER")});
    });
    const std::uint64_t layouts = entry(nod, "ACAD_LAYOUT", [&](std::uint64_t h) { return dictionary(h, nod); });
    // Only an empty layout dictionary is filled, so a drawing whose layouts have other names gets
    // no extra Model or Layout1.
    if (dictionary_entries(layouts) == 0) {
      entry(layouts, "Model", [&](std::uint64_t h) { return layout(h, layouts, "Model", 0, model); });
      entry(layouts, "Layout1", [&](std::uint64_t h) { return layout(h, layouts, "Layout1", 1, paper); });
    }
    entry(nod, "ACAD_PLOTSETTINGS", [&](std::uint64_t h) { return dictionary(h, nod); });
    // The default (340) starts as 0 because the placeholder it names has no handle yet. It is
    // filled in once Normal exists, and a default that is already set stays.
    const std::uint64_t psn = entry(nod, "ACAD_PLOTSTYLENAME", [&](std::uint64_t h) {
      return object("ACDBDICTIONARYWDFLT", h, nod,
                    {mk(100, "AcDbDictionary"), num(281, 1), mk(100, "AcDbDictionaryWithDefault"), handle_pair(340, 0)});
    });
    const std::uint64_t normal = entry(psn, "Normal", [&](std::uint64_t h) { return object("ACDBPLACEHOLDER", h, psn, {}); });
    // The default entry of the plot-style dictionary is its Normal placeholder.
    if (auto* d = doc_.object(psn); d && d->type == "ACDBDICTIONARYWDFLT")
      for (auto& p : d->pairs)
        if (p.code == 340 && pair_handle(p) == 0) p = handle_pair(340, normal);

    // The helpers advance only next_, so the document's own counter is brought up to date here,
    // after the last addition.
    doc_.next_handle = next_;
    doc_.reindex();
  }

 private:
  static DxfPair mk(std::int32_t c, std::string_view v) { return DxfPair::text(c, v); }
  static DxfPair num(std::int32_t c, std::int64_t v) { return DxfPair::integer(c, v); }
  static DxfPair real(std::int32_t c, double v) { return DxfPair::real(c, v); }

  static P ltype_pairs(std::string_view name, std::string_view description) {
    return {mk(100, "AcDbLinetypeTableRecord"), mk(2, name), num(70, 0), mk(3, description), num(72, 65),
            num(73, 0), real(40, 0)};
  }

  // Only builds the record; the caller appends it and reindexes. The pairs run handle, reactors,
  // owner, the marker shared by table records, then the body, which must begin with the type's own
  // subclass marker if it has one.
  DwgObject object(std::string_view type, std::uint64_t h, std::uint64_t owner, P body, bool entity = false) {
    DwgObject o;
    o.type = std::string(type);
    o.handle = h;
    o.owner = owner;
    o.is_entity = entity;
    // DIMSTYLE carries its handle in group 105, since group 5 has another meaning in that record.
    o.pairs.push_back(handle_pair(type == "DIMSTYLE" ? 105 : 5, h));
    // An owned object also lists its owner as a reactor. Entities, table records, tables and the
    // root dictionary (owner 0) go without the group.
    if (!entity && owner != 0 && type != "TABLE" && !is_table_record(type)) {
      o.pairs.push_back(DxfPair::text(102, "{ACAD_REACTORS"));
      o.pairs.push_back(handle_pair(330, owner));
      o.pairs.push_back(DxfPair::text(102, "}"));
    }
    o.pairs.push_back(handle_pair(330, owner));
    if (is_table_record(type)) o.pairs.push_back(mk(100, "AcDbSymbolTableRecord"));
    o.pairs.insert(o.pairs.end(), body.begin(), body.end());
    return o;
  }
  static bool is_table_record(std::string_view t) {
    return t == "VPORT" || t == "LTYPE" || t == "LAYER" || t == "STYLE" || t == "VIEW" || t == "UCS" ||
           t == "APPID" || t == "DIMSTYLE" || t == "BLOCK_RECORD" || t == "VX_TABLE_RECORD";
  }
  DwgObject dictionary(std::uint64_t h, std::uint64_t owner) {
    return object("DICTIONARY", h, owner, {mk(100, "AcDbDictionary"), num(281, 1)});
  }
  // Groups 1 and 70 occur under both subclass markers, so the marker before a pair decides its
  // meaning and the order must stay. The last 330 names the layout's block record, while the one
  // object writes names the owner.
  DwgObject layout(std::uint64_t h, std::uint64_t owner, std::string_view name, int tab, std::uint64_t block) {
    return object("LAYOUT", h, owner,
                  {mk(100, "AcDbPlotSettings"), mk(1, ""), mk(2, "none_device"), mk(4, ""), mk(6, ""),
                   num(70, tab == 0 ? 1712 : 688), mk(100, "AcDbLayout"), mk(1, name), num(70, 1), num(71, tab),
                   handle_pair(330, block)});
  }

  // Reindexes at once, so the returned handle can be looked up straight away.
  std::uint64_t add(std::string_view type, std::uint64_t owner, P body, bool entity) {
    const std::uint64_t h = next_++;
    doc_.objects.push_back(object(type, h, owner, std::move(body), entity));
    doc_.reindex();
    return h;
  }

  // 0 can stand for "not found" because the constructor has left no record with handle 0.
  std::uint64_t find_control(std::string_view table) const {
    for (const auto& o : doc_.objects)
      if (o.type == "TABLE" && base::ascii_iequal(record_name(o), table)) return o.handle;
    return 0;
  }

  // Builds the object by hand rather than through object, because a table's name pair comes before
  // its handle.
  std::uint64_t control(std::string_view table) {
    if (auto h = find_control(table)) return h;
    const std::uint64_t h = next_++;
    DwgObject o;
    o.type = "TABLE";
    o.handle = h;
    o.pairs = {mk(2, table), handle_pair(5, h), handle_pair(330, 0), mk(100, "AcDbSymbolTable"), num(70, 0)};
    if (table == "DIMSTYLE") {
      o.pairs.push_back(mk(100, "AcDbDimStyleTable"));
      o.pairs.push_back(num(71, 0));
    }
    doc_.objects.push_back(std::move(o));
    doc_.reindex();
    return h;
  }

  // A match needs the type, this table's control as owner, and the name in any ASCII case, so an
  // existing "BYLAYER" serves as "ByLayer". The record found keeps its own values, and body is
  // dropped.
  std::uint64_t record(std::string_view type, std::string_view name, P body) {
    const std::uint64_t ctl = control(type);
    for (const auto& o : doc_.objects)
      if (!o.is_entity && o.type == type && o.owner == ctl && base::ascii_iequal(record_name(o), name)) return o.handle;
    return add(type, ctl, std::move(body), false);
  }

  // Returns the handle of the block record, not of its BLOCK entity. BLOCK and ENDBLK are looked
  // for separately by owner, so a block that has one of them gets just the other.
  std::uint64_t block(std::string_view name) {
    const std::uint64_t rec =
        record("BLOCK_RECORD", name, {mk(100, "AcDbBlockTableRecord"), mk(2, name)});
    bool has_begin = false, has_end = false;
    for (const auto& o : doc_.objects) {
      if (o.owner != rec || !o.is_entity) continue;
      has_begin = has_begin || o.type == "BLOCK";
      has_end = has_end || o.type == "ENDBLK";
    }
    if (!has_begin)
      add("BLOCK", rec,
          {mk(100, "AcDbEntity"), mk(8, "0"), mk(100, "AcDbBlockBegin"), mk(2, name), num(70, 0), real(10, 0),
           real(20, 0), real(30, 0), mk(3, name), mk(1, "")},
          true);
    if (!has_end) add("ENDBLK", rec, {mk(100, "AcDbEntity"), mk(8, "0"), mk(100, "AcDbBlockEnd")}, true);
    return rec;
  }

  // Counts names (group 3) without checking that their handles lead to an object; an unknown
  // dictionary counts as empty.
  std::size_t dictionary_entries(std::uint64_t dict) const {
    const DwgObject* d = doc_.object(dict);
    if (!d) return 0;
    return std::size_t(std::count_if(d->pairs.begin(), d->pairs.end(), [](const DxfPair& p) { return p.code == 3; }));
  }

  // The handle a dictionary gives a name; the object `make` builds is added under it
  // when the dictionary has no such entry.
  template <class Make>
  std::uint64_t entry(std::uint64_t dict, std::string_view name, Make make) {
    // This pointer holds only until the document's object list changes. When the dictionary is
    // unknown, 0 is returned and make is not called.
    DwgObject* d = doc_.object(dict);
    if (!d) return 0;
    // Each name is judged with the pair after it, which must hold the handle (350 or 360), so the
    // loop stops one short. Writing i + 1 rather than size() - 1 keeps an empty list from wrapping
    // around.
    for (std::size_t i = 0; i + 1 < d->pairs.size(); ++i) {
      const auto& p = d->pairs[i];
      if (p.code == 3 && base::ascii_iequal(dxf::pair_value_to_string(p), name) &&
          (d->pairs[i + 1].code == 350 || d->pairs[i + 1].code == 360)) {
        const std::uint64_t h = pair_handle(d->pairs[i + 1]);
        // An entry counts only if its object exists; otherwise the search goes on and may end in a
        // new object.
        if (doc_.object(h)) return h;
      }
    }
    const std::uint64_t h = next_++;
    // Entries belong to the dictionary's own subclass, before a later one's marker.
    auto at = d->pairs.end();
    bool in_dictionary = false;
    // With the markers AcDbDictionary and AcDbDictionaryWithDefault, the place found is the second
    // marker, so the new entry stays ahead of the 340 default. With AcDbDictionary alone it is the
    // end of the pairs.
    for (auto it = d->pairs.begin(); it != d->pairs.end(); ++it) {
      if (it->code != 100) continue;
      if (in_dictionary) {
        at = it;
        break;
      }
      in_dictionary = dxf::pair_value_to_string(*it) == "AcDbDictionary";
    }
    // The second insertion uses the iterator this one returns, as inserting may move the pairs and
    // void the old one.
    at = d->pairs.insert(at, mk(3, name));
    d->pairs.insert(at + 1, handle_pair(350, h));
    // Both pairs are in place before this append, which may move the dictionary that d points to.
    // make receives the handle already written into the entry, and must give it to the object it
    // builds.
    doc_.objects.push_back(make(h));
    doc_.reindex();
    return h;
  }

  DwgDocument& doc_;
  // Stays above the handle of every record in the document; whoever uses the value must also
  // advance it.
  std::uint64_t next_ = 1;
};

}  // namespace

void complete_minimum_objects(DwgDocument& doc) { Completer(doc).run(); }

}  // namespace quodra::dwg
