// Container of binary plot style tables over zlib. The body is inflated in bounded
// steps so a small file that claims or expands to a huge body stops at the cap.
#include "doc/plot_style_container.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/plot_style_binary.h"
#include "doc/text_filters.h"

namespace quodra::doc {

namespace {

constexpr std::string_view kMarker = "pmzlibcodec";
constexpr std::size_t kMarkerWindow = 256;

// Inflates one zlib stream from `in`; none when it is not a complete valid stream or
// would give more than `cap` bytes.
std::optional<std::string> inflate_capped(std::span<const std::uint8_t> in, std::size_t cap) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  std::string out;
  constexpr std::size_t kStep = 64 * 1024;
  zs.next_in = const_cast<Bytef*>(in.data());
  std::size_t in_left = in.size();
  int rc = Z_OK;
  while (true) {
    if (zs.avail_in == 0 && in_left > 0) {
      auto n = static_cast<uInt>(std::min<std::size_t>(in_left, std::numeric_limits<uInt>::max()));
      zs.avail_in = n;
      in_left -= n;
    }
    // Room for at most one byte past the cap, so an overlong body is seen at once.
    std::size_t room = std::min(kStep, cap + 1 - out.size());
    std::size_t used = out.size();
    out.resize(used + room);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(used + (room - zs.avail_out));
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    if (out.size() > cap) break;
    // No progress possible: input exhausted before the stream ended.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0) break;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || out.size() > cap) return std::nullopt;
  return out;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint64_t v) {
  auto x = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu));
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(x >> (8 * i)));
}

}  // namespace

std::expected<PlotStyleContainer, std::string> read_plot_style_container(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPlotStyleBinaryBytes) return std::unexpected("the plot style table file is too large");
  std::string_view window(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kMarkerWindow));
  std::size_t k = window.find(kMarker);
  if (k == std::string_view::npos) return std::unexpected("not a plot style table: no compressed body");

  PlotStyleContainer c;
  std::string header = base::ascii_to_upper(base::utf8_lossy(window.substr(0, k)));
  if (header.find("STBVER") != std::string::npos) {
    c.kind = PlotStyleKind::Named;
  } else if (header.find("CTBVER") != std::string::npos) {
    c.kind = PlotStyleKind::ColorDependent;
  } else {
    return std::unexpected("not a plot style table (a different kind of settings file)");
  }

  // Files normally carry a 12-byte block behind the marker; some writers add another
  // or none, so those starts are tried too.
  std::size_t s = k + kMarker.size();
  std::optional<std::string> body;
  for (std::size_t start : {s + 12, s + 24, s}) {
    if (start > bytes.size()) continue;
    body = inflate_capped(bytes.subspan(start), kMaxPlotStyleBinaryBytes);
    if (body) break;
  }
  if (!body) return std::unexpected("the plot style table file is damaged");
  c.body = base::utf8_lossy(*body);
  while (!c.body.empty() && c.body.back() == '\0') c.body.pop_back();
  return c;
}

std::vector<std::uint8_t> frame_plot_style_body(std::string_view body, PlotStyleKind kind) {
  std::string text(body);
  text.push_back('\0');
  uLongf packed_len = compressBound(static_cast<uLong>(text.size()));
  std::vector<std::uint8_t> packed(packed_len);
  if (compress2(packed.data(), &packed_len, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), 6) != Z_OK) {
    packed_len = 0;  // cannot happen with a compressBound buffer
  }
  packed.resize(packed_len);

  std::string_view header = kind == PlotStyleKind::Named ? "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec"
                                                         : "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
  std::vector<std::uint8_t> out(header.begin(), header.end());
  out.reserve(60 + packed.size());
  put_u32(out, adler32(adler32(0, nullptr, 0), packed.data(), static_cast<uInt>(packed.size())));
  put_u32(out, text.size());
  put_u32(out, packed.size());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace quodra::doc
