// The pair list and handle counter shared by the DXF section writers.
#include "io/dxf_write/dxf_pair_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/overloads.h"
#include "dxf/pair_writer.h"

namespace quodra::io {

// Sixteen hex digits hold any 64-bit value, and to_chars writes no terminator, so the end comes
// from r.ptr. Its digits are lower case and are raised here: 4352 becomes "1100" and 255 becomes
// "FF".
std::string handle_text(std::uint64_t value) {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  for (char* p = buf; p != r.ptr; ++p)
    if (*p >= 'a' && *p <= 'f') *p = char(*p - 'a' + 'A');
  return std::string(buf, r.ptr);
}

namespace {
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// Comparing with kMax - b finds the overflow before the sum could wrap round to a small handle
// already in use.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
}  // namespace

// A seed of 0 or 100 starts the counter at 4352, a seed of 5000 at 9096.
DxfPairWriter::DxfPairWriter(std::uint64_t handle_seed)
    : counter_(saturating_add(handle_seed < 256 ? 256 : handle_seed, 4096)) {}

void DxfPairWriter::skip_held(std::vector<std::uint64_t> held) {
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  // With the list sorted and cut at the current counter, take_number can walk it once, front to
  // back, and never search it.
  held.erase(held.begin(), std::lower_bound(held.begin(), held.end(), counter_));
  held_ = std::move(held);
  next_held_ = 0;
}

void DxfPairWriter::cut_piece() {
  if (pairs.empty()) return;
  pieces.push_back(FilePiece{std::move(pairs), std::nullopt, {}});
  // A moved-from vector has no promised content, so it is emptied explicitly before the next
  // piece.
  pairs = {};
}

// The maps are copied, so entries added to either writer later don't reach the other. The held
// handles and the byte target stay behind: the share collects pairs until write_bytes_to is called
// on it.
DxfPairWriter DxfPairWriter::share() const {
  DxfPairWriter w(0);
  w.plot_style_handles = plot_style_handles;
  w.layer_handles = layer_handles;
  w.reactors = reactors;
  w.kept_record_refs = kept_record_refs;
  w.holds_entity = holds_entity;
  w.counter_ = counter_;
  return w;
}

std::uint64_t DxfPairWriter::next_free() const {
  // With the counter at 4400 and the highest held handle at 5000 the answer is 5001, although
  // numbers between them are still free.
  if (held_.empty() || held_.back() < counter_) return counter_;
  return held_.back() == kMax ? kMax : held_.back() + 1;
}

std::string DxfPairWriter::new_handle() { return handle_text(take_number()); }

std::uint64_t DxfPairWriter::take_number() {
  // With the counter at 4352 and 4352, 4353 and 4360 held, the loop steps to 4354 and stops before
  // 4360; 4354 is returned and the counter is left at 4355.
  while (next_held_ < held_.size() && held_[next_held_] <= counter_) {
    if (held_[next_held_] == counter_ && counter_ != kMax) ++counter_;
    ++next_held_;
  }
  std::uint64_t h = counter_;
  if (counter_ != kMax) ++counter_;
  return h;
}

void DxfPairWriter::real(std::int32_t code, double v) {
  if (!std::isfinite(v)) v = 0.0;
  if (bytes_) dxf::append_dxf_real_pair(*bytes_, code, v);
  else pairs.push_back(dxf::DxfPair::real(code, v));
}

void DxfPairWriter::pair(dxf::DxfPair p) {
  if (!bytes_) {
    pairs.push_back(std::move(p));
    return;
  }
  // A 0 pair begins a record. It is counted only when writing bytes, as pairs kept in the list can
  // still be counted later.
  if (p.code == 0)
    if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) count_record(*s);
  if (charset_) dxf::append_dxf_pair(*bytes_, p, *charset_);
  else dxf::append_dxf_pair(*bytes_, p, dxf::Utf8{});
}

void DxfPairWriter::text_bytes(std::int32_t code, std::string_view v) {
  if (code == 0) count_record(v);
  if (charset_) dxf::append_dxf_text_pair(*bytes_, code, v, *charset_);
  else dxf::append_dxf_text_pair(*bytes_, code, v);
}

// Needs bytes_ set, which push_int_pair checks first.
void DxfPairWriter::integer_bytes(std::int32_t code, std::int64_t v) { dxf::append_dxf_int_pair(*bytes_, code, v); }

void DxfPairWriter::count_record(std::string_view type) {
  if (!records_) return;
  // A few types, mostly the one of the record before: a list beats a map.
  for (auto& [name, n] : *records_)
    if (name == type) {
      ++n;
      return;
    }
  records_->emplace_back(std::string(type), 1);
}

void DxfPairWriter::angle_deg(std::int32_t code, double radians) { real(code, radians * kDegPerRad); }

void DxfPairWriter::push_point_pairs(std::int32_t code, const geom::Vec3& p) { push_point_pairs(code, p.x, p.y, p.z); }

// Code 13 gives the groups 13, 23 and 33.
void DxfPairWriter::push_point_pairs(std::int32_t code, double x, double y, double z) {
  real(code, x);
  real(code + 10, y);
  real(code + 20, z);
}

void DxfPairWriter::push_point2_pairs(std::int32_t code, double x, double y) {
  real(code, x);
  real(code + 10, y);
}

void DxfPairWriter::push_typed_value(std::int32_t code, DxfTypedValue v, bool xdata) {
  std::visit(base::Overloads{
                 [&](double r) { real(xdata ? 1040 : code, r); },
                 [&](std::int64_t i) { push_int_pair(xdata ? 1070 : code, i); },
                 [&](DxfTypedValue::Text& t) {
                   if (xdata || !t.value.empty()) text(xdata ? 1000 : code, t.value);
                 },
                 [&](DxfTypedValue::Handle& h) {
                   if (xdata || h.value != "0") text(xdata ? 1005 : code, h.value);
                 },
             },
             v.value);
}

// An empty list still writes the opening and closing 102 pairs, so a caller wanting no group must
// not call this.
void DxfPairWriter::push_brace_group(std::string_view name, std::int32_t inner, const std::vector<std::string>& handles) {
  std::string open = "{";
  open += name;
  text(102, open);
  for (const std::string& h : handles) text(inner, h);
  text(102, "}");
}

}  // namespace quodra::io
