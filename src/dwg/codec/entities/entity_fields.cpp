// Shared helpers of the entity codecs: pair output while decoding, pair look-up by
// subclass while encoding, and the sub-entity handles of polylines and inserts.
#include "dwg/codec/entities/entity_fields.h"

#include <cmath>
#include <cstdlib>

#include "base/ascii.h"

namespace quodra::dwg::entities {

void PairOut::real(std::int32_t code, double x) { v.push_back(dxf::DxfPair::real(code, std::isfinite(x) ? x : 0.0)); }

// Each coordinate goes through real on its own, so a NaN y becomes 0 while x and z keep their
// values.
void PairOut::point(std::int32_t code, const Vec3& p) {
  real(code, p.x);
  real(code + 10, p.y);
  real(code + 20, p.z);
}

void PairOut::point2(std::int32_t code, double x, double y) {
  real(code, x);
  real(code + 10, y);
}

void PairOut::long_text(std::string_view s) {
  // Only text longer than 250 bytes is split: 600 ASCII bytes give 3 pairs of 250 and 250 and a 1
  // pair of 100, while exactly 250 bytes give a single 1 pair.
  constexpr std::size_t kChunk = 250;
  while (s.size() > kChunk) {
    std::size_t cut = kChunk;
    // Back up over UTF-8 continuation bytes so a character is never split.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    // When bytes 1 to 250 are all continuation bytes, the back-up reaches 0; removing nothing from
    // the text would then loop forever, so the full 250 bytes are cut.
    if (cut == 0) cut = kChunk;
    text(3, s.substr(0, cut));
    s.remove_prefix(cut);
  }
  // Written even when the text is empty, so the 1 pair always closes the sequence.
  text(1, s);
}

double pair_real(const dxf::DxfPair& p) { return dxf::pair_value_as_real(p); }
std::int64_t pair_int(const dxf::DxfPair& p) { return dxf::pair_value_as_int(p); }
std::string pair_string(const dxf::DxfPair& p) { return dxf::pair_value_to_string(p); }

PairView::PairView(const PairCursor& in) {
  auto a = in.all();
  // The view borrows the cursor's pairs from its current position on. The clamp matters because a
  // subspan offset beyond the size is undefined.
  all_ = a.subspan(std::min(in.position(), a.size()));
}

namespace {
bool is_marker(const dxf::DxfPair& p, std::string_view subclass) {
  if (p.code != 100) return false;
  // Markers are held as text; looked at in place, as this runs for every field.
  if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) return base::ascii_iequal(base::trim_ascii(s->view()), subclass);
  return base::ascii_iequal(base::trim_ascii(pair_string(p)), subclass);
}
}  // namespace

PairView PairView::sub_nth(std::string_view subclass, std::size_t n) const {
  for (std::size_t i = 0; i < all_.size(); ++i) {
    if (!is_marker(all_[i], subclass)) continue;
    // Counts down over matching markers only: with n = 1 the first match is passed over and the
    // second is taken.
    if (n-- > 0) continue;
    std::size_t end = i + 1;
    while (end < all_.size() && all_[end].code != 100) ++end;
    return PairView(all_.subspan(i + 1, end - i - 1));
  }
  // A marker directly followed by another also gives an empty view, so emptiness alone does not
  // prove the marker is absent.
  return PairView(std::span<const dxf::DxfPair>{});
}

PairView PairView::sub(std::string_view subclass) const {
  // Asked first because a marker that is present but has no pairs must give an empty section, not
  // the whole record.
  if (has_marker(subclass)) return sub_nth(subclass, 0);
  return *this;
}

bool PairView::has_marker(std::string_view subclass) const {
  for (const auto& p : all_)
    if (is_marker(p, subclass)) return true;
  return false;
}

// The first pair with the code wins, and the pointer is into the viewed pairs, so it lasts only as
// long as they do.
const dxf::DxfPair* PairView::find(std::int32_t code) const {
  for (const auto& p : all_)
    if (p.code == code) return &p;
  return nullptr;
}

double PairView::real(std::int32_t code, double fallback) const {
  const auto* p = find(code);
  return p ? pair_real(*p) : fallback;
}

