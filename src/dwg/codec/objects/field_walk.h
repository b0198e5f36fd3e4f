// One record's fields described twice, once in the order DWG stores them and once in
// the order DXF gives their groups, each description serving both directions: the bit
// walk reads a record's bits into its values or writes them, the pair walk appends the
// values' pairs or takes them back, strictly in order. A type is a struct with
//   template <class IO> void bits(IO&);   // DWG order
//   template <class IO> void pairs(IO&);  // DXF order
// and decode_walked / encode_walked make its codec. A record decodes only when its bits
// are read to the last one, so that what it is written back as holds all it held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "dwg/codec/hex_text.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/pair_text.h"
#include "dwg/codec/objects/object_fields.h"

namespace quodra::dwg::obj {

/// Reads the fields from a record's streams.
class BitsIn {
 public:
  explicit BitsIn(DecodeContext& ctx) : ctx_(ctx), d_(*ctx.data) {}
  bool ok() const { return ok_ && ctx_.ok(); }
  void fail() { ok_ = false; }

  void bl(std::int64_t& v) { v = d_.bl(); }
  void bs(std::int64_t& v) { v = d_.bs(); }
  /// `nbits` bits of binary data, as bytes (the last holding what is left over in its
  /// high bits).
  void binary(std::int64_t nbits, std::string& v) {
    if (nbits < 0 || std::uint64_t(nbits) > d_.remaining()) {
      ok_ = false;
      return;
    }
    v = d_.bytes(std::size_t(nbits / 8));
    if (const int rest = int(nbits % 8)) {
      std::uint8_t last = 0;
      for (int i = 0; i < rest; ++i) last = std::uint8_t(last | (d_.b() ? 0x80 >> i : 0));
      v.push_back(char(last));
    }
  }
  void rc(std::int64_t& v) { v = d_.rc(); }
  void b(std::int64_t& v) { v = d_.b() ? 1 : 0; }
  void bd(double& v) { v = d_.bd(); }
  void point(Vec3& v) { v = d_.point3bd(); }
  void point2(Vec3& v) { v = d_.point2rd(); }
  void text(std::string& v) { v = ctx_.text(); }
  /// A colour; one with a name (a colour-book colour) has no pair form here.
  void color(DwgColor& v) {
    v = read_cmc(ctx_);
    if (!v.name.empty() || !v.book_name.empty()) ok_ = false;
  }
  void handle(RefKind, std::uint64_t& v) { v = ctx_.ref(); }
  /// A field DXF does not give: the record decodes only when it holds `value`.
  void fixed_bl(std::int64_t value) {
    if (d_.bl() != value) ok_ = false;
  }
  void fixed_rc(std::int64_t value) {
    if (d_.rc() != value) ok_ = false;
  }
  /// A BL (or BS) count followed by that many items of at least `min_bits` each in the
  /// main stream (handle items: in the handle stream).
  template <class T>
  void items(std::vector<T>& v, std::uint64_t min_bits, bool short_count = false) {
    sized(v, short_count ? d_.bs() : d_.bl(), d_, min_bits);
  }
  template <class T>
  void handle_items(std::vector<T>& v) {
    sized(v, d_.bl(), *ctx_.handles, 8);
  }
  /// `count` items whose number another field gives; texts count in the string stream.
  template <class T>
  void sized_items(std::vector<T>& v, std::int64_t count, std::uint64_t min_bits, bool texts = false) {
    sized(v, count, texts ? *ctx_.strings : d_, min_bits);
  }
  /// `count` handle items whose number another field gives.
  template <class T>
  void sized_handle_items(std::vector<T>& v, std::int64_t count) {
    sized(v, count, *ctx_.handles, 8);
  }

  /// Whether every stream was read to its end (the handle stream to its padding).
  bool whole() const {
    if (d_.remaining() != 0) return false;
    if (ctx_.r2007_plus() && ctx_.strings && ctx_.strings->remaining() != 0) return false;
    return !ctx_.handles || ctx_.handles->remaining() < 8;
  }

 private:
  template <class T>
  void sized(std::vector<T>& v, std::int64_t n, const BitReader& r, std::uint64_t min_bits) {
    if (!fits(r, n, min_bits)) {
      ok_ = false;
      v.clear();
      return;
    }
    v.resize(static_cast<std::size_t>(n));
  }
  DecodeContext& ctx_;
  BitReader& d_;
  bool ok_ = true;
};

/// Writes the fields into a record's streams.
class BitsOut {
 public:
  explicit BitsOut(EncodeContext& ctx) : ctx_(ctx), w_(*ctx.data) {}
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

