#include "io/svg_import/svg_import.h"

#include <expat.h>
#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "base/ascii.h"
#include "base/utf8.h"
#include "io/svg_import/svg_importer.h"

namespace quodra::io {

namespace {

constexpr const char* kDamagedGzip = "this SVGZ file's gzip stream is damaged";

// One member at the start of the input: its header (RFC 1952) read by hand, then the raw
// deflate data inflated onto `out` with a cap on the whole output (past it the member
// counts as damaged), then its 8-byte trailer. The output grows as it is produced, so a
// member that claims (or inflates to) a huge size never makes a huge allocation. Gives
// the bytes the member took.
std::expected<std::size_t, std::string> gunzip_member(std::string_view in, std::string& out) {
  const auto damaged = [] { return std::unexpected(std::string(kDamagedGzip)); };
  if (in.size() <= 3 || static_cast<unsigned char>(in[2]) != 8) return damaged();
  const auto flags = static_cast<unsigned char>(in[3]);
  std::size_t start = 10;
  if (flags & 4) {
    if (in.size() < 12) return damaged();
    const auto lo = static_cast<unsigned char>(in[10]), hi = static_cast<unsigned char>(in[11]);
    start = 12 + (static_cast<std::size_t>(hi) << 8 | lo);
  }
  for (unsigned char bit : {8, 16}) {
    if (!(flags & bit)) continue;
    if (start >= in.size()) return damaged();
    const std::size_t zero = in.find('\0', start);
    if (zero == std::string_view::npos) return damaged();
    start = zero + 1;
  }
  if (flags & 2) start += 2;
  if (in.size() < 8 || start > in.size() - 8) return damaged();
  const std::string_view data = in.substr(start);

  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return damaged();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  int rc = Z_OK;
  std::size_t fed = 0;
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && fed < data.size()) {
      const std::size_t n = std::min<std::size_t>(data.size() - fed, 1u << 30);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    // One byte beyond the limit is room enough to see that the output passes it.
    const std::size_t room = std::min<std::size_t>(std::max<std::size_t>(out.size(), 1u << 16),
                                                   kSvgUnpackedLimit + 1 - out.size());
    const std::size_t before = out.size();
    out.resize(before + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    z.avail_out = static_cast<uInt>(room);
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(before + (room - z.avail_out));
    if (out.size() > kSvgUnpackedLimit) {
      inflateEnd(&z);
      return damaged();
    }
    const bool stuck = rc == Z_BUF_ERROR && z.avail_in == 0 && fed == data.size();
    if ((rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) || stuck) {
      inflateEnd(&z);
      return damaged();
    }
  }
  const std::size_t end = start + static_cast<std::size_t>(z.total_in);
  inflateEnd(&z);
  // The trailer is stepped over, not compared: the deflate data's own structure is what
  // tells a damaged member.
  if (end > in.size() || in.size() - end < 8) return damaged();
  return end + 8;
}

// Members one after another unpack as one text; bytes after the last member that are not
// another one are ignored, as the gzip tool does.
std::expected<std::string, std::string> gunzip(std::string_view in) {
  std::string out;
  do {
    auto used = gunzip_member(in, out);
    if (!used) return std::unexpected(std::move(used.error()));
    in.remove_prefix(*used);
  } while (in.size() >= 2 && in[0] == '\x1F' && in[1] == '\x8B');
  return out;
}

bool is_group_name(std::string_view n) { return n == "svg" || n == "g" || n == "a" || n == "switch"; }

constexpr std::array<std::pair<const char*, const char*>, kSvgLeftOutKinds> kLeftOutTexts{{
    {"text", "texts"},
    {"raster image", "raster images"},
    {"`<use>` copy", "`<use>` copies"},
    {"`<style>` sheet (its class rules aren't applied)", "`<style>` sheets (their class rules aren't applied)"},
    {"rectangle with rounded corners (drawn square)", "rectangles with rounded corners (drawn square)"},
}};

// The walk of one document by the XML reader's events.
struct Walk {
  SvgImporter im;
  XML_Parser parser = nullptr;
  std::string_view text;
  std::optional<std::string> failure;
  std::vector<SvgAttribute> attributes;
  std::size_t depth = 0;
  bool closing_empty_tag = false;

  void fail(std::string message) {
    if (!failure) failure = std::move(message);
    XML_StopParser(parser, XML_FALSE);
  }

  // Names compare as layer names do, ignoring ASCII case, so that "Wall" and "wall"
  // share one layer rather than making two the drawing can't tell apart.
  void set_svg_layer(std::string_view label) {
    std::string name = svg_layer_name(label);
    for (const std::string& known : im.layer_names)
      if (base::ascii_iequal(known, name)) {
        im.current_layer = known;
        return;
      }
    if (im.layer_names.size() > 255) return;
    doc::Layer layer = doc::default_layer_zero();
    layer.name = name;
    layer.color = doc::Color::index(im.next_layer_color);
    im.drawing.layers.push_back(std::move(layer));
    im.next_layer_color = im.next_layer_color == 7 ? 1 : im.next_layer_color + 1;
    im.layer_names.push_back(name);
    im.current_layer = std::move(name);
  }