std::int64_t PairView::integer(std::int32_t code, std::int64_t fallback) const {
  const auto* p = find(code);
  return p ? pair_int(*p) : fallback;
}

std::string PairView::text(std::int32_t code, std::string_view fallback) const {
  const auto* p = find(code);
  return p ? pair_string(*p) : std::string(fallback);
}

std::uint64_t PairView::handle(std::int32_t code) const {
  const auto* p = find(code);
  return p ? pair_handle(*p) : 0;
}

Vec3 PairView::point(std::int32_t code, Vec3 fallback) const {
  return {real(code, fallback.x), real(code + 10, fallback.y), real(code + 20, fallback.z)};
}

std::vector<double> PairView::reals(std::int32_t code) const {
  std::vector<double> out;
  for (const auto& p : all_)
    if (p.code == code) out.push_back(pair_real(p));
  return out;
}

std::vector<Vec3> PairView::points(std::int32_t code) const {
  std::vector<Vec3> out;
  for (const auto& p : all_) {
    // For code 10, the pairs 10=1, 20=2, 10=3 give (1, 2, 0) and (3, 0, 0); a y or z before the
    // first x is dropped.
    if (p.code == code) out.push_back({pair_real(p), 0, 0});
    else if (!out.empty() && p.code == code + 10) out.back().y = pair_real(p);
    else if (!out.empty() && p.code == code + 20) out.back().z = pair_real(p);
  }
  return out;
}

std::string PairView::long_text() const {
  std::string s;
  for (const auto& p : all_)
    if (p.code == 3) s += pair_string(p);
  if (const auto* last = find(1)) s += pair_string(*last);
  return s;
}

bool fits(BitReader& r, std::int64_t count, std::uint64_t min_bits) {
  // Dividing the remaining bits avoids the overflow that count times min_bits could have: with 100
  // bits left and 8 per item, 12 pass and 13 fail. A negative count is refused before the unsigned
  // cast.
  if (count < 0 || (count > 0 && std::uint64_t(count) > r.remaining() / (min_bits ? min_bits : 1))) {
    r.fail();
    return false;
  }
  return true;
}

std::uint64_t style_handle(EncodeContext& ctx, std::string_view name) {
  // 0 stands for an unknown name, and it is still the result when "Standard" is not found either.
  std::uint64_t h = name.empty() ? 0 : ctx.handle_of("STYLE", name);
  return h ? h : ctx.handle_of("STYLE", "Standard");
}

std::uint64_t dimstyle_handle(EncodeContext& ctx, std::string_view name) {
  std::uint64_t h = name.empty() ? 0 : ctx.handle_of("DIMSTYLE", name);
  return h ? h : ctx.handle_of("DIMSTYLE", "Standard");
}

void write_owned_count(EncodeContext& ctx, std::span<const std::uint64_t> owned) {
  if (ctx.r2004_plus()) ctx.data->bl(std::int32_t(owned.size()));
}

void write_owned_handles(EncodeContext& ctx, std::span<const std::uint64_t> owned) {
  if (ctx.r2004_plus()) {
    // The order here must match read_owned_handles, as references carry no tag to tell them apart.
    for (std::uint64_t h : owned) ctx.ref(RefKind::HardOwner, h);
  } else {
    // A single sub-entity is written as both first and last; an empty list gives two null
    // references.
    ctx.ref(RefKind::SoftPointer, owned.empty() ? 0 : owned.front());
    ctx.ref(RefKind::SoftPointer, owned.empty() ? 0 : owned.back());
  }
  ctx.ref(RefKind::HardOwner, ctx.lookup ? ctx.lookup->seqend_of(ctx.self) : 0);
}

bool read_owned_handles(DecodeContext& ctx, std::int64_t count, bool has_sub_entities) {
  if (!has_sub_entities) return true;
  if (ctx.r2004_plus()) {
    // Each reference takes at least one byte of the handle stream.
    if (!fits(*ctx.handles, count, 8)) return false;
    ctx.owned.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i) ctx.owned.push_back(ctx.ref());
  } else {
    // First and last are read only to move the handle stream on to the SEQEND; ctx.owned stays as
    // it was.
    ctx.ref();
    ctx.ref();
  }
  ctx.ref();
  return ctx.ok();
}

}  // namespace quodra::dwg::entities