  void bl(std::int64_t v) { w_.bl(std::int32_t(v)); }
  void bs(std::int64_t v) { w_.bs(std::int16_t(v)); }
  void binary(std::int64_t nbits, const std::string& v) {
    if (nbits < 0 || std::uint64_t(v.size()) * 8 < std::uint64_t(nbits)) {
      ok_ = false;
      return;
    }
    w_.bytes(std::string_view(v).substr(0, std::size_t(nbits / 8)));
    for (int i = 0; i < int(nbits % 8); ++i) w_.b((std::uint8_t(v[std::size_t(nbits / 8)]) << i) & 0x80);
  }
  void rc(std::int64_t v) { w_.rc(std::uint8_t(v)); }
  void b(std::int64_t v) { w_.b(v != 0); }
  void bd(double v) { w_.bd(v); }
  void point(const Vec3& v) { w_.point3bd(v); }
  void point2(const Vec3& v) { w_.point2rd(v); }
  void text(const std::string& v) { ctx_.text(v); }
  void color(const DwgColor& v) { write_cmc(ctx_, v); }
  void handle(RefKind kind, std::uint64_t v) { ctx_.ref(kind, v); }
  void fixed_bl(std::int64_t value) { w_.bl(std::int32_t(value)); }
  void fixed_rc(std::int64_t value) { w_.rc(std::uint8_t(value)); }
  template <class T>
  void items(std::vector<T>& v, std::uint64_t, bool short_count = false) {
    if (short_count) {
      if (v.size() > 0x7FFF) ok_ = false;
      w_.bs(std::int16_t(v.size()));
    } else {
      w_.bl(std::int32_t(v.size()));
    }
  }
  template <class T>
  void handle_items(std::vector<T>& v) {
    w_.bl(std::int32_t(v.size()));
  }
  template <class T>
  void sized_items(std::vector<T>& v, std::int64_t count, std::uint64_t, bool = false) {
    if (std::int64_t(v.size()) != count) ok_ = false;
  }

 private:
  EncodeContext& ctx_;
  BitWriter& w_;
  bool ok_ = true;
};

/// Appends the fields' pairs.
class PairsOut {
 public:
  explicit PairsOut(std::vector<dxf::DxfPair>& v) : o_{v} {}
  bool ok() const { return true; }
  void fail() {}

  void marker(std::string_view s) { o_.marker(s); }
  void integer(std::int32_t code, std::int64_t v) { o_.integer(code, v); }
  void real(std::int32_t code, double v) { o_.real(code, v); }
  void text(std::int32_t code, const std::string& v) { o_.text(code, v); }
  /// Binary data of `nbits` bits in chunks of 127 bytes, as the files of other programs
  /// give it: a byte more than the whole bytes the bits fill, the filler 0xCC they have.
  void binary(std::int32_t code, const std::string& v, std::int64_t nbits) {
    std::string bytes = v;
    bytes.resize(std::size_t(nbits / 8 + 1), '\xCC');
    for (std::size_t i = 0; i < bytes.size(); i += 127)
      o_.v.push_back(dxf::DxfPair::raw(code, hex_of(std::string_view(bytes).substr(i, 127))));
  }
  void handle(std::int32_t code, std::uint64_t v) { o_.handle(code, v); }
  /// An angle kept in radians, as the degrees DXF gives (unrounded, so that it comes
  /// back to the same bits).
  void degrees(std::int32_t code, double radians) { o_.real(code, radians * kRadToDeg); }
  /// A colour as its number and, for a true colour, its 0xRRGGBB at 420; a named colour
  /// has no form here.
  void color(std::int32_t code, const DwgColor& v) {
    o_.integer(code, color_index(v));
    if (const std::int64_t rgb = color_rgb(v); rgb >= 0) o_.integer(420, rgb);
  }
  /// x, y, z at code, code+10, code+20.
  void point(std::int32_t code, const Vec3& v) { o_.point(code, v); }
  /// x, y at code, code+10.
  void point2(std::int32_t code, const Vec3& v) { o_.point2(code, v); }
  /// x, y, z at code, code+1, code+2.
  void triple(std::int32_t code, const Vec3& v) {
    o_.real(code, v.x);
    o_.real(code + 1, v.y);
    o_.real(code + 2, v.z);
  }
  /// A group DXF gives that DWG does not store.
  void fixed_text(std::int32_t code, std::string_view v) { o_.text(code, v); }
  void fixed_int(std::int32_t code, std::int64_t v) { o_.integer(code, v); }
  /// The count group of a list.
  template <class T>
  void count(std::int32_t code, std::vector<T>& v) {
    o_.integer(code, std::int64_t(v.size()));
  }
  /// A list whose items follow without a count, each starting with `code`: true while
  /// there is an item `i`.
  template <class T>
  bool another(std::vector<T>& v, std::size_t i, std::int32_t) {
    return i < v.size();
  }
  /// Whether an optional part is there (as `present` says when writing pairs).
  bool next_is(std::int32_t, bool present) { return present; }

 private:
  Out o_;
};

/// Takes the fields' pairs back, each of the code expected where it is expected.
class PairsIn {
 public:
  explicit PairsIn(std::span<const dxf::DxfPair> pairs) : p_(pairs) {}
  bool ok() const { return ok_; }
  bool done() const { return i_ >= p_.size(); }
  void fail() { ok_ = false; }

