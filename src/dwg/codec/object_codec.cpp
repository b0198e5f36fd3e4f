// The services around the per-type codecs: handle texts, the decode and encode contexts,
// the pair cursor, and finding a codec by type code, class name or record.
#include "dwg/codec/object_codec.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/code_page_text.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {
namespace {

// Holds pointers into the codec lists, so those lists must stay in place as long as the index is
// used.
struct CodecIndex {
  std::unordered_map<std::int32_t, const ObjectCodec*> by_code;
  std::unordered_map<std::string, std::vector<const ObjectCodec*>> by_type;  // upper-case DXF type
};

// Built on the first call and only read afterwards; C++ runs the initialiser once even when
// several threads arrive together.
const CodecIndex& codec_index() {
  static const CodecIndex index = [] {
    CodecIndex ix;
    for (auto list : {entity_codecs(), object_codecs()}) {
      for (const auto& c : list) {
        // Types numbered by the class list (-1) have no code to be found by. If two entries share
        // a code, emplace keeps the first, with entities ahead of objects.
        if (c.type_code >= 0) ix.by_code.emplace(c.type_code, &c);
        // Entries of one type keep their list order, which the look-ups below rely on when more
        // than one would do.
        ix.by_type[base::ascii_to_upper(c.dxf_type)].push_back(&c);
      }
    }
    return ix;
  }();
  return index;
}

}  // namespace

std::string handle_text(std::uint64_t handle) {
  // A 64-bit handle takes at most 16 hexadecimal digits, so to_chars cannot run out of room.
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, handle, 16);
  std::string s(buf, r.ptr);
  for (auto& c : s) c = base::ascii_upper(c);
  return s;
}

dxf::DxfPair handle_pair(std::int32_t code, std::uint64_t handle) { return dxf::DxfPair::text(code, handle_text(handle)); }

// The whole trimmed text must be hexadecimal: "2F" gives 47, while "2FG", an empty text or one
// over 16 characters gives 0.
std::uint64_t pair_handle(const dxf::DxfPair& pair) {
  if (const auto* i = std::get_if<std::int64_t>(&pair.value)) return std::uint64_t(*i);
  std::string_view t = base::trim_ascii(pair_text_view(pair));
  if (t.empty() || t.size() > 16) return 0;
  std::uint64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return 0;
  return v;
}

// ---- DecodeContext ----

std::string DecodeContext::text() {
  // From 2007 on, a record without a string stream gives an empty text and the main stream is not
  // touched. Before that, code page 30 is assumed when there is no document.
  if (r2007_plus()) return strings ? strings->tu() : std::string{};
  const std::string bytes = data->tv();
  return code_page_to_utf8(bytes, document ? document->code_page : 30);
}

// A reference may be stored as an offset from the record's own handle, so self must be set before
// the first call.
std::uint64_t DecodeContext::ref(RefKind* kind) { return handles->handle_ref(self, kind); }

void DecodeContext::name_ref(std::vector<dxf::DxfPair>& out, std::int32_t code, std::uint64_t handle) {
  if (handle == 0) {
    out.push_back(dxf::DxfPair::text(code, ""));
    return;
  }
  // Notes the index the next pair will get: with 5 pairs in out, that is 5. Pairs must not be
  // inserted or removed ahead of it later, or the wrong one would be resolved.
  name_refs.push_back(out.size());
  out.push_back(dxf::DxfPair::integer(code, std::int64_t(handle)));
}

// A stream that is not set counts as good.
bool DecodeContext::ok() const {
  return (!data || !data->failed()) && (!strings || !strings->failed()) && (!handles || !handles->failed());
}

// ---- PairCursor ----

const dxf::DxfPair* PairCursor::find(std::int32_t code) const {
  for (std::size_t i = pos_; i < pairs_.size(); ++i) {
    if (pairs_[i].code == code) return &pairs_[i];
    // The marker under the cursor does not end the search, only a later one. As the code is
    // compared first, a search for 100 can still return that later marker.
    if (pairs_[i].code == 100 && i > pos_) break;
  }
  return nullptr;
}

// Skips any other markers on the way, so subclasses must be entered in the order they are stored;
// going back takes a seek.
bool PairCursor::enter(std::string_view subclass) {
  for (std::size_t i = pos_; i < pairs_.size(); ++i) {
    if (pairs_[i].code == 100 && base::ascii_iequal(pair_text_view(pairs_[i]), subclass)) {
      pos_ = i + 1;
      return true;
    }
  }
  return false;
}

double PairCursor::real(std::int32_t code, double fallback) const {
  const auto* p = find(code);
  return p ? dxf::pair_value_as_real(*p) : fallback;
}

std::int64_t PairCursor::integer(std::int32_t code, std::int64_t fallback) const {
  const auto* p = find(code);
  return p ? dxf::pair_value_as_int(*p) : fallback;
}

std::string PairCursor::text(std::int32_t code, std::string_view fallback) const {
  const auto* p = find(code);
  if (!p) return std::string(fallback);
  // Values held as text are returned as they stand; numbers are converted to text first.
  if (std::holds_alternative<dxf::DxfString>(p->value) || std::holds_alternative<dxf::DxfRaw>(p->value))
    return std::string(pair_text_view(*p));
  return dxf::pair_value_to_string(*p);
}

std::uint64_t PairCursor::handle(std::int32_t code) const {
  const auto* p = find(code);
  return p ? pair_handle(*p) : 0;
}

