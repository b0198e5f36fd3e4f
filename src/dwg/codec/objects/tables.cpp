// Table control objects and the table records: block records, layers, text styles,
// linetypes, views, UCSs, viewport configurations, applications, dimension styles and
// viewport entity headers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "base/ascii.h"
#include "dwg/codec/objects/block_records.h"
#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg::obj {

// Converts symbol tables and their records between DWG bit data and DXF pairs, with one decoder
// and one encoder per kind, registered in add_table_codecs. A decoder reads fields and handles in
// file order, then pushes pairs in DXF order; an encoder finds the pairs by group code and writes
// in file order. Nothing in the layout labels a field, so the version tests and read order of a
// decoder must match its encoder's. Anonymous block names tie the parts together: the control
// list's order, the name stored in a record and the number a read gives back must agree, so
// encode_control and blocks_stored_whole both work from control_entries.
bool stored_as_prefix(std::string_view n) {
  return n.size() == 2 && n[0] == '*' && std::isalpha(static_cast<unsigned char>(n[1]));
}

// Cuts a block name back to what the record stores: *U12 becomes *U and *Paper_Space3 becomes
// *Paper_Space, whatever case the layout name came in. A name with nothing after the prefix, such
// as *U or *Paper_Space, comes back as it was, and so does *Model_Space.
std::string stored_block_name(std::string_view name) {
  // Hex digits are accepted since a number may be more than decimal. *Paper_Space3 cannot match
  // here even though it starts with a star and a letter, because its second p is no hex digit; it
  // is left for the test below.
  if (name.size() > 2 && name[0] == '*' && std::isalpha(static_cast<unsigned char>(name[1])) &&
      std::all_of(name.begin() + 2, name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::string(name.substr(0, 2));
  if (name.size() > 12 && base::ascii_iequal(name.substr(0, 12), "*Paper_Space") &&
      std::all_of(name.begin() + 12, name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return "*Paper_Space";
  return std::string(name);
}

namespace {

using dxf::DxfPair;

// ---- control objects ----

template <int Code>
bool matches_control(const DwgObject& o) {
  // Ten codecs share the type name TABLE, so the name of the record decides which of them takes a
  // control object.
  return base::ascii_iequal(record_name(o), control_table_name(Code));
}

template <int Code>
bool decode_control(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  const std::int32_t n = d.bl();
  // The count comes from the file and sizes both a reserve and a loop, so it is checked against
  // the handle data first; a count that does not fit ends the decode.
  if (!fits(*ctx.handles, n, 8)) return false;
  std::int64_t extra = 0;
  // Only the dimension style table has this second count, a byte from 2000 on. It must be read
  // here, ahead of the handles, although those it counts come last.
  if (Code == 68 && ctx.r2000_plus()) extra = d.rc();
  std::vector<std::uint64_t> entries;
  entries.reserve(std::size_t(n));
  for (std::int32_t i = 0; i < n; ++i) entries.push_back(ctx.ref());
  // Noted before the two space blocks are added, so positions count the listed records alone.
  // unique_block_name later numbers the layout blocks from these positions.
  if (Code == 48) note_block_entries(ctx.document, entries);
  // The table's order is the order of its list, the records kept apart first (as DXF
  // lists them).
  if (Code == 48 || Code == 56) {  // the two space blocks, or ByBlock and ByLayer, outside the count
    const std::uint64_t first = ctx.ref();
    const std::uint64_t second = ctx.ref();
    // The second handle is the paper space block. It becomes the active one only if the document
    // has none yet, so an earlier choice stands.
    if (Code == 48 && !active_paper_space(ctx.document)) note_active_paper_space(ctx.document, second);
    ctx.owned = {first, second};
  }
  ctx.owned.insert(ctx.owned.end(), entries.begin(), entries.end());
  o.marker("AcDbSymbolTable");
  o.integer(70, n);
  if (Code == 68) {
    o.marker("AcDbDimStyleTable");
    o.integer(71, extra);
    for (std::int64_t i = 0; i < extra; ++i) o.handle(340, ctx.ref());
  }
  return ctx.ok();
}

// Records a control object lists itself, and those it keeps apart (the two space
// blocks, the ByBlock and ByLayer linetypes).
struct ControlEntries {
  std::vector<std::uint64_t> listed;
  // 0 means the table has no such record. encode_control still writes a handle for it, as the two
  // slots are found by position.
  std::uint64_t first_apart = 0, second_apart = 0;
};

// The number of an anonymous block's name (*U12 gives 12), written as a read gives it.
std::optional<std::size_t> anonymous_number(std::string_view n) {
  // Eleven characters leave at most nine digits, so k stays at or below 999999999 and cannot
  // overflow. *U0 passes but *U012 does not: a read would number that place *U12, and the name
  // would not come back the same.
  if (n.size() < 3 || n.size() > 11 || !stored_as_prefix(n.substr(0, 2)) || (n[2] == '0' && n.size() > 3))
    return std::nullopt;
  std::size_t k = 0;
  for (char c : n.substr(2)) {
    // Decimal digits only, so *U1F has no number and claims no place.
    if (c < '0' || c > '9') return std::nullopt;
    k = k * 10 + std::size_t(c - '0');
  }
  return k;
}

// A file stores an anonymous block's name as its bare prefix and a read numbers it by its
// place in the block table, so each block named by a place the table has is put there
// (*U2 third: places count from 0) and comes back under its name; the other records fill
// the places left in their order. The first of two that claim one place takes it.
std::vector<std::uint64_t> in_number_places(std::vector<std::uint64_t> listed, const DocumentLookup& lookup) {
  // With the list *U2, Door, *D0 the first pass puts *U2 in place 2 and *D0 in place 0, and the
  // second pass gives Door place 1. The result is *D0, Door, *U2, of the same length as the input.
  const std::size_t n = listed.size();
  std::vector<std::uint64_t> places(n);
  // taken is indexed by place and placed by position in the input; the second pass needs both.
  std::vector<char> taken(n, 0), placed(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const DwgObject* r = lookup.object(listed[i]);
    // A handle without an object has no number, so it keeps a place in the table like an ordinary
    // record.
    const auto k = r ? anonymous_number(record_name(*r)) : std::nullopt;
    // With *U0 ahead of *D0, the second finds place 0 taken and falls through to the filling pass.
    // A number at or past the table's length, such as *U7 among three records, does the same.
    if (!k || *k >= n || taken[*k]) continue;
    places[*k] = listed[i];
    taken[*k] = placed[i] = 1;
  }
  // The search for a free place needs no bound: as many places are taken as records are placed, so
  // while a record is still unplaced a place is still free. Since free only moves forward, the
  // remaining records keep their order.
  std::size_t free = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (placed[i]) continue;
    while (taken[free]) ++free;
    places[free] = listed[i];
    taken[free] = 1;
  }
  return places;
}

// Splits a table's records into the list and the two kept apart, matching names without regard to
// case. encode_control writes from this result and blocks_stored_whole compares numbers with it,
// so a change in the order here changes both.
ControlEntries control_entries(const DocumentLookup& lookup, std::uint64_t control, int code) {
  ControlEntries e;
  const char* apart[2] = {nullptr, nullptr};
  if (code == 48) apart[0] = "*Model_Space", apart[1] = "*Paper_Space";
  if (code == 56) apart[0] = "ByBlock", apart[1] = "ByLayer";
  // The first record of each reserved name is taken out; a later one of the same name stays in the
  // list. A handle with no object has an empty name and is listed too.
  for (std::uint64_t h : lookup.table_entries(control)) {
    const DwgObject* r = lookup.object(h);
    std::string_view n = r ? record_name(*r) : std::string_view{};
    if (apart[0] && base::ascii_iequal(n, apart[0]) && !e.first_apart) e.first_apart = h;
    else if (apart[1] && base::ascii_iequal(n, apart[1]) && !e.second_apart) e.second_apart = h;
    else e.listed.push_back(h);
  }
  if (code == 48 && !e.second_apart) {
    // Paper space blocks are named *Paper_Space0, 1, ... after the first.
    for (auto it = e.listed.begin(); it != e.listed.end(); ++it) {
      const DwgObject* r = lookup.object(*it);
      if (r && base::ascii_iequal(record_name(*r), "*Paper_Space")) {
        e.second_apart = *it;
        e.listed.erase(it);
        break;
      }
    }
  }
  // Runs last, since the places are counted without the two space blocks; taking one out
  // afterwards would shift the blocks behind it.
  if (code == 48) e.listed = in_number_places(std::move(e.listed), lookup);
  return e;
}

// Without a lookup there are no entries to find, and the control object is written with a count of
// 0.
ControlEntries control_entries(EncodeContext& ctx, int code) {
  return ctx.lookup ? control_entries(*ctx.lookup, ctx.self, code) : ControlEntries{};
}

// Writes in the order decode_control reads: the count, the dimension style count byte, the listed
// handles, the two kept apart and then the extra ones. The entries come from the document's lookup
// and not from the incoming pairs, which supply only the 340 handles.
template <int Code>
bool encode_control(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  ControlEntries e = control_entries(ctx, Code);
  w.bl(std::int32_t(e.listed.size()));
  View all(in.all());
  std::vector<std::uint64_t> extra;
  if (Code == 68) {
    View t = all.sub("AcDbDimStyleTable");
    for (const auto& p : t.all())
      if (p.code == 340) extra.push_back(pair_handle(p));
    // The count is a single byte, so count and list both stop at 255: of 300 handles, 255 are
    // counted and 255 kept. Cutting just one of them would put a reader out of step.
    if (ctx.r2000_plus()) w.rc(std::uint8_t(std::min<std::size_t>(extra.size(), 255)));
    if (extra.size() > 255) extra.resize(255);
  }
  for (std::uint64_t h : e.listed) ctx.ref(RefKind::SoftOwner, h);
  if (Code == 48 || Code == 56) {
    // These two are not part of the count written above, and a missing one still takes up its slot
    // as 0.
    ctx.ref(RefKind::SoftOwner, e.first_apart);
    ctx.ref(RefKind::SoftOwner, e.second_apart);
  }
  for (std::uint64_t h : extra) ctx.ref(RefKind::HardOwner, h);
  // The pairs were read through views and not through the cursor, so the cursor is moved to the
  // end to mark them as used.
  in.seek(in.all().size());
  return true;
}

// ---- the head every table record starts with ----


struct EntryHead {
  std::string name;
  std::int64_t flags = 0;  // the 16 (xref dependent) bit of group 70
};

// Must be the first read of a record decoder. It takes the name, the referenced bit, the xref
// index of older files and the dependent bit; bits read and dropped here still have to be
// consumed, or the fields after them would be misread.
EntryHead read_entry_head(DecodeContext& ctx) {
  BitReader& d = *ctx.data;
  EntryHead h;
  h.name = ctx.text();
  d.b();  // referenced: DXF files leave the 64 bit of group 70 clear
  if (!ctx.r2007_plus()) d.bs();  // xref index + 1, which later files no longer keep
  if (d.b()) h.flags |= 16;
  return h;
}

// The name is a parameter of its own, not the whole head, because a block record pushes the one
// unique_block_name makes from the stored name.
void push_entry_head(Out& o, std::string_view subclass, std::string_view name) {
  o.marker("AcDbSymbolTableRecord");
  o.marker(subclass);
  o.text(2, name);
}

// The record's own subclass of the pairs, and its name and flags written.
View write_entry_head(EncodeContext& ctx, PairCursor& in, std::string_view subclass, std::int64_t& flags) {
  // Only this subclass's pairs are searched, as a group code such as 70 can occur in other
  // sections with another meaning.
  View s = View(in.all()).sub(subclass);
  flags = s.integer(70, 0);
  std::string name = s.text(2);
  // An anonymous block the block table has no place for by its number (the table is
  // shorter, or another block holds that place) keeps the number in its stored name.
  const bool whole = subclass == "AcDbBlockTableRecord" && ctx.lookup && ctx.lookup->stores_block_whole(ctx.self);
  // A block numbered 12 is normally stored as *U and gets its 12 back from its place; one marked
  // whole is stored as *U12. The names of other record types are written unchanged.
  ctx.text(subclass == "AcDbBlockTableRecord" && !whole ? stored_block_name(name) : name);
  BitWriter& w = *ctx.data;
  // Referenced: the files of other programs set it on every record, whatever group 70
  // says, and readers find a record without it wanting.
  w.b(true);
  if (!ctx.r2007_plus()) w.bs(0);
  // Of the group 70 bits only 16 is written here. The callers get the rest through the flags
  // parameter and write bits such as 1, 2 and 4 where their own layout has them.
  w.b(flags & 16);
  // Moving the cursor does not affect the returned view, through which the caller goes on reading.
  in.seek(in.all().size());
  return s;
}

// ---- BLOCK_RECORD ----

// Files keep anonymous blocks as "*D", "*U" ... and every layout block as
// "*Paper_Space"; DXF needs each name once, so a read numbers them (all but the active
// layout's), and a write stores the bare prefix again. Anonymous blocks are numbered once
// every record is read (name_anonymous_blocks), as their names must not clash with any.
std::string unique_block_name(std::string_view name, std::uint64_t handle, const DwgDocument* doc) {
  const bool layout = base::ascii_iequal(name, "*Paper_Space");
  // The name stays as stored for a block that is not a layout, for the active layout, and for a
  // layout when no active one is known (0). Any other layout block gets a suffix, which
  // stored_block_name strips again on a write.
  if (!layout || active_paper_space(doc) == handle || active_paper_space(doc) == 0) return std::string(name);
  // Numbered by the position in the block table as DXF files number them, or by the
  // handle when the table was not read first.
  if (auto i = block_entry_index(doc, handle)) return std::string(name) + std::to_string(*i);
  // A handle is unique within the document, so the suffix keeps two layout blocks apart even
  // without a table position.
  return std::string(name) + handle_text(handle);
}

// Cuts the bytes into pairs of at most 127 bytes, or 254 hex digits. 300 bytes give pieces of 127,
// 127 and 46 bytes, so the last pair has 92 digits; empty input gives no pair at all.
void push_binary_chunks(std::vector<DxfPair>& v, std::int32_t code, std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  for (std::size_t at = 0; at < bytes.size(); at += 127) {
    std::string hex;
    for (unsigned char b : bytes.substr(at, 127)) hex += digits[b >> 4], hex += digits[b & 15];
    v.push_back(DxfPair::raw(code, hex));
  }
}

// Joins the pieces push_binary_chunks makes, in the order of the pairs, and accepts hex digits in
// either case. No matching pair gives an empty string.
std::string binary_chunks(const View& s, std::int32_t code) {
  std::string out;
  auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (const auto& p : s.all()) {
    if (p.code != code) continue;
    std::string hex = pair_string(p);
    // Two digits make a byte: 4F is 4 << 4 | 15, which is 79. An odd digit at the end is dropped,
    // and a character that is no hex digit ends its own pair while later pairs are still read.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      int a = nibble(hex[i]), b = nibble(hex[i + 1]);
      if (a < 0 || b < 0) break;
      out += char(a << 4 | b);
    }
  }
  return out;
}

// Reads the record, the start of its BLOCK and the handles in one pass and pushes pairs only
// afterwards, since the layout handle that DXF wants early is the last one in the file.
bool decode_block_record(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  std::int64_t flags = head.flags;
  if (d.b()) flags |= 1;
  if (d.b()) flags |= 2;
  // Kept apart from flags because both decide the layout further down: an xref or overlay has
  // neither an owned count nor entity handles.
  const bool xref = d.b();
  const bool overlay = d.b();
  if (xref) flags |= 4;
  if (overlay) flags |= 8;
  if (ctx.r2000_plus() && d.b()) flags |= 32;
  std::int32_t owned = 0;
  if (ctx.r2004_plus() && !xref && !overlay) owned = d.bl();
  if (!fits(*ctx.handles, owned, 8)) return false;
  Vec3 base = d.point3bd();
  std::string path = ctx.text();
  // The number of inserts is not stored as a number: there is one nonzero byte for each, then a 0.
  // Bytes 1, 1, 1, 0 mean three insert handles. The failure test ends the loop when the data runs
  // out before a 0.
  std::int64_t inserts = 0;
  std::string description, preview;
  if (ctx.r2000_plus()) {
    while (!d.failed() && d.rc() != 0) ++inserts;
    if (!fits(*ctx.handles, inserts, 8)) return false;
    description = ctx.text();
    std::int32_t size = d.bl();
    // The size is in bytes and the remainder in bits, hence the division. A negative size is
    // refused first, as the cast would turn it into a huge one.
    if (size < 0 || std::uint64_t(size) > d.remaining() / 8) return false;
    preview = d.bytes(std::size_t(size));
  }
  std::int64_t units = 0, explodable = 1, scaling = 0;
  if (ctx.r2007_plus()) {
    units = d.bs();
    explodable = d.b() ? 1 : 0;
    scaling = d.rc();
  }
  // The handles follow in a fixed order: xref block, BLOCK entity, entities, ENDBLK, inserts,
  // layout. Each is read even when its value is dropped, to reach the next.
  ctx.ref();  // xref block
  const std::uint64_t block = ctx.ref();
  // Files before 2004 give only the first and last entity, so nothing goes into ctx.owned for them
  // here. Later files list each owned handle.
  if (!ctx.r2004_plus() && !xref && !overlay) {
    ctx.ref();  // first entity
    ctx.ref();  // last entity
  }
  ctx.owned.reserve(std::size_t(owned));
  for (std::int32_t i = 0; i < owned; ++i) ctx.owned.push_back(ctx.ref());
  ctx.ref();  // ENDBLK
  std::vector<std::uint64_t> insert_refs;
  for (std::int64_t i = 0; i < inserts; ++i) insert_refs.push_back(ctx.ref());
  std::uint64_t layout = ctx.r2000_plus() ? ctx.ref() : 0;

  push_entry_head(o, "AcDbBlockTableRecord", unique_block_name(head.name, ctx.self, ctx.document));
  o.handle(340, layout);
  if (!insert_refs.empty()) {
    o.text(102, "{BLKREFS");
    for (std::uint64_t h : insert_refs) o.handle(331, h);
    o.text(102, "}");
  }
  push_binary_chunks(v, 310, preview);
  if (ctx.r2007_plus()) {
    // Group 70 of this subclass holds the units. The block's own flags travel with the BLOCK
    // fields pushed below.
    o.integer(70, units);
    o.integer(280, explodable);
    o.integer(281, scaling);
  }
  push_block_begin_group(v, BlockBeginFields{block, flags, base, path, description});
  return ctx.ok();
}

bool encode_block_record(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t head_flags = 0;
  View s = write_entry_head(ctx, in, "AcDbBlockTableRecord", head_flags);
  // Flags, base point, path and description come from the block's BLOCK fields, the counterpart of
  // push_block_begin_group in the decoder. The record's own pairs supply the inserts, preview,
  // units and layout.
  BlockBeginFields b = block_begin_fields(ctx);
  const bool xref = b.flags & 4, overlay = b.flags & 8;
  w.b(b.flags & 1);
  w.b(b.flags & 2);
  w.b(xref);
  w.b(overlay);
  if (ctx.r2000_plus()) w.b(b.flags & 32);
  // Stays empty without a lookup; the count is then 0 and the first and last entity handles are
  // written as 0.
  std::span<const std::uint64_t> owned;
  if (ctx.lookup) owned = ctx.lookup->owned_entities(ctx.self);
  if (ctx.r2004_plus() && !xref && !overlay) w.bl(std::int32_t(owned.size()));
  w.point3bd(b.base);
  ctx.text(b.path);
  std::vector<std::uint64_t> insert_refs;
  for (const auto& p : s.all())
    if (p.code == 331) insert_refs.push_back(pair_handle(p));
  if (ctx.r2000_plus()) {
    // Writes the unary count the decoder expects: two inserts become 1, 1, 0. As many handles must
    // follow near the end of the handle list.
    for (std::size_t i = 0; i < insert_refs.size(); ++i) w.rc(1);
    w.rc(0);
    ctx.text(b.description);
    std::string preview = binary_chunks(s, 310);
    w.bl(std::int32_t(preview.size()));
    w.bytes(preview);
  }
  if (ctx.r2007_plus()) {
    w.bs(std::int16_t(s.integer(70, 0)));
    w.b(s.integer(280, 1) != 0);
    w.rc(std::uint8_t(s.integer(281, 0)));
  }
  // The xref block is not known here, but its slot must be filled, or the BLOCK handle after it
  // would be read in its place.
  ctx.ref(HP, 0);
  std::uint64_t block = ctx.lookup ? ctx.lookup->block_entity_of(ctx.self) : 0;
  std::uint64_t endblk = ctx.lookup ? ctx.lookup->endblk_of(ctx.self) : 0;
  ctx.ref(RefKind::HardOwner, block);
  if (!ctx.r2004_plus() && !xref && !overlay) {
    ctx.ref(RefKind::SoftPointer, owned.empty() ? 0 : owned.front());
    ctx.ref(RefKind::SoftPointer, owned.empty() ? 0 : owned.back());
  }
  if (ctx.r2004_plus() && !xref && !overlay)
    for (std::uint64_t h : owned) ctx.ref(RefKind::HardOwner, h);
  // ENDBLK stands between the entities and the inserts, where decode_block_record looks for it.
  ctx.ref(RefKind::HardOwner, endblk);
  if (ctx.r2000_plus())
    for (std::uint64_t h : insert_refs) ctx.ref(RefKind::SoftPointer, h);
  if (ctx.r2000_plus()) ctx.ref(HP, s.handle(340));
  return true;
}

// ---- LAYER ----

bool decode_layer(DecodeContext& ctx, std::vector<DxfPair>& v) {
  // From 2000 on, one word holds the layer's state. The value 0x33 sets bits 1, 2, 16 and 32:
  // group 70 gets 1, the layer is off, it plots, and the lineweight index is 1. Older files have
  // four separate bits and neither a plot setting nor a lineweight.
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  std::int64_t flags = head.flags;
  bool off = false, plot = true;
  std::int64_t lineweight = -3;
  if (ctx.r2000_plus()) {
    std::int16_t f = d.bs();
    if (f & 1) flags |= 1;
    off = f & 2;
    // The word's bits are not those of group 70: its bit 4 becomes 2 and its bit 8 becomes 4, as
    // bit 2 of the word is taken by the off state.
    if (f & 4) flags |= 2;
    if (f & 8) flags |= 4;
    plot = f & 16;
    lineweight = lineweight_value(unsigned(f & 0x3E0) >> 5);
  } else {
    if (d.b()) flags |= 1;
    off = d.b();
    if (d.b()) flags |= 2;
    if (d.b()) flags |= 4;
  }
  DwgColor c = read_cmc(ctx);
  std::int64_t index = color_index(c);
  // A layer can also be marked off by a negative colour number, so -7 is read as off with colour
  // 7. DXF shows either form by the sign of group 62.
  if (index < 0) off = true, index = -index;
  ctx.ref();  // xref block
  std::uint64_t plot_style = ctx.r2000_plus() ? ctx.ref() : 0;
  std::uint64_t material = ctx.r2007_plus() ? ctx.ref() : 0;
  std::uint64_t linetype = ctx.ref();
  if (ctx.r2013_plus()) ctx.ref();

  push_entry_head(o, "AcDbLayerTableRecord", head.name);
  o.integer(70, flags);
  o.integer(62, off ? -index : index);
  if (std::int64_t rgb = color_rgb(c); rgb >= 0) o.integer(420, rgb);
  if (!c.name.empty()) o.text(430, color_name_text(c));
  ctx.name_ref(v, 6, linetype);
  if (ctx.r2000_plus()) {
    // Only a layer that does not plot gets group 290; encode_layer takes a missing one as 1.
    if (!plot) o.integer(290, 0);
    o.integer(370, lineweight);
    o.handle(390, plot_style);
  }
  if (ctx.r2007_plus()) o.handle(347, material);
  return ctx.ok();
}

bool encode_layer(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbLayerTableRecord", flags);
  std::int64_t color = s.integer(62, 7);
  const bool off = color < 0;
  if (off) color = -color;
  // 0 and numbers above 256 are replaced by 7. This comes after the sign has been removed, so -300
  // gives a layer that is off with colour 7.
  if (color == 0 || color > 256) color = 7;
  if (ctx.r2000_plus()) {
    // Rebuilds the word decode_layer takes apart. Group 70 of 1 on a plotting layer that is off
    // gives 1 | 2 | 16, which is 19, plus the lineweight index shifted by five.
    std::int32_t f = 0;
    if (flags & 1) f |= 1;
    if (off) f |= 2;
    if (flags & 2) f |= 4;
    if (flags & 4) f |= 8;
    if (s.integer(290, 1) != 0) f |= 16;
    f |= std::int32_t(lineweight_index(s.integer(370, -3))) << 5;
    w.bs(std::int16_t(f));
  } else {
    w.b(flags & 1);
    w.b(off);
    w.b(flags & 2);
    w.b(flags & 4);
  }
  // -1 stands for no true colour; the mask keeps a given one to 24 bits, so it cannot be mistaken
  // for that. Files before 2004 are given -1 in any case.
  std::int64_t rgb = s.has(420) ? (s.integer(420) & 0xFFFFFF) : -1;
  DwgColor c = make_color(ctx.r2000_plus() || !off ? color : -color, ctx.r2004_plus() ? rgb : -1);
  // Before 2004 the colour number is negative for a layer that is off. From 2000 on the state word
  // says so as well, and decode_layer accepts both marks together.
  if (!ctx.r2004_plus() && off) c.index = std::int16_t(-color);
  if (ctx.r2004_plus()) set_color_name(c, s.text(430));
  write_cmc(ctx, c);
  ctx.ref(HP, 0);
  if (ctx.r2000_plus()) ctx.ref(HP, s.handle(390));
  if (ctx.r2007_plus()) ctx.ref(HP, s.handle(347));
  std::string lt = s.text(6, "Continuous");
  // The pair names the linetype while the file needs its handle, so the name is trimmed and looked
  // up. A layer without group 6 uses Continuous.
  ctx.ref(HP, ctx.handle_of("LTYPE", base::trim_ascii(lt)));
  if (ctx.r2013_plus()) ctx.ref(HP, 0);
  return true;
}

// ---- STYLE ----

bool decode_style(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  std::int64_t flags = head.flags;
  if (d.b()) flags |= 1;
  if (d.b()) flags |= 4;
  // The reads in one declaration run from left to right, so height comes first. Moving them into
  // the arguments of a single call would lose that order, as C++ does not fix the order in which
  // arguments are evaluated.
  double height = d.bd(), width = d.bd(), oblique = d.bd();
  std::int64_t generation = d.rc();
  double last = d.bd();
  std::string font = ctx.text();
  std::string big = ctx.text();
  ctx.ref();
  push_entry_head(o, "AcDbTextStyleTableRecord", head.name);
  o.integer(70, flags);
  o.real(40, height);
  o.real(41, width);
  // The file holds angles in radians and DXF in degrees; encode_style turns them back through
  // s.radians.
  o.degrees(50, oblique);
  o.integer(71, generation);
  o.real(42, last);
  o.text(3, font);
  o.text(4, big);
  return ctx.ok();
}

bool encode_style(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbTextStyleTableRecord", flags);
  w.b(flags & 1);
  w.b(flags & 4);
  w.bd(s.real(40));
  // A missing width factor becomes 1, not 0, which would flatten the text.
  w.bd(s.real(41, 1.0));
  w.bd(s.radians(50));
  w.rc(std::uint8_t(s.integer(71, 0)));
  w.bd(s.real(42, 0.2));
  ctx.text(s.text(3));
  ctx.text(s.text(4));
  ctx.ref(HP, 0);
  return true;
}

// ---- LTYPE ----

struct Dash {
  double length = 0, x = 0, y = 0, scale = 1, rotation = 0;
  // shape has two meanings: on a text dash (flag 2) it is the byte offset of the text in the text
  // area, otherwise it is a shape number.
  std::int16_t shape = 0, flags = 0;
  std::uint64_t style = 0;
  std::string text;
};

constexpr std::size_t kTextArea = 256;

// Dash texts lie in an area behind all the dashes, so the dashes are collected first, then given
// their styles, and only then their texts. Pairs are pushed when these are complete.
bool decode_ltype(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  std::string description = ctx.text();
  double length = d.bd();
  std::int64_t align = d.rc();
  std::int64_t n = d.rc();
  std::vector<Dash> dashes;
  bool has_text = false;
  for (std::int64_t i = 0; i < n && !d.failed(); ++i) {
    Dash x;
    x.length = d.bd();
    x.shape = d.bs();
    x.x = d.rd();
    x.y = d.rd();
    x.scale = d.bd();
    x.rotation = d.bd();
    x.flags = d.bs() & 7;  // files also set 8 on text dashes; DXF has no such bit
    has_text = has_text || (x.flags & 2);
    dashes.push_back(x);
  }
  // Files before 2007 have the 256-byte area in every linetype. Later ones have 512 bytes, and
  // only when a dash carries text, so has_text must be settled by the loop above.
  std::string area;
  if (!ctx.r2007_plus()) area = d.bytes(kTextArea);
  else if (has_text) area = d.bytes(512);
  ctx.ref();
  // Each dash has a style handle, even a plain one, so this loop must not skip any.
  for (Dash& x : dashes) x.style = ctx.ref();
  for (Dash& x : dashes) {
    // The offset comes from the file as a signed number; one that is negative or past the area
    // leaves the text empty.
    if (!(x.flags & 2) || x.shape < 0 || std::size_t(x.shape) >= area.size()) continue;
    if (ctx.r2007_plus()) {
      // Later files hold the text as 16-bit units, low byte first, starting at an even offset and
      // ending at a 0 unit: 41 00 42 00 00 00 gives AB. A unit outside ASCII becomes a question
      // mark.
      for (std::size_t k = std::size_t(x.shape) & ~std::size_t(1); k + 1 < area.size(); k += 2) {
        unsigned u = unsigned(std::uint8_t(area[k])) | unsigned(std::uint8_t(area[k + 1])) << 8;
        if (u == 0) break;
        if (u < 0x80) x.text += char(u);
        else x.text += '?';
      }
    } else {
      // Older files hold single bytes up to a NUL; without one the text runs to the end of the
      // area.
      std::size_t end = area.find('\0', std::size_t(x.shape));
      x.text = area.substr(std::size_t(x.shape), end == std::string::npos ? std::string::npos : end - std::size_t(x.shape));
    }
  }
  push_entry_head(o, "AcDbLinetypeTableRecord", head.name);
  o.integer(70, head.flags);
  o.text(3, description);
  o.integer(72, align);
  o.integer(73, std::int64_t(dashes.size()));
  o.real(40, length);
  for (const Dash& x : dashes) {
    o.real(49, x.length);
    o.integer(74, x.flags);
    // Plain dashes have only a length and flags in DXF. The remaining groups are for dashes with a
    // text (2) or a shape (4).
    if (x.flags & 6) {
      // The offset of a text has no meaning outside the file's text area, so a text dash gets 0. A
      // stored shape of -1 is pushed as 65535.
      o.integer(75, (x.flags & 2) ? 0 : std::uint16_t(x.shape));  // a shape number is unsigned
      o.handle(340, x.style);
      o.real(46, x.scale);
      o.degrees(50, x.rotation);
      o.real(44, x.x);
      o.real(45, x.y);
      if (x.flags & 2) o.text(9, x.text);
    }
  }
  return ctx.ok();
}

// Gathers the dashes, lays out their texts and only then writes, as the offset of each text goes
// out with its dash, ahead of the area itself.
bool encode_ltype(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbLinetypeTableRecord", flags);
  std::vector<Dash> dashes;
  for (const auto& p : s.all()) {
    // Group 49 starts a dash and the codes after it belong to that dash. The list stops at 255
    // because the file counts dashes in one byte.
    if (p.code == 49) {
      if (dashes.size() == 255) break;
      dashes.push_back({});
      dashes.back().length = dxf::pair_value_as_real(p);
      continue;
    }
    // Pairs ahead of the first 49 describe the linetype as a whole. Group 40, for one, is read
    // through the view further down.
    if (dashes.empty()) continue;
    Dash& x = dashes.back();
    switch (p.code) {
      case 74: x.flags = std::int16_t(dxf::pair_value_as_int(p)); break;
      case 75: x.shape = std::int16_t(dxf::pair_value_as_int(p)); break;
      case 340: x.style = pair_handle(p); break;
      case 46: x.scale = dxf::pair_value_as_real(p); break;
      case 50: x.rotation = dxf::pair_value_as_real(p) / kRadToDeg; break;
      case 44: x.x = dxf::pair_value_as_real(p); break;
      case 45: x.y = dxf::pair_value_as_real(p); break;
      case 9: x.text = pair_string(p); break;
      default: break;
    }
  }
  // Dash texts go into the text area one after another, each ended by a NUL.
  std::string area(ctx.r2007_plus() ? 512 : kTextArea, '\0');
  std::size_t at = 0;
  bool has_text = false;
  for (Dash& x : dashes) {
    if (!(x.flags & 2)) continue;
    has_text = true;
    if (ctx.r2007_plus()) {
      // Offsets in 16-bit text have to be even. Texts AB and C get offsets 0 and 6: two units for
      // AB, one for its ending NUL, then C.
      at += at & 1;
      x.shape = std::int16_t(at);
      for (unsigned char c : x.text) {
        // Stops while two bytes are still left, so the last unit of the area stays 0 and ends the
        // text: the last character can start at 508, leaving 510 and 511.
        if (at + 3 >= area.size()) break;
        // Only the low byte is set; the high one is already 0 from the area's initial fill. Each
        // byte outside ASCII becomes one question mark.
        area[at] = char(c < 0x80 ? c : '?');
        at += 2;
      }
      at += 2;
    } else {
      // Here AB and C get offsets 0 and 3. Once the area is full the offset stays at its last
      // byte, which the loop below leaves as NUL, so further texts read back empty.
      x.shape = std::int16_t(std::min(at, area.size() - 1));
      for (char c : x.text) {
        if (at + 1 >= area.size()) break;
        area[at++] = c;
      }
      if (at < area.size()) ++at;
    }
  }
  // The pattern length, used when group 40 is missing. Gaps have negative lengths, hence the
  // absolute values: 0.5 and -0.25 add up to 0.75.
  double length = 0;
  for (const Dash& x : dashes) length += std::fabs(x.length);
  ctx.text(s.text(3));
  w.bd(s.real(40, length));
  w.rc(std::uint8_t(s.integer(72, 65)));
  w.rc(std::uint8_t(dashes.size()));
  for (const Dash& x : dashes) {
    w.bd(x.length);
    w.bs(x.shape);
    w.rd(x.x);
    w.rd(x.y);
    w.bd(x.scale);
    w.bd(x.rotation);
    // Puts back the 8 the decoder masks off, so flags of 2 go out as 10.
    w.bs(std::int16_t((x.flags & 7) | ((x.flags & 2) ? 8 : 0)));
  }
  if (!ctx.r2007_plus() || has_text) w.bytes(area);
  ctx.ref(HP, 0);
  for (const Dash& x : dashes) ctx.ref(HP, x.style);
  return true;
}

// ---- view modes of VIEW and VPORT ----

// The four view-mode bits come least significant first: perspective, front clip, back
// clip, then a bit set when the front clip is at the eye (DXF's 16 clear).
std::int64_t view_mode_from_bits(std::uint8_t b) {
  // Bits of 8 give 17: perspective, with 16 set because the lowest bit is clear. Bits of 0 give 16
  // alone.
  return ((b & 8) ? 1 : 0) | ((b & 4) ? 2 : 0) | ((b & 2) ? 4 : 0) | ((b & 1) ? 0 : 16);
}

// The inverse: 17 gives 8 again, and a mode of 0 gives 1, since a clear 16 sets the lowest bit.
// Bit 8 of the mode is ignored here; encode_vport writes it as a bit of its own.
std::uint8_t view_mode_bits(std::int64_t m) {
  return std::uint8_t(((m & 1) ? 8 : 0) | ((m & 2) ? 4 : 0) | ((m & 4) ? 2 : 0) | ((m & 16) ? 0 : 1));
}

// ---- VIEW ----

bool decode_view(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  double height = d.bd(), width = d.bd();
  Vec3 center = d.point2rd();
  // The file has the target ahead of the direction, while DXF has the direction (11) ahead of the
  // target (12).
  Vec3 target = d.point3bd();
  Vec3 direction = d.point3bd();
  double twist = d.bd(), lens = d.bd(), front = d.bd(), back = d.bd();
  std::int64_t mode = view_mode_from_bits(d.bits4());
  std::int64_t render = ctx.r2000_plus() ? d.rc() : 0;
  if (ctx.r2007_plus()) {  // lighting: not carried into DXF here
    // These values are dropped but still have to be read, to reach the flag bit behind them.
    d.b();
    d.rc();
    d.bd();
    d.bd();
    read_named_color(ctx);
  }
  std::int64_t flags = head.flags | (d.b() ? 1 : 0);
  bool ucs = false;
  Vec3 org, xa{1, 0, 0}, ya{0, 1, 0};
  double elevation = 0;
  std::int64_t ortho = 0;
  if (ctx.r2000_plus()) {
    ucs = d.b();
    // The UCS fields exist only when this bit is set, and so do the two UCS handles below; ucs
    // must therefore be kept until the handles are read.
    if (ucs) {
      org = d.point3bd();
      xa = d.point3bd();
      ya = d.point3bd();
      elevation = d.bd();
      ortho = d.bs();
    }
  }
  if (ctx.r2007_plus()) d.b();
  ctx.ref();
  if (ctx.r2007_plus()) {
    ctx.ref();
    ctx.ref();
    ctx.ref();
  }
  std::uint64_t base = 0, named = 0;
  if (ctx.r2000_plus() && ucs) {
    // The base UCS comes before the named one here, the reverse of the order in decode_vport.
    base = ctx.ref();
    named = ctx.ref();
  }
  if (ctx.r2007_plus()) ctx.ref();
  push_entry_head(o, "AcDbViewTableRecord", head.name);
  o.integer(70, flags);
  o.real(40, height);
  o.point2(10, center);
  o.real(41, width);
  o.point(11, direction);
  o.point(12, target);
  o.real(42, lens);
  o.real(43, front);
  o.real(44, back);
  o.degrees(50, twist);
  o.integer(71, mode);
  o.integer(281, render);
  o.integer(72, ucs ? 1 : 0);
  if (ucs) {
    o.point(110, org);
    o.point(111, xa);
    o.point(112, ya);
    o.integer(79, ortho);
    o.real(146, elevation);
    if (named) o.handle(345, named);
    if (base) o.handle(346, base);
  }
  return ctx.ok();
}

bool encode_view(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbViewTableRecord", flags);
  w.bd(s.real(40, 1));
  w.bd(s.real(41, 1));
  w.point2rd(s.point(10));
  w.point3bd(s.point(12));
  w.point3bd(s.point(11, {0, 0, 1}));
  w.bd(s.radians(50));
  w.bd(s.real(42, 50));
  w.bd(s.real(43));
  w.bd(s.real(44));
  w.bits4(view_mode_bits(s.integer(71, 0)));
  if (ctx.r2000_plus()) w.rc(std::uint8_t(s.integer(281, 0)));
  if (ctx.r2007_plus()) {
    // DXF pairs do not bring the lighting values here, so fixed ones fill the fields decode_view
    // skips. Both version arguments of the colour are simply true, as this branch is for 2007 and
    // later.
    w.b(true);
    w.rc(1);
    w.bd(0);
    w.bd(0);
    w.cmc(make_color(250), true, true);
  }
  w.b(flags & 1);
  // Decides both the UCS fields and the UCS handles; the two tests must stay the same or the
  // reader loses its place.
  const bool ucs = s.integer(72, 0) != 0;
  if (ctx.r2000_plus()) {
    w.b(ucs);
    if (ucs) {
      w.point3bd(s.point(110));
      w.point3bd(s.point(111, {1, 0, 0}));
      w.point3bd(s.point(112, {0, 1, 0}));
      w.bd(s.real(146));
      w.bs(std::int16_t(s.integer(79, 0)));
    }
  }
  if (ctx.r2007_plus()) w.b(false);
  ctx.ref(HP, 0);
  if (ctx.r2007_plus()) {
    ctx.ref(RefKind::SoftPointer, 0);
    ctx.ref(HP, 0);
    ctx.ref(RefKind::HardOwner, 0);
  }
  if (ctx.r2000_plus() && ucs) {
    // Group 346 goes first, then 345, matching the base and named order decode_view reads.
    ctx.ref(HP, s.handle(346));
    ctx.ref(HP, s.handle(345));
  }
  if (ctx.r2007_plus()) ctx.ref(RefKind::SoftPointer, 0);
  return true;
}

// ---- UCS ----

bool decode_ucs(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  // Origin, X axis and Y axis, in that order; encode_ucs falls back to the unit axes when 11 or 12
  // is missing, so the axes are never left at zero length for want of a pair.
  Vec3 org = d.point3bd(), xa = d.point3bd(), ya = d.point3bd();
  double elevation = 0;
  std::int64_t view_type = 0, ortho = 0;
  if (ctx.r2000_plus()) {
    elevation = d.bd();
    view_type = d.bs();
    ortho = d.bs();
  }
  ctx.ref();
  std::uint64_t base = 0;
  if (ctx.r2000_plus()) {
    base = ctx.ref();
    // Read and dropped; encode_ucs writes 0 in this slot.
    ctx.ref();  // named UCS
  }
  push_entry_head(o, "AcDbUCSTableRecord", head.name);
  o.integer(70, head.flags);
  o.point(10, org);
  o.point(11, xa);
  o.point(12, ya);
  o.integer(79, view_type);
  o.real(146, elevation);
  o.handle(346, base);
  // Pushed only when set, as the encoder takes a missing 71 as 0.
  if (ortho != 0) o.integer(71, ortho);
  return ctx.ok();
}

bool encode_ucs(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbUCSTableRecord", flags);
  w.point3bd(s.point(10));
  w.point3bd(s.point(11, {1, 0, 0}));
  w.point3bd(s.point(12, {0, 1, 0}));
  if (ctx.r2000_plus()) {
    w.bd(s.real(146));
    w.bs(std::int16_t(s.integer(79, 0)));
    w.bs(std::int16_t(s.integer(71, 0)));
  }
  ctx.ref(HP, 0);
  if (ctx.r2000_plus()) {
    ctx.ref(HP, s.handle(346));
    ctx.ref(HP, 0);
  }
  return true;
}

// ---- VPORT ----

bool decode_vport(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  // The view's height, then its width (DXF gives the aspect ratio).
  double height = d.bd(), width = d.bd();
  // A view 10 high and 16 wide gives 1.6, and encode_vport gets the width back as 10 * 1.6. A
  // height of 0 gives 0 instead of a division by zero.
  double aspect = height != 0 ? width / height : 0;
  Vec3 center = d.point2rd();
  Vec3 target = d.point3bd(), direction = d.point3bd();
  double twist = d.bd(), lens = d.bd(), front = d.bd(), back = d.bd();
  std::int64_t mode = view_mode_from_bits(d.bits4());
  std::int64_t render = ctx.r2000_plus() ? d.rc() : 0;
  std::int64_t grid_flags = 0, grid_major = 0;
  if (ctx.r2007_plus()) {
    d.b();
    d.rc();
    d.bd();
    d.bd();
    read_named_color(ctx);
  }
  Vec3 lower = d.point2rd(), upper = d.point2rd();
  if (d.b()) mode |= 8;  // UCSFOLLOW, bit 8 of the view mode
  std::int64_t zoom = d.bs();
  std::int64_t fast = d.b() ? 1 : 0;
  std::int64_t icon = d.bb();
  // The grid bit and its spacing come before the snap bit in the file, while DXF numbers snap 75
  // and grid 76.
  std::int64_t grid = d.b() ? 1 : 0;
  Vec3 grid_spacing = d.point2rd();
  std::int64_t snap = d.b() ? 1 : 0;
  std::int64_t snap_style = d.b() ? 1 : 0;
  std::int64_t isopair = d.bs();
  double snap_rotation = d.bd();
  Vec3 snap_base = d.point2rd(), snap_spacing = d.point2rd();
  std::int64_t per_viewport = 0, ortho = 0;
  Vec3 org, xa{1, 0, 0}, ya{0, 1, 0};
  double elevation = 0;
  // Unlike a VIEW, a viewport has its UCS fields from 2000 on without a bit that says so, and its
  // two UCS handles as well.
  if (ctx.r2000_plus()) {
    d.b();
    per_viewport = d.b() ? 1 : 0;
    org = d.point3bd();
    xa = d.point3bd();
    ya = d.point3bd();
    elevation = d.bd();
    ortho = d.bs();
  }
  if (ctx.r2007_plus()) {
    grid_flags = d.bs();
    grid_major = d.bs();
  }
  ctx.ref();
  if (ctx.r2007_plus()) {
    ctx.ref();
    ctx.ref();
    ctx.ref();
  }
  std::uint64_t named = 0, base = 0;
  if (ctx.r2000_plus()) {
    // Named first and base second, the other way round from decode_view.
    named = ctx.ref();
    base = ctx.ref();
  }
  push_entry_head(o, "AcDbViewportTableRecord", head.name);
  o.integer(70, head.flags);
  o.point2(10, lower);
  o.point2(11, upper);
  o.point2(12, center);
  o.point2(13, snap_base);
  o.point2(14, snap_spacing);
  o.point2(15, grid_spacing);
  o.point(16, direction);
  o.point(17, target);
  o.real(40, height);
  o.real(41, aspect);
  o.real(42, lens);
  o.real(43, front);
  o.real(44, back);
  // In this record 50 is the snap rotation and 51 the view twist; in a VIEW the twist is 50.
  o.degrees(50, snap_rotation);
  o.degrees(51, twist);
  o.integer(71, mode);
  o.integer(72, zoom);
  o.integer(73, fast);
  o.integer(74, icon);
  o.integer(75, snap);
  o.integer(76, grid);
  o.integer(77, snap_style);
  o.integer(78, isopair);
  o.integer(281, render);
  o.integer(65, per_viewport);
  o.point(110, org);
  o.point(111, xa);
  o.point(112, ya);
  o.integer(79, ortho);
  o.real(146, elevation);
  if (named) o.handle(345, named);
  if (base) o.handle(346, base);
  if (ctx.r2007_plus()) {
    o.integer(60, grid_flags);
    o.integer(61, grid_major);
  }
  return ctx.ok();
}

bool encode_vport(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbViewportTableRecord", flags);
  const std::int64_t mode = s.integer(71, 0);
  const double height = s.real(40, 1);
  w.bd(height);
  // The file wants the width, so the ratio in group 41 is multiplied by the height. With both
  // missing the view is 1 by 1.
  w.bd(height * s.real(41, 1));
  w.point2rd(s.point(12));
  w.point3bd(s.point(17));
  w.point3bd(s.point(16, {0, 0, 1}));
  w.bd(s.radians(51));
  w.bd(s.real(42, 50));
  w.bd(s.real(43));
  w.bd(s.real(44));
  w.bits4(view_mode_bits(mode));
  if (ctx.r2000_plus()) w.rc(std::uint8_t(s.integer(281, 0)));
  if (ctx.r2007_plus()) {
    w.b(true);
    w.rc(1);
    w.bd(0);
    w.bd(0);
    w.cmc(make_color(250), true, true);
  }
  w.point2rd(s.point(10));
  w.point2rd(s.point(11, {1, 1, 0}));
  // UCSFOLLOW, which view_mode_bits leaves out, has this separate bit after the corners.
  w.b(mode & 8);
  w.bs(std::int16_t(s.integer(72, 1000)));
  w.b(s.integer(73, 1) != 0);
  // The field is two bits wide, so only the low two bits of group 74 are kept.
  w.bb(std::uint8_t(s.integer(74, 3) & 3));
  w.b(s.integer(76, 0) != 0);
  w.point2rd(s.point(15, {0.5, 0.5, 0}));
  w.b(s.integer(75, 0) != 0);
  w.b(s.integer(77, 0) != 0);
  w.bs(std::int16_t(s.integer(78, 0)));
  w.bd(s.radians(50));
  w.point2rd(s.point(13));
  w.point2rd(s.point(14, {0.5, 0.5, 0}));
  if (ctx.r2000_plus()) {
    w.b(false);
    w.b(s.integer(65, 1) != 0);
    w.point3bd(s.point(110));
    w.point3bd(s.point(111, {1, 0, 0}));
    w.point3bd(s.point(112, {0, 1, 0}));
    w.bd(s.real(146));
    w.bs(std::int16_t(s.integer(79, 0)));
  }
  if (ctx.r2007_plus()) {
    w.bs(std::int16_t(s.integer(60, 3)));
    w.bs(std::int16_t(s.integer(61, 5)));
  }
  ctx.ref(HP, 0);
  if (ctx.r2007_plus()) {
    ctx.ref(RefKind::SoftPointer, 0);
    ctx.ref(HP, 0);
    ctx.ref(RefKind::HardOwner, 0);
  }
  if (ctx.r2000_plus()) {
    // 345 before 346, in the order decode_vport reads them.
    ctx.ref(HP, s.handle(345));
    ctx.ref(HP, s.handle(346));
  }
  return true;
}

// ---- APPID ----

bool decode_appid(DecodeContext& ctx, std::vector<DxfPair>& v) {
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  // This byte has no DXF pair; it is read to be skipped, and encode_appid writes 0 for it.
  ctx.data->rc();
  ctx.ref();
  push_entry_head(o, "AcDbRegAppTableRecord", head.name);
  o.integer(70, head.flags);
  return ctx.ok();
}

bool encode_appid(EncodeContext& ctx, PairCursor& in) {
  std::int64_t flags = 0;
  write_entry_head(ctx, in, "AcDbRegAppTableRecord", flags);
  ctx.data->rc(0);
  ctx.ref(HP, 0);
  return true;
}

// ---- DIMSTYLE ----

enum class D : std::uint8_t { B, BS, BD, T, Cmc, SubUnits };

// One entry drives both directions: kind picks the read or write call, code is the DXF group, and
// a field is skipped in files older than from. Adding or moving an entry therefore changes decoder
// and encoder alike.
struct DimField {
  D kind;
  std::int16_t code;
  // Used by the encoder when the pair is missing, cast to an integer for bits and shorts. Text and
  // colour fields do not use it; they fall back to no text and to colour 0.
  double def;
  DwgFileVersion from = DwgFileVersion::R2000;
  const char* text = "";
};

constexpr DwgFileVersion R2007 = DwgFileVersion::R2007;
constexpr DwgFileVersion R2010 = DwgFileVersion::R2010;

// The fields in file order (files of 2000 and later), with their DXF codes and the
// values of the standard style.
constexpr DimField kDimFields[] = {
    {D::T, 3, 0},        {D::T, 4, 0},        {D::BD, 40, 1},      {D::BD, 41, 0.18},   {D::BD, 42, 0.0625},
    {D::BD, 43, 0.38},   {D::BD, 44, 0.18},   {D::BD, 45, 0},      {D::BD, 46, 0},      {D::BD, 47, 0},
    {D::BD, 48, 0},      {D::BD, 49, 1, R2007}, {D::BD, 50, 0.7853981633974483, R2007}, {D::BS, 69, 0, R2007},
    {D::Cmc, 70, 0, R2007}, {D::B, 71, 0},    {D::B, 72, 0},       {D::B, 73, 1},       {D::B, 74, 1},
    {D::B, 75, 0},       {D::B, 76, 0},       {D::BS, 77, 0},      {D::BS, 78, 0},      {D::BS, 79, 0},
    {D::BS, 90, 0, R2007}, {D::BD, 140, 0.18}, {D::BD, 141, 0.09}, {D::BD, 142, 0},     {D::BD, 143, 25.4},
    {D::BD, 144, 1},     {D::BD, 145, 0},     {D::BD, 146, 1},     {D::BD, 147, 0.09},  {D::BD, 148, 0},
    {D::B, 170, 0},      {D::BS, 171, 2},     {D::B, 172, 0},      {D::B, 173, 0},      {D::B, 174, 0},
    {D::B, 175, 0},      {D::Cmc, 176, 0},    {D::Cmc, 177, 0},    {D::Cmc, 178, 0},    {D::BS, 179, 0},
    {D::BS, 271, 4},     {D::BS, 272, 4},     {D::BS, 273, 2},     {D::BS, 274, 2},     {D::BS, 275, 0},
    {D::BS, 276, 0},     {D::BS, 277, 2},     {D::BS, 278, 46},    {D::BS, 279, 0},     {D::BS, 280, 0},
    {D::B, 281, 0},      {D::B, 282, 0},      {D::BS, 283, 1},     {D::BS, 284, 0},     {D::BS, 285, 0},
    {D::BS, 286, 0},     {D::B, 288, 0},      {D::BS, 289, 3},     {D::B, 290, 0, R2007}, {D::B, 294, 0, R2010},
    {D::SubUnits, 0, 0, R2010},  // alternate and main sub-unit factors and suffixes, not in DXF
    {D::BS, 371, -2},    {D::BS, 372, -2},
};

// In file order. The three linetypes stand last because only files of 2007 and later have them, so
// a count of 5 instead of 8 ends the list before them.
constexpr struct {
  std::int16_t code;
  const char* table;
} kDimHandles[] = {{340, "STYLE"}, {341, "BLOCK_RECORD"}, {342, "BLOCK_RECORD"}, {343, "BLOCK_RECORD"},
                   {344, "BLOCK_RECORD"}, {345, "LTYPE"}, {346, "LTYPE"}, {347, "LTYPE"}};

// Gathers the values in file order and sorts them by group code before they are pushed, as the
// handles come last in the file but their codes fall between 294 and 371.
bool decode_dimstyle(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  std::vector<DxfPair> values;
  for (const DimField& f : kDimFields) {
    if (ctx.version < f.from) continue;
    switch (f.kind) {
      case D::SubUnits:
        // These have no DXF pair, but the fields after them can be found only once they have been
        // read. encode_dimstyle writes 100 and an empty suffix twice.
        d.bd();
        ctx.text();
        d.bd();
        ctx.text();
        break;
      case D::B: values.push_back(DxfPair::integer(f.code, d.b() ? 1 : 0)); break;
      case D::BS: values.push_back(DxfPair::integer(f.code, d.bs())); break;
      case D::BD: values.push_back(DxfPair::real(f.code, d.bd())); break;
      case D::T: values.push_back(DxfPair::text(f.code, ctx.text())); break;
      // Only the colour number is kept from the colour field.
      case D::Cmc: values.push_back(DxfPair::integer(f.code, color_index(d.cmc(ctx.r2004_plus(), ctx.r2007_plus())))); break;
    }
  }
  d.b();
  ctx.ref();
  // A handle of 0 gets no pair, though its slot is read all the same.
  const std::size_t handle_count = ctx.r2007_plus() ? 8 : 5;
  for (std::size_t i = 0; i < handle_count; ++i)
    if (std::uint64_t h = ctx.ref(); h != 0) values.push_back(handle_pair(kDimHandles[i].code, h));
  // The record's markers, name and flags are not in this list, so they stay in front. A stable
  // sort leaves pairs of equal code in file order.
  std::stable_sort(values.begin(), values.end(), [](const DxfPair& a, const DxfPair& b) { return a.code < b.code; });
  push_entry_head(o, "AcDbDimStyleTableRecord", head.name);
  o.integer(70, head.flags);
  v.insert(v.end(), values.begin(), values.end());
  return ctx.ok();
}

bool encode_dimstyle(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbDimStyleTableRecord", flags);
  for (const DimField& f : kDimFields) {
    if (ctx.version < f.from) continue;
    switch (f.kind) {
      case D::SubUnits:
        w.bd(100);
        ctx.text("");
        w.bd(100);
        ctx.text("");
        break;
      case D::B: w.b(s.integer(f.code, std::int64_t(f.def)) != 0); break;
      case D::BS:
        // The field has 16 bits: 70000 is written as 32767, where a plain cast would wrap it to
        // 4464.
        w.bs(std::int16_t(std::clamp<std::int64_t>(s.integer(f.code, std::int64_t(f.def)), INT16_MIN, INT16_MAX)));
        break;
      case D::BD: w.bd(s.real(f.code, f.def)); break;
      case D::T: ctx.text(s.text(f.code)); break;
      case D::Cmc: w.cmc(make_color(s.integer(f.code, 0)), ctx.r2004_plus(), ctx.r2007_plus()); break;
    }
  }
  w.b(false);
  ctx.ref(HP, 0);
  const std::size_t handle_count = ctx.r2007_plus() ? 8 : 5;
  for (std::size_t i = 0; i < handle_count; ++i) {
    std::uint64_t h = s.handle(kDimHandles[i].code);
    // Only the text style slot has a fallback; a missing block or linetype handle is written as 0.
    if (i == 0 && h == 0) h = ctx.handle_of("STYLE", "Standard");
    ctx.ref(HP, h);
  }
  return true;
}

// ---- VX_TABLE_RECORD (viewport entity headers, files before 2004) ----

bool decode_vx(DecodeContext& ctx, std::vector<DxfPair>& v) {
  Out o{v};
  EntryHead head = read_entry_head(ctx);
  const bool on = ctx.data->b();
  ctx.ref();
  std::uint64_t viewport = ctx.ref();
  // The viewport handle comes before the link to the previous header, and encode_vx keeps that
  // order as 338, then 340.
  std::uint64_t prev = ctx.ref();
  push_entry_head(o, "AcDbViewportEntityHeader", head.name);
  o.integer(70, head.flags);
  o.integer(290, on ? 1 : 0);
  o.handle(338, viewport);
  o.handle(340, prev);
  return ctx.ok();
}

bool encode_vx(EncodeContext& ctx, PairCursor& in) {
  std::int64_t flags = 0;
  View s = write_entry_head(ctx, in, "AcDbViewportEntityHeader", flags);
  ctx.data->b(s.integer(290, 1) != 0);
  ctx.ref(HP, 0);
  ctx.ref(HP, s.handle(338));
  ctx.ref(HP, s.handle(340));
  return true;
}

// Binds the three templates for one table code, which settles at compile time which extra fields
// and handles that table has.
template <int Code>
ObjectCodec control() {
  return {"TABLE", Code, false, &decode_control<Code>, &encode_control<Code>, &matches_control<Code>};
}

}  // namespace

// Each control code is even and its records have the next odd one, as 48 for the block table and
// 49 for a block record. The record codecs have names of their own and leave the matcher null.
void add_table_codecs(std::vector<ObjectCodec>& list) {
  list.push_back(control<48>());
  list.push_back(control<50>());
  list.push_back(control<52>());
  list.push_back(control<56>());
  list.push_back(control<60>());
  list.push_back(control<62>());
  list.push_back(control<64>());
  list.push_back(control<66>());
  list.push_back(control<68>());
  list.push_back(control<70>());
  list.push_back({"BLOCK_RECORD", 49, false, &decode_block_record, &encode_block_record, nullptr});
  list.push_back({"LAYER", 51, false, &decode_layer, &encode_layer, nullptr});
  list.push_back({"STYLE", 53, false, &decode_style, &encode_style, nullptr});
  list.push_back({"LTYPE", 57, false, &decode_ltype, &encode_ltype, nullptr});
  list.push_back({"VIEW", 61, false, &decode_view, &encode_view, nullptr});
  list.push_back({"UCS", 63, false, &decode_ucs, &encode_ucs, nullptr});
  list.push_back({"VPORT", 65, false, &decode_vport, &encode_vport, nullptr});
  list.push_back({"APPID", 67, false, &decode_appid, &encode_appid, nullptr});
  list.push_back({"DIMSTYLE", 69, false, &decode_dimstyle, &encode_dimstyle, nullptr});
  list.push_back({"VX_TABLE_RECORD", 71, false, &decode_vx, &encode_vx, nullptr});
}

// Collects the blocks whose number differs from their place in the written list. With *U7 in a
// table of three, there is no place 7; stored as *U it would come back under another number, while
// *U7 in full is no bare prefix to stored_as_prefix. The index is only right because
// control_entries gives the same order as encode_control writes.
std::unordered_set<std::uint64_t> blocks_stored_whole(const DocumentLookup& lookup, std::uint64_t control) {
  const ControlEntries e = control_entries(lookup, control, 48);
  std::unordered_set<std::uint64_t> whole;
  for (std::size_t i = 0; i < e.listed.size(); ++i)
    if (const DwgObject* r = lookup.object(e.listed[i]))
      if (const auto k = anonymous_number(record_name(*r)); k && *k != i) whole.insert(e.listed[i]);
  return whole;
}

}  // namespace quodra::dwg::obj