  void group_start(const SvgElement& e) {
    const bool layer = e.name == "g" && svg_attr(e, "inkscape:groupmode") == "layer";
    if (layer) {
      std::optional<std::string> label;
      if (auto l = svg_attr(e, "inkscape:label")) label = std::string(*l);
      if (auto name = svg_layer_group_name(std::move(label), e)) set_svg_layer(*name);
    }
    if (e.name == "svg" && im.matrices.size() == 1) im.matrices.front() = svg_document_mapping(e);
    if (im.matrices.size() >= kSvgGroupLimit)
      return fail(fmt::format("SVG: more than {} nested groups", kSvgGroupLimit));
    geom::Affine2 m = im.matrix();
    if (auto t = svg_attr(e, "transform"))
      if (auto list = parse_svg_transform_list(*t)) m = geom::affine2_compose(m, *list);
    im.matrices.push_back(m);
  }

  // Expat reports an empty-element tag as a start and an end; its own text ends in "/>".
  bool empty_tag() const {
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    const int count = XML_GetCurrentByteCount(parser);
    if (at < 0 || count < 2) return false;
    const std::size_t end = static_cast<std::size_t>(at) + static_cast<std::size_t>(count);
    return end <= text.size() && text.substr(end - 2, 2) == "/>";
  }

  void start(const XML_Char* name, const XML_Char** atts) {
    if (++depth > kSvgDepthLimit)
      return fail(fmt::format("SVG: elements are nested more than {} deep", kSvgDepthLimit));
    attributes.clear();
    for (const XML_Char** a = atts; a[0] && a[1]; a += 2) attributes.push_back({a[0], a[1]});
    const SvgElement e{name, attributes};
    if (empty_tag()) {
      closing_empty_tag = true;
      if (auto ok = import_svg_element(im, e); !ok) fail(std::move(ok.error()));
      return;
    }
    if (e.name == "style") im.count_left_out(LeftOutKind::StyleSheet);
    if (im.skip_depth > 0) {
      ++im.skip_depth;
      return;
    }
    if (svg_element_hidden(e)) {
      im.skip_depth = 1;
      return;
    }
    if (svg_skipped_name(e.name)) {
      if (e.name == "text") im.count_left_out(LeftOutKind::Text);
      if (e.name == "image") im.count_left_out(LeftOutKind::RasterImage);
      im.skip_depth = 1;
      return;
    }
    if (is_group_name(e.name)) return group_start(e);
    if (auto ok = import_svg_element(im, e); !ok) fail(std::move(ok.error()));
  }

  void end(const XML_Char* name) {
    --depth;
    if (closing_empty_tag) {
      closing_empty_tag = false;
      return;
    }
    if (im.skip_depth > 0) {
      --im.skip_depth;
      return;
    }
    if (!is_group_name(name) || im.matrices.size() <= 1) return;
    im.matrices.pop_back();
  }

  void finish() {
    std::string items;
    for (std::size_t k = 0; k < kSvgLeftOutKinds; ++k) {
      const std::uint64_t n = im.left_out[k];
      if (n == 0) continue;
      const char* text = n == 1 ? kLeftOutTexts[k].first : kLeftOutTexts[k].second;
      items += fmt::format("{}{} {}", items.empty() ? "" : ", ", n, text);
    }
    if (!items.empty())
      im.drawing.warnings.push_back("SVG: Quodra doesn't read these yet, so they were left out: " + items);
  }
};

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** atts) {
  static_cast<Walk*>(user)->start(name, atts);
}
void XMLCALL on_end(void* user, const XML_Char* name) { static_cast<Walk*>(user)->end(name); }

// Entities are never expanded: a file that declares any is refused before the
// declaration can be used, which rules out expansion bombs and references to files or
// addresses. Expat itself never fetches an external subset or entity without a handler.
void XMLCALL on_entity_declaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                   const XML_Char*, const XML_Char*, const XML_Char*) {
  auto* w = static_cast<Walk*>(user);
  w->fail(fmt::format("SVG: entity declarations are not accepted (line {})", XML_GetCurrentLineNumber(w->parser)));
}

struct ParserFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

std::expected<doc::Drawing, std::string> import_svg(std::string_view bytes) {
  std::string unpacked;
  if (bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B') {
    auto out = gunzip(bytes);
    if (!out) return std::unexpected(std::move(out.error()));
    unpacked = std::move(*out);
    bytes = unpacked;
  }
  if (!base::is_valid_utf8(bytes)) return std::unexpected(std::string("SVG files must be UTF-8"));
  // The XML reader takes one length as an int.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected(std::string("SVG: the file is too large"));

  Walk w;
  w.im.geometry_budget = kSvgGeometryBudget;
  w.text = bytes;
  // The bytes were checked as UTF-8, so the encoding a declaration names is overridden.
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return std::unexpected(std::string("SVG: out of memory"));
  w.parser = parser.get();
  XML_SetUserData(w.parser, &w);
  XML_SetElementHandler(w.parser, on_start, on_end);
  XML_SetEntityDeclHandler(w.parser, on_entity_declaration);
  XML_SetParamEntityParsing(w.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const XML_Status status = XML_Parse(w.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  if (w.failure) return std::unexpected(std::move(*w.failure));
  if (status != XML_STATUS_OK)
    return std::unexpected(fmt::format("SVG: {} (line {}, column {})", XML_ErrorString(XML_GetErrorCode(w.parser)),
                                       XML_GetCurrentLineNumber(w.parser), XML_GetCurrentColumnNumber(w.parser) + 1));
  w.finish();
  return std::move(w.im.drawing);
}

}  // namespace quodra::io