// Each coordinate falls back by itself: code 10 reads 10, 20 and 30, and a missing 30 takes only
// the fallback's z.
Vec3 PairCursor::point(std::int32_t code, Vec3 fallback) const {
  return {real(code, fallback.x), real(code + 10, fallback.y), real(code + 20, fallback.z)};
}

// ---- EncodeContext ----

void EncodeContext::text(std::string_view utf8) {
  // From 2007 on, the main stream takes the text when no string stream is set.
  const bool whole = r2007_plus() ? (strings ? strings : data)->tu(utf8)
                                  : data->tv(utf8_to_code_page(utf8, document ? document->code_page : 30));
  // The flag is only ever raised here, so one cut text marks the whole record.
  text_cut = text_cut || !whole;
}

std::uint64_t EncodeContext::handle_of(std::string_view type, std::string_view name) const {
  return lookup ? lookup->handle_of(type, name) : 0;
}

// ---- codec look-ups ----

const ObjectCodec* codec_for_type_code(std::int32_t type_code) {
  const auto& ix = codec_index();
  auto it = ix.by_code.find(type_code);
  return it == ix.by_code.end() ? nullptr : it->second;
}

bool dwg_writes_entity_type(std::string_view dxf_type) {
  const auto& ix = codec_index();
  auto it = ix.by_type.find(base::ascii_to_upper(dxf_type));
  return it != ix.by_type.end() && std::ranges::any_of(it->second, [](const ObjectCodec* c) { return c->entity; });
}

bool dwg_writes_object_type(std::string_view dxf_type) {
  const auto& ix = codec_index();
  auto it = ix.by_type.find(base::ascii_to_upper(dxf_type));
  // An encode function is required, so an object type that can only be decoded gives false.
  return it != ix.by_type.end() && std::ranges::any_of(it->second, [](const ObjectCodec* c) { return !c->entity && c->encode; });
}

const ObjectCodec* codec_for_class(std::string_view dxf_name) {
  const auto& ix = codec_index();
  auto it = ix.by_type.find(base::ascii_to_upper(dxf_name));
  if (it == ix.by_type.end()) return nullptr;
  // A class may also name a type that has a fixed code; either entry decodes it.
  for (const auto* c : it->second)
    if (c->type_code < 0) return c;
  // The list has at least one entry, as a type enters the index only together with a codec.
  return it->second.front();
}

const ObjectCodec* codec_for_object(const DwgObject& obj) {
  const auto& ix = codec_index();
  auto it = ix.by_type.find(base::ascii_to_upper(obj.type));
  if (it == ix.by_type.end()) return nullptr;
  const auto& list = it->second;
  // A lone entry can still refuse the record through matches; an entry without that function takes
  // any record of its type.
  if (list.size() == 1) return list.front()->matches && !list.front()->matches(obj) ? nullptr : list.front();
  for (const auto* c : list)
    if (!c->matches || c->matches(obj)) return c;
  return nullptr;
}

const ObjectCodec* codec_for_object(const DwgObject& obj, DwgFileVersion version) {
  const auto& ix = codec_index();
  auto it = ix.by_type.find(base::ascii_to_upper(obj.type));
  if (it == ix.by_type.end()) return nullptr;
  // List order decides, so a newer form must stand ahead of the older one. For an R2004 file, an
  // entry since R2007 is passed over and the next is tried.
  for (const auto* c : it->second)
    if ((!c->matches || c->matches(obj)) && c->since <= version) return c;
  return nullptr;
}

// Fields must be read in this order. Flags of 3 mean both texts follow, colour name first, and a
// method value of 0 means there is no RGB colour.
DwgColor read_named_color(DecodeContext& ctx) {
  BitReader& r = *ctx.data;
  DwgColor c;
  c.index = r.bs();
  c.rgb_value = std::uint32_t(r.bl());
  c.has_rgb = c.rgb_value != 0;
  const std::uint8_t flags = r.rc();
  if (flags & 1) c.name = ctx.text();
  if (flags & 2) c.book_name = ctx.text();
  return c;
}

void write_named_color(EncodeContext& ctx, const DwgColor& c) {
  BitWriter& w = *ctx.data;
  w.bs(c.index);
  w.bl(std::int32_t(c.rgb_value));
  // The byte tells the reader which texts follow: 1 for a name, 2 for a book name, 3 for both. An
  // empty text is not written, so its bit must stay clear.
  w.rc(std::uint8_t((c.name.empty() ? 0 : 1) | (c.book_name.empty() ? 0 : 2)));
  if (!c.name.empty()) ctx.text(c.name);
  if (!c.book_name.empty()) ctx.text(c.book_name);
}

DwgColor read_cmc(DecodeContext& ctx) {
  if (ctx.r2004_plus()) return read_named_color(ctx);
  DwgColor c;
  c.index = ctx.data->bs();
  return c;
}

void write_cmc(EncodeContext& ctx, const DwgColor& c) {
  BitWriter& w = *ctx.data;
  if (!ctx.r2004_plus()) return w.bs(c.index);
  // From 2004 on the index field is always 0 and the colour travels in the method value computed
  // from c.
  w.bs(0);
  w.bl(std::int32_t(cmc_method_value(c)));
  w.rc(std::uint8_t((c.name.empty() ? 0 : 1) | (c.book_name.empty() ? 0 : 2)));
  if (!c.name.empty()) ctx.text(c.name);
  if (!c.book_name.empty()) ctx.text(c.book_name);
}

}  // namespace quodra::dwg