  void marker(std::string_view s) {
    const auto* q = take(100);
    if (q && !base::ascii_iequal(pair_string(*q), s)) ok_ = false;
  }
  void integer(std::int32_t code, std::int64_t& v) {
    if (const auto* q = take(code)) v = dxf::pair_value_as_int(*q);
  }
  void real(std::int32_t code, double& v) {
    if (const auto* q = take(code)) v = dxf::pair_value_as_real(*q);
  }
  void text(std::int32_t code, std::string& v) {
    if (const auto* q = take(code)) v = pair_string(*q);
  }
  /// The chunks of one code in a row, holding at least `nbits` bits.
  void binary(std::int32_t code, std::string& v, std::int64_t nbits) {
    v.clear();
    while (ok_ && !done() && p_[i_].code == code) {
      const std::string_view hex = base::trim_ascii(pair_text_view(p_[i_++]));
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
        if (hi < 0 || lo < 0 || hex.size() % 2 != 0) ok_ = false;
        v.push_back(char(hi * 16 + lo));
      }
    }
    const std::uint64_t need = nbits < 0 ? 0 : (std::uint64_t(nbits) + 7) / 8;
    if (nbits < 0 || v.size() < need) ok_ = false;
    else v.resize(std::size_t(need));
  }
  void handle(std::int32_t code, std::uint64_t& v) {
    if (const auto* q = take(code)) v = pair_handle(*q);
  }
  void degrees(std::int32_t code, double& radians) {
    real(code, radians);
    radians /= kRadToDeg;
  }
  void color(std::int32_t code, DwgColor& v) {
    std::int64_t index = 256, rgb = -1;
    integer(code, index);
    if (next_is(420, false)) integer(420, rgb);
    v = make_color(index, rgb < 0 ? -1 : rgb & 0xFFFFFF);
  }
  void point(std::int32_t code, Vec3& v) {
    real(code, v.x);
    real(code + 10, v.y);
    real(code + 20, v.z);
  }
  void point2(std::int32_t code, Vec3& v) {
    real(code, v.x);
    real(code + 10, v.y);
  }
  void triple(std::int32_t code, Vec3& v) {
    real(code, v.x);
    real(code + 1, v.y);
    real(code + 2, v.z);
  }
  /// A group DWG cannot hold another value of: the pairs encode only when it has this one.
  void fixed_text(std::int32_t code, std::string_view v) {
    if (const auto* q = take(code); q && pair_string(*q) != v) ok_ = false;
  }
  void fixed_int(std::int32_t code, std::int64_t v) {
    if (const auto* q = take(code); q && dxf::pair_value_as_int(*q) != v) ok_ = false;
  }
  template <class T>
  void count(std::int32_t code, std::vector<T>& v) {
    std::int64_t n = -1;
    integer(code, n);
    // Each item has at least one pair of its own.
    if (!ok_ || n < 0 || std::uint64_t(n) > p_.size() - i_) {
      ok_ = false;
      v.clear();
      return;
    }
    v.resize(static_cast<std::size_t>(n));
  }
  template <class T>
  bool another(std::vector<T>& v, std::size_t i, std::int32_t code) {
    if (!ok_ || done() || p_[i_].code != code) return false;
    if (i >= v.size()) v.resize(i + 1);
    return true;
  }
  bool next_is(std::int32_t code, bool) { return ok_ && !done() && p_[i_].code == code; }
  /// Pairs not yet taken, for bounding a list that another group sizes.
  std::size_t left() const { return done() ? 0 : p_.size() - i_; }

 private:
  const dxf::DxfPair* take(std::int32_t code) {
    if (!ok_ || done() || p_[i_].code != code) {
      ok_ = false;
      return nullptr;
    }
    return &p_[i_++];
  }
  std::span<const dxf::DxfPair> p_;
  std::size_t i_ = 0;
  bool ok_ = true;
};

/// The codec functions of a walked type.
template <class S>
bool decode_walked(DecodeContext& ctx, std::vector<dxf::DxfPair>& out) {
  S s;
  BitsIn in(ctx);
  s.bits(in);
  if (!in.ok() || !in.whole()) return false;
  PairsOut p(out);
  s.pairs(p);
  return true;
}

template <class S>
bool encode_walked(EncodeContext& ctx, PairCursor& cursor) {
  S s;
  PairsIn p(cursor.all());
  s.pairs(p);
  if (!p.ok() || !p.done()) return false;
  if constexpr (requires { s.resolve(ctx); })
    if (!s.resolve(ctx)) return false;
  BitsOut out(ctx);
  s.bits(out);
  cursor.seek(cursor.all().size());
  return out.ok();
}

/// The codec entry of a walked type numbered by the class list.
template <class S>
ObjectCodec walked_codec(std::string_view dxf_type) {
  return {dxf_type, -1, false, &decode_walked<S>, &encode_walked<S>, nullptr};
}

}  // namespace quodra::dwg::obj
