// The PDF object writer: objects collected in memory, content streams deflated, fonts
// subset at the end, then one cross-reference table.
#include "io/export/pdf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include <fmt/format.h>
#include <tbb/parallel_for.h>
#include <zlib.h>

#include "base/utf8.h"
#include "io/export/font_embedding.h"

namespace quodra::io {

namespace {

// Deflate level 1: content streams of large drawings are tens of megabytes, and the
// higher levels cost several times the time for a few per cent of size.
constexpr int kDeflateLevel = 1;
// Fixed-point writing covers every coordinate the page writer lets through (±1e7 points).
constexpr double kFixedLimit = 1e12;

// Writes plain digits, as PDF numbers have no exponent form. The value is scaled to an integer and
// split: 1.25 at three decimals gives n = 1250, ip = 1 and fp = 250, which loses its trailing zero
// and comes out as "1.25". `decimals` indexes kScale, so it must be 0 to 6.
void append_fixed(std::string& out, double v, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  // NaN and infinity cannot be written in PDF and have no integer for llround to return, so they
  // become 0.
  if (!std::isfinite(v)) v = 0;
  // Below this limit the scaled value is at most 1e12 * 1e6 = 1e18, which fits a long long.
  if (std::abs(v) >= kFixedLimit) {
    fmt::format_to(std::back_inserter(out), "{:.0f}", v);
    return;
  }
  long long n = std::llround(v * kScale[decimals]);
  // Leaves early so that a tiny negative value such as -0.0004 at three decimals gives "0" and not
  // "-0".
  if (n == 0) {
    out += '0';
    return;
  }
  if (n < 0) {
    out += '-';
    n = -n;
  }
  long long ip = n / static_cast<long long>(kScale[decimals]);
  long long fp = n % static_cast<long long>(kScale[decimals]);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, ip);
  out.append(buf, r.ptr);
  if (fp) {
    int d = decimals;
    while (fp % 10 == 0) {
      fp /= 10;
      --d;
    }
    char fb[16];
    // Filled from the right over exactly `d` places, which keeps leading zeros: 1.005 has fp = 5
    // and d = 3 and gives "005".
    for (int i = d - 1; i >= 0; --i) {
      fb[i] = static_cast<char>('0' + fp % 10);
      fp /= 10;
    }
    out += '.';
    out.append(fb, static_cast<std::size_t>(d));
  }
}

// Escapes every parenthesis, so it need not check whether they balance. Other bytes pass
// unchanged, so the caller decides whether the text suits a literal string.
std::string literal_string(std::string_view s) {
  std::string out = "(";
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  out += ')';
  return out;
}

// Appends four hex digits for each UTF-16 unit, without the surrounding brackets. U+1F600 less
// 0x10000 is 0xF600: the upper bits give D83D and the lower ten bits DE00.
void append_utf16be(std::string& out, std::uint32_t c) {
  auto unit = [&](std::uint32_t u) { fmt::format_to(std::back_inserter(out), "{:04X}", u); };
  if (c >= 0x10000 && c <= 0x10FFFF) {
    c -= 0x10000;
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3FF));
  } else {
    // A lone surrogate or a value past U+10FFFF turns into the replacement character, so the
    // output stays valid UTF-16.
    unit(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
  }
}

// Streams longer than this are deflated in pieces side by side and joined into one
// zlib stream. A fixed size, so that the bytes do not depend on the threads.
constexpr std::size_t kDeflatePiece = std::size_t{1} << 20;

// Deflates one piece as raw deflate data: the last one ends the stream, the others end
// on a byte boundary with an empty stored block so that the next can follow.
bool deflate_piece(std::string_view in, bool last, std::string& out) {
  z_stream z{};
  // Negative window bits ask for raw deflate data with no zlib header or check value. Only so can
  // the pieces be laid end to end; deflate_bytes adds one header and one check for them all.
  if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound is meant for a single finishing call, so the extra bytes leave room for the block
  // that a sync flush appends.
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  // A flush that fills the buffer exactly may still hold output back, so a piece that is not the
  // last counts as done only with space left over.
  const bool ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  out.resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

// Gives a complete zlib stream, header and check value included, in one call. Its callers pass at
// most kDeflatePiece bytes, which keeps the lengths within zlib's uInt.
std::expected<std::string, PdfWriterError> deflate_one(std::string_view in) {
  z_stream z{};
  if (deflateInit(&z, kDeflateLevel) != Z_OK) return std::unexpected(PdfWriterError{false, "compression failed"});
  std::string out;
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  std::size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::unexpected(PdfWriterError{false, "compression failed"});
  out.resize(produced);
  return out;
}

// The zlib stream of the segments one after the other, in parts laid end to end. Long
// data is deflated in pieces (each segment cut at kDeflatePiece) side by side; the
// pieces are the parts, not joined here, so that the stream object they go into is the
// only copy made of them.
std::expected<std::vector<std::string>, PdfWriterError> deflate_bytes(std::span<const std::string_view> segments) {
  std::size_t size = 0;
  for (std::string_view s : segments) size += s.size();
  auto one = [](std::expected<std::string, PdfWriterError> z) -> std::expected<std::vector<std::string>, PdfWriterError> {
    if (!z) return std::unexpected(z.error());
    std::vector<std::string> parts;
    parts.push_back(std::move(*z));
    return parts;
  };
  if (size <= kDeflatePiece) {
    // A single short segment is compressed in place; several are joined first. With no segments or
    // only empty ones the result is still a valid stream of zero bytes.
    if (segments.size() == 1) return one(deflate_one(segments[0]));
    std::string joined;
    joined.reserve(size);
    for (std::string_view s : segments) joined += s;
    return one(deflate_one(joined));
  }
  // Pieces never span two segments, so nothing is copied to form them. A segment of 2.5 MiB gives
  // pieces of 1, 1 and 0.5 MiB, and an empty one gives none. As the total is above kDeflatePiece
  // here, there are at least two pieces, so `sums[0]` below exists.
  std::vector<std::string_view> in;
  for (std::string_view s : segments)
    for (std::size_t at = 0; at < s.size(); at += kDeflatePiece) in.push_back(s.substr(at, kDeflatePiece));
  const std::size_t n = in.size();
  std::vector<std::string> pieces(n);
  std::vector<uLong> sums(n);
  // Chars and not bools: the bits of a vector<bool> share storage, and tasks writing neighbouring
  // results would race.
  std::vector<char> ok(n, 0);
  // Each task writes only the elements at its own index, so no lock is needed. The piece at n - 1
  // alone finishes the stream, whichever task ends last.
  tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
    sums[i] = adler32(1, reinterpret_cast<const Bytef*>(in[i].data()), static_cast<uInt>(in[i].size()));
    ok[i] = deflate_piece(in[i], i + 1 == n, pieces[i]);
  });
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return std::unexpected(PdfWriterError{false, "compression failed"});
  // The zlib header of the level (32K window, fastest), the pieces, then the check
  // value of the whole input.
  std::vector<std::string> parts;
  parts.reserve(n + 2);
  parts.emplace_back("\x78\x01");
  // The checksums were taken piece by piece, each from the start value 1. adler32_combine joins
  // them without reading the data again, but needs them in input order and the length of the piece
  // being added.
  uLong sum = sums[0];
  for (std::size_t i = 0; i < n; ++i) {
    parts.push_back(std::move(pieces[i]));
    if (i > 0) sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(in[i].size()));
  }
  std::string check;
  // The zlib format stores the check value with its most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) check += static_cast<char>((sum >> shift) & 0xFF);
  parts.push_back(std::move(check));
  return parts;
}

// A font as embed_font took it in. Its object number is reserved at once so that pages can refer
// to the font, while the body waits for finish_to, when all glyphs are known. The map is sorted by
// glyph id, which gives the width list and the Unicode map a stable ascending order.
struct FontEntry {
  text::FontData data;
  std::uint32_t face_index = 0;
  std::uint32_t object = 0;  // the Type0 font dictionary
  std::map<std::uint16_t, std::uint32_t> glyphs;  // glyph id to its source character
};

// A layer is addressed by its index in Impl::layers, and content streams use that index in the
// name /OCn. `object` is the separate PDF object number that the page resources and the catalog
// refer to.
struct Layer {
  std::string name;
  bool visible = true;
  std::uint32_t object = 0;
};

// Held in page points until end_page writes it as an annotation object; begin_page drops any left
// over.
struct LinkAnnot {
  double x0, y0, x1, y1;
  std::string uri;
};

}  // namespace

// Holds finished object bodies in memory together with the state of the current page. A number can
// be reserved before its body exists, which allows references to objects written later, such as
// fonts and the page tree.
struct PdfDocument::Impl {
  bool compress = true;
  std::vector<std::string> objects;  // object n is objects[n - 1]; empty until written
  std::vector<Layer> layers;
  std::vector<FontEntry> fonts;
  std::vector<std::uint32_t> page_objects;
  // begin_page adds the label and end_page the page object; finish_to takes the position in this
  // list as the page index.
  std::vector<std::string> labels;
  bool layers_panel = false;
  std::uint32_t info = 0;
  // The page being written.
  bool page_open = false;
  double page_w = 0, page_h = 0;
  PdfContent content;
  std::vector<LinkAnnot> links;

  // Appending first makes the new size the object number, so numbers start at 1. Number 0 belongs
  // to the free entry of the cross-reference table.
  std::uint32_t reserve() {
    objects.emplace_back();
    return static_cast<std::uint32_t>(objects.size());
  }
  // The body goes in without its "obj" and "endobj" lines, which finish_to adds.
  void set(std::uint32_t n, std::string body) { objects[n - 1] = std::move(body); }
  std::expected<std::uint32_t, PdfWriterError> stream(std::string_view dict_extra, std::string_view data,
                                                      bool deflate) {
    return stream(dict_extra, std::span(&data, 1), deflate);
  }
  // A stream of the segments one after the other. `deflated`, when given, runs once
  // the segments are compressed and no longer read (a caller lets them go there).
  std::expected<std::uint32_t, PdfWriterError> stream(std::string_view dict_extra,
                                                      std::span<const std::string_view> segments, bool deflate,
                                                      const std::function<void()>& deflated = {}) {
    // `data` views either the caller's segments or the strings in `packed`, so `packed` has to
    // outlive the copying below.
    std::vector<std::string> packed;
    std::vector<std::string_view> data;
    if (deflate) {
      auto z = deflate_bytes(segments);
      if (!z) return std::unexpected(z.error());
      packed = std::move(*z);
      // From here on the segments may be gone, and `data` is pointed at the compressed parts
      // instead. Without deflate the callback does not run, because the segments are still to be
      // copied.
      if (deflated) deflated();
      data.assign(packed.begin(), packed.end());
    } else {
      data.assign(segments.begin(), segments.end());
    }
    std::size_t size = 0;
    for (std::string_view d : data) size += d.size();
    std::string body = fmt::format("<<{}{} /Length {}>>\nstream\n", dict_extra, deflate ? " /Filter /FlateDecode" : "",
                                   size);
    // The 10 is the length of "\nendstream", so the body is allocated once.
    body.reserve(body.size() + size + 10);
    for (std::size_t i = 0; i < data.size(); ++i) {
      body.append(data[i]);
      // Frees each compressed part as soon as it is copied, so that parts and body do not both
      // exist in full. Uncompressed data leaves `packed` empty and the segments untouched.
      if (i < packed.size()) std::string().swap(packed[i]);
    }
    body += "\nendstream";
    // The number is taken only after compression has succeeded, so a failure leaves no empty
    // object behind.
    std::uint32_t n = reserve();
    set(n, std::move(body));
    return n;
  }
};

// Control characters such as a line break also take the UTF-16 form, and an empty string gives
// "()". "é" becomes <FEFF00E9>.
std::string pdf_text_string(std::string_view utf8) {
  bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (ascii) return literal_string(utf8);
  std::string out = "<FEFF";
  for (std::size_t i = 0; i < utf8.size();) append_utf16be(out, base::next_code_point(utf8, i));
  out += '>';
  return out;
}

// ---- content ----

void PdfContent::num(double v, int decimals) { append_fixed(ops_, v, decimals); }

// Rounds to whole per cent, which limits the graphics states to 101 * 101. Stroke 50 with fill 100
// gives key 50 * 101 + 100 = 5150, written as /G5150; end_page splits the key again to define that
// state.
void PdfContent::opacity(bool stroke, double a) {
  int pc = static_cast<int>(std::lround(std::clamp(a, 0.0, 1.0) * 100));
  int& cur = stroke ? stroke_alpha_ : fill_alpha_;
  // Both sides start at 100, the opacity a PDF page begins with, so content that is opaque
  // throughout needs no graphics state.
  if (cur == pc) return;
  cur = pc;
  // One graphics state per pair of stroke and fill opacity would be quadratic; each
  // state sets both, so the other side is restored in the same step.
  int other = stroke ? fill_alpha_ : stroke_alpha_;
  int s = stroke ? pc : other, f = stroke ? other : pc;
  int key = s * 101 + f;
  if (gstates_.size() <= static_cast<std::size_t>(key)) gstates_.resize(key + 1, false);
  gstates_[key] = true;
  fmt::format_to(std::back_inserter(ops_), "/G{} gs\n", key);
}

// Colour, width and opacity are compared with what was last written, and only differences are
// output. A packed colour is never negative, so the initial -1 forces the first colour out.
void PdfContent::set_stroke(std::uint8_t r, std::uint8_t g, std::uint8_t b, double a, double width) {
  std::int32_t rgb = (r << 16) | (g << 8) | b;
  if (rgb != stroke_rgb_) {
    stroke_rgb_ = rgb;
    // Three decimals are enough to keep neighbouring byte values apart, as they differ by about
    // 0.0039: 128 gives 0.502.
    num(r / 255.0), ops_ += ' ', num(g / 255.0), ops_ += ' ', num(b / 255.0), ops_ += " RG\n";
  }
  if (width != width_) {
    width_ = width;
    // The fourth decimal keeps very thin lines: 0.0004 would round to 0 at three, and PDF draws
    // width 0 as the thinnest line the device has.
    num(width, 4), ops_ += " w\n";
  }
  opacity(true, a);
}

// Works as set_stroke does, with its own remembered colour, since PDF keeps stroke and fill
// colours apart.
void PdfContent::set_fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, double a) {
  std::int32_t rgb = (r << 16) | (g << 8) | b;
  if (rgb != fill_rgb_) {
    fill_rgb_ = rgb;
    num(r / 255.0), ops_ += ' ', num(g / 255.0), ops_ += ' ', num(b / 255.0), ops_ += " rg\n";
  }
  opacity(false, a);
}

void PdfContent::move_to(double x, double y) { num(x), ops_ += ' ', num(y), ops_ += " m\n"; }
void PdfContent::line_to(double x, double y) { num(x), ops_ += ' ', num(y), ops_ += " l\n"; }
void PdfContent::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  num(x1), ops_ += ' ', num(y1), ops_ += ' ', num(x2), ops_ += ' ', num(y2), ops_ += ' ', num(x3), ops_ += ' ',
      num(y3), ops_ += " c\n";
}
void PdfContent::close_path() { ops_ += "h\n"; }
void PdfContent::rect(double x, double y, double w, double h) {
  num(x), ops_ += ' ', num(y), ops_ += ' ', num(w), ops_ += ' ', num(h), ops_ += " re\n";
}
void PdfContent::stroke_path() { ops_ += "S\n"; }
void PdfContent::fill_path() { ops_ += "f\n"; }
// W only marks the path for clipping; `n` then ends the path without painting it. The clip can
// only shrink until the matching restore, so callers wrap it in save and restore.
void PdfContent::clip_to_path() { ops_ += "W n\n"; }
void PdfContent::save() { ops_ += "q\n"; }
void PdfContent::restore() {
  ops_ += "Q\n";
  // The colours and width in force at the matching save are not remembered, so they are marked
  // unknown and the next set_stroke or set_fill writes them again.
  stroke_rgb_ = fill_rgb_ = -1;
  width_ = -1;
  stroke_alpha_ = fill_alpha_ = 100;
}

// Sections do not nest: a second layer can begin only after end_layer. The layer is noted once in
// `layers_`, from which end_page builds the /Properties entry that the name /OCn needs. It reads
// the document's layer list, so that must not change while parts are being written.
std::expected<void, PdfWriterError> PdfContent::begin_layer(std::uint32_t layer) {
  if (open_layer_) return std::unexpected(PdfWriterError{false, "a marked-content section is already open"});
  if (!doc_ || layer >= doc_->impl_->layers.size())
    return std::unexpected(PdfWriterError{false, fmt::format("no optional content group {}", layer)});
  open_layer_ = layer;
  if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
  fmt::format_to(std::back_inserter(ops_), "/OC /OC{} BDC\n", layer);
  return {};
}

// Must be called before the page ends, as end_page refuses content with an open section.
std::expected<void, PdfWriterError> PdfContent::end_layer() {
  if (!open_layer_) return std::unexpected(PdfWriterError{false, "no marked-content section is open"});
  open_layer_.reset();
  ops_ += "EMC\n";
  return {};
}

// Records the glyph and font as used, then writes a text object of its own for it. An unknown
// font, or content that belongs to no document, draws nothing and reports nothing.
void PdfContent::glyph(std::uint32_t font, std::uint16_t glyph_id, std::uint32_t character, const double m[6]) {
  if (!doc_ || font >= doc_->impl_->fonts.size()) return;
  // The key holds the font above the low 16 bits: font 2 with glyph 0x0041 gives 0x20041.
  // try_emplace keeps the first character when the same glyph is drawn again for another.
  glyph_chars_.try_emplace(static_cast<std::uint64_t>(font) << 16 | glyph_id, character);
  if (std::find(fonts_.begin(), fonts_.end(), font) == fonts_.end()) fonts_.push_back(font);
  fmt::format_to(std::back_inserter(ops_), "BT /F{} 1 Tf ", font);
  // At font size 1 the matrix carries the whole text size, so its first four numbers get five
  // decimals, while the position needs only three.
  for (int i = 0; i < 6; ++i) num(m[i], i < 4 ? 5 : 3), ops_ += ' ';
  // The four hex digits are the two-byte code that the font's Identity-H encoding takes directly
  // as the glyph id.
  fmt::format_to(std::back_inserter(ops_), "Tm <{:04X}> Tj ET\n", glyph_id);
}

// Counts operator bytes before compression, including those moved in from appended parts.
std::size_t PdfContent::size() const {
  std::size_t n = ops_.size();
  for (const std::string& s : done_) n += s.size();
  return n;
}

// Lets a part continue where the one before it stops, even inside an open section: end_layer then
// works although the section began in another part. `layers_` is not touched, as the part that
// began the section has already noted it.
void PdfContent::assume(const State& s) {
  stroke_rgb_ = s.stroke_rgb, fill_rgb_ = s.fill_rgb, width_ = s.width;
  stroke_alpha_ = s.stroke_alpha, fill_alpha_ = s.fill_alpha;
  open_layer_ = s.layer;
}

void PdfContent::append(std::span<PdfContent> parts) {
  for (PdfContent& part : parts) append_part(part);
  // append_part moves operators and resources but leaves a part's state fields alone, so the last
  // part can still be asked for its state. With no parts this content keeps its own.
  if (!parts.empty()) assume(parts.back().state());
}

void PdfContent::append_part(PdfContent& part) {
  // The operators move as they are, segment after segment, never copied into one.
  if (!ops_.empty()) done_.push_back(std::exchange(ops_, std::string()));
  for (std::string& s : part.done_) done_.push_back(std::move(s));
  part.done_.clear();
  if (!part.ops_.empty()) done_.push_back(std::exchange(part.ops_, std::string()));
  // Merges the used states by key, growing the list first, because a part may have used a higher
  // key than the page so far.
  if (gstates_.size() < part.gstates_.size()) gstates_.resize(part.gstates_.size(), false);
  for (std::size_t k = 0; k < part.gstates_.size(); ++k)
    if (part.gstates_[k]) gstates_[k] = true;
  auto add_new = [](std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from) {
    for (std::uint32_t x : from)
      if (std::find(to.begin(), to.end(), x) == to.end()) to.push_back(x);
  };
  add_new(fonts_, part.fonts_);
  add_new(layers_, part.layers_);
  // Parts are appended in page order: a glyph keeps the character it was first drawn with.
  for (const auto& [key, character] : part.glyph_chars_) glyph_chars_.try_emplace(key, character);
  part.glyph_chars_.clear();
}

// ---- document ----

PdfDocument::PdfDocument(bool compress, std::string_view title, std::string_view creator, std::string_view producer)
    : impl_(std::make_unique<Impl>()) {
  impl_->compress = compress;
  // The order matters: these two must receive numbers 1 and 2, which the trailer and each page's
  // /Parent entry have fixed in their text. Their bodies are set in finish_to.
  impl_->reserve();  // 1: catalog
  impl_->reserve();  // 2: page tree
  impl_->info = impl_->reserve();
  impl_->set(impl_->info, fmt::format("<< /Title {} /Creator {} /Producer {} >>", pdf_text_string(title),
                                      pdf_text_string(creator), pdf_text_string(producer)));
}

// Defined here because unique_ptr can delete Impl only where its full type is known.
PdfDocument::~PdfDocument() = default;

// Returns the index for begin_layer, not the object number. The group object is complete at once;
// visibility matters only later, when finish_to writes the catalog.
std::uint32_t PdfDocument::add_layer(std::string_view name, bool visible) {
  Layer l{std::string(name), visible, impl_->reserve()};
  impl_->set(l.object, fmt::format("<< /Type /OCG /Name {} >>", pdf_text_string(name)));
  impl_->layers.push_back(std::move(l));
  return static_cast<std::uint32_t>(impl_->layers.size() - 1);
}

void PdfDocument::open_with_layers_panel() { impl_->layers_panel = true; }
std::size_t PdfDocument::page_count() const { return impl_->page_objects.size(); }

std::optional<std::uint32_t> PdfDocument::embed_font(const text::FontData& data, std::uint32_t face_index) {
  // Reads the metrics only to turn down an unusable face early; finish_to reads them again. The
  // same face passed twice becomes two separate fonts.
  if (!font_metrics(data, face_index)) return std::nullopt;
  FontEntry f;
  f.data = data;
  f.face_index = face_index;
  f.object = impl_->reserve();
  impl_->fonts.push_back(std::move(f));
  return static_cast<std::uint32_t>(impl_->fonts.size() - 1);
}

// The returned reference points at the one content object in Impl, which each new page replaces.
// Operators and links not yet written by end_page are dropped here, so end the current page first.
PdfContent& PdfDocument::begin_page(double width, double height, std::string_view label) {
  impl_->page_open = true;
  impl_->page_w = width;
  impl_->page_h = height;
  impl_->links.clear();
  impl_->content = PdfContent{};
  // Without this link begin_layer would fail and glyph would draw nothing.
  impl_->content.doc_ = this;
  impl_->content.ops_.reserve(1 << 16);
  // Round caps and joins for every stroke of the page, and the miter limit.
  impl_->content.ops_ += "1 J 1 j 10 M\n";
  impl_->labels.emplace_back(label);
  return impl_->content;
}

// Unlike begin_page it writes no cap and join line, since the one that opens the page still holds
// when the part is appended. A part that does not start in the default state needs
// PdfContent::assume first.
PdfContent PdfDocument::page_part() {
  PdfContent part;
  part.doc_ = this;
  part.ops_.reserve(1 << 16);
  return part;
}

// Only stores the link. The URI is later written byte for byte as a literal string, with
// parentheses and backslashes escaped.
void PdfDocument::add_link(double x0, double y0, double x1, double y1, std::string_view uri) {
  impl_->links.push_back(LinkAnnot{x0, y0, x1, y1, std::string(uri)});
}

// Turns the current page into objects: first the compressed operators, then the links, and last
// the page that refers to both. Fonts are referred to by the numbers reserved in embed_font,
// though their bodies do not exist yet.
std::expected<void, PdfWriterError> PdfDocument::end_page() {
  Impl& d = *impl_;
  if (!d.page_open) return std::unexpected(PdfWriterError{false, "no page is open"});
  d.page_open = false;
  PdfContent& c = d.content;
  if (c.open_layer_) return std::unexpected(PdfWriterError{false, "a marked-content section was left open"});
  // Passes the page's glyphs on to the document's fonts. emplace keeps an existing entry, so the
  // first page to draw a glyph decides its character.
  for (const auto& [key, character] : c.glyph_chars_)
    d.fonts[key >> 16].glyphs.emplace(static_cast<std::uint16_t>(key & 0xFFFF), character);
  c.glyph_chars_.clear();
  // These are views into the content's own strings, which must stay unchanged until the stream has
  // read them. `ops_` goes last, as it holds the newest operators.
  std::vector<std::string_view> segments(c.done_.begin(), c.done_.end());
  segments.push_back(c.ops_);
  // The page's operators are let go once deflated, before its stream object is built.
  auto contents = d.stream("", segments, d.compress, [&] {
    c.ops_.clear();
    c.ops_.shrink_to_fit();
    c.done_.clear();
  });
  if (!contents) return std::unexpected(contents.error());
  std::string res = "<< /ProcSet [/PDF /Text]";
  if (!c.fonts_.empty()) {
    res += " /Font <<";
    for (std::uint32_t f : c.fonts_) fmt::format_to(std::back_inserter(res), " /F{} {} 0 R", f, d.fonts[f].object);
    res += " >>";
  }
  bool any_gs = std::find(c.gstates_.begin(), c.gstates_.end(), true) != c.gstates_.end();
  if (any_gs) {
    res += " /ExtGState <<";
    // Reverses the key from PdfContent::opacity: 5150 / 101 = 50 gives /CA 0.5 for strokes, and
    // the remainder 100 gives /ca 1 for fills.
    for (std::size_t k = 0; k < c.gstates_.size(); ++k)
      if (c.gstates_[k])
        fmt::format_to(std::back_inserter(res), " /G{} << /Type /ExtGState /CA {} /ca {} >>", k,
                       static_cast<double>(k / 101) / 100.0, static_cast<double>(k % 101) / 100.0);
    res += " >>";
  }
  if (!c.layers_.empty()) {
    res += " /Properties <<";
    for (std::uint32_t l : c.layers_) fmt::format_to(std::back_inserter(res), " /OC{} {} 0 R", l, d.layers[l].object);
    res += " >>";
  }
  res += " >>";
  std::string annots;
  // Each link becomes an object of its own, and the page lists their numbers under /Annots.
  for (const LinkAnnot& l : d.links) {
    std::uint32_t n = d.reserve();
    std::string rect;
    append_fixed(rect, l.x0, 3), rect += ' ', append_fixed(rect, l.y0, 3), rect += ' ';
    append_fixed(rect, l.x1, 3), rect += ' ', append_fixed(rect, l.y1, 3);
    d.set(n, fmt::format("<< /Type /Annot /Subtype /Link /Rect [{}] /Border [0 0 0] /A << /S /URI /URI {} >> >>",
                         rect, literal_string(l.uri)));
    fmt::format_to(std::back_inserter(annots), " {} 0 R", n);
  }
  std::uint32_t page = d.reserve();
  std::string box;
  append_fixed(box, d.page_w, 3), box += ' ', append_fixed(box, d.page_h, 3);
  d.set(page, fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {}] /Resources {} /Contents {} 0 R{} >>", box,
                          res, *contents, annots.empty() ? "" : fmt::format(" /Annots [{} ]", annots)));
  d.page_objects.push_back(page);
  // Frees the operators when compression is off, as the callback above does not run then;
  // otherwise they are already empty.
  c.ops_.clear();
  c.ops_.shrink_to_fit();
  c.done_.clear();
  return {};
}

std::expected<std::vector<std::uint8_t>, PdfWriterError> PdfDocument::finish() {
  base::VectorSink sink;
  if (auto done = finish_to(sink); !done) return std::unexpected(done.error());
  return std::move(sink.data);
}

// Completes the fonts, the page tree and the catalog in memory, and only then writes objects,
// cross-reference table and trailer. Object bodies are released while they are written, so the
// document can be written only once.
std::expected<void, PdfWriterError> PdfDocument::finish_to(base::ByteSink& into) {
  Impl& d = *impl_;
  if (d.page_open) return std::unexpected(PdfWriterError{false, "a page was left open"});
  if (d.page_objects.empty()) return std::unexpected(PdfWriterError{false, "the document has no pages"});

  // Fonts: the subset file, its descriptor, the CID font, the Unicode map, the Type0 font.
  for (std::size_t i = 0; i < d.fonts.size(); ++i) {
    FontEntry& f = d.fonts[i];
    auto metrics = font_metrics(f.data, f.face_index);
    if (!metrics) return std::unexpected(PdfWriterError{true, "font could not be read for embedding"});
    // The ids come out ascending. glyph_advances gets this same list, and the width loop pairs
    // `adv[j]` with `ids[j]`.
    std::vector<std::uint16_t> ids;
    for (const auto& [g, c] : f.glyphs) ids.push_back(g);
    auto sub = subset_font(f.data, f.face_index, ids);
    if (!sub) return std::unexpected(PdfWriterError{true, sub.error()});
    std::string_view sub_bytes(reinterpret_cast<const char*>(sub->data()), sub->size());
    // /Length1 is the size of the font file before compression, which /Length no longer tells once
    // the stream is deflated.
    auto file = d.stream(fmt::format(" /Length1 {}", sub->size()), sub_bytes, d.compress);
    if (!file) return std::unexpected(file.error());
    // Subset fonts carry a six-letter tag before their name.
    std::string tag(6, 'A');
    // Writes the font's index in base 26 with the last letter changing fastest: 0 gives AAAAAA and
    // 27 gives AAAABB. Two subsets of one face thus have different names.
    for (std::size_t k = 0, n = i; k < 6; ++k, n /= 26) tag[5 - k] = static_cast<char>('A' + n % 26);
    const std::string name = tag + "+" + metrics->postscript_name;
    // PDF font measures count 1000 units to the em. With 2048 units per em, an ascent of 1900
    // becomes 928.
    const double k = 1000.0 / metrics->units_per_em;
    std::uint32_t desc = d.reserve();
    std::string bbox;
    for (int j = 0; j < 4; ++j) append_fixed(bbox, metrics->bbox[j] * k, 0), bbox += ' ';
    std::string asc, dsc, cap, ital;
    append_fixed(asc, metrics->ascent * k, 0);
    append_fixed(dsc, metrics->descent * k, 0);
    append_fixed(cap, metrics->cap_height * k, 0);
    append_fixed(ital, metrics->italic_angle, 2);
    d.set(desc, fmt::format("<< /Type /FontDescriptor /FontName /{} /Flags 4 /FontBBox [{}] /ItalicAngle {} "
                            "/Ascent {} /Descent {} /CapHeight {} /StemV 80 /FontFile2 {} 0 R >>",
                            name, bbox, ital, asc, dsc, cap, *file));
    std::vector<double> adv = glyph_advances(f.data, f.face_index, ids);
    std::string widths;
    for (std::size_t j = 0; j < ids.size(); ++j) {
      // Each entry is a glyph id followed by a list of one width. An advance of 1139 at 2048 units
      // per em gives 556.2 for that glyph.
      fmt::format_to(std::back_inserter(widths), " {} [", ids[j]);
      append_fixed(widths, adv[j] * k, 1);
      widths += ']';
    }
    std::uint32_t cid = d.reserve();
    // Code, CID and glyph id are one and the same number under these identity mappings. The subset
    // must therefore keep the face's glyph ids, or the pages would show other glyphs.
    d.set(cid, fmt::format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /{} /CIDSystemInfo << /Registry (Adobe) "
                           "/Ordering (Identity) /Supplement 0 >> /FontDescriptor {} 0 R /W [{} ] /CIDToGIDMap "
                           "/Identity >>",
                           name, desc, widths));
    // This map leads from glyph codes back to characters, for searching and copying; it has no
    // effect on how the glyphs are drawn.
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::size_t done = 0;
    for (auto it = f.glyphs.begin(); it != f.glyphs.end();) {
      // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100,
      // 100 and 50. A font without glyphs gets no block.
      std::size_t chunk = std::min<std::size_t>(100, f.glyphs.size() - done);
      fmt::format_to(std::back_inserter(cmap), "{} beginbfchar\n", chunk);
      for (std::size_t j = 0; j < chunk; ++j, ++it, ++done) {
        fmt::format_to(std::back_inserter(cmap), "<{:04X}> <", it->first);
        append_utf16be(cmap, it->second);
        cmap += ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    auto to_unicode = d.stream("", cmap, d.compress);
    if (!to_unicode) return std::unexpected(to_unicode.error());
    // Fills the number reserved by embed_font, to which the finished pages already refer.
    d.set(f.object, fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H "
                                "/DescendantFonts [{} 0 R] /ToUnicode {} 0 R >>",
                                name, cid, *to_unicode));
  }

  std::string kids;
  for (std::uint32_t p : d.page_objects) fmt::format_to(std::back_inserter(kids), " {} 0 R", p);
  d.set(2, fmt::format("<< /Type /Pages /Kids [{} ] /Count {} >>", kids, d.page_objects.size()));

  // Each label is given as a prefix with no numbering style, so viewers show exactly its text and
  // add no page number.
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [";
  for (std::size_t i = 0; i < d.labels.size(); ++i)
    fmt::format_to(std::back_inserter(catalog), " {} << /P {} >>", i, pdf_text_string(d.labels[i]));
  catalog += " ] >>";
  if (!d.layers.empty()) {
    std::string all, off;
    // Every layer is listed in creation order; the hidden ones are named a second time in /OFF.
    for (const Layer& l : d.layers) {
      fmt::format_to(std::back_inserter(all), " {} 0 R", l.object);
      if (!l.visible) fmt::format_to(std::back_inserter(off), " {} 0 R", l.object);
    }
    catalog += fmt::format(" /OCProperties << /OCGs [{} ] /D << /Name (Layers) /Order [{} ] /OFF [{} ] >> >>", all,
                           all, off);
  }
  if (d.layers_panel) catalog += " /PageMode /UseOC";
  catalog += " >>";
  d.set(1, std::move(catalog));

  // The file is handed on object by object, each let go once written, its offset
  // counted as it goes: no second copy of a document of tens of megabytes. Small
  // objects are gathered into pieces so the sink is called seldom.
  const PdfWriterError refused{false, std::string(base::kOutputNotTaken)};
  constexpr std::size_t kPiece = 1 << 20;
  std::string piece;
  std::size_t written = 0;
  // Counts the bytes before deciding where they go, so `written` is the file offset even while
  // data waits in `piece`. A string that would bring the piece to kPiece goes straight to the sink
  // after the waiting bytes, which keeps the order and avoids copying large objects.
  auto put = [&](std::string_view s) {
    written += s.size();
    if (piece.size() + s.size() < kPiece) {
      piece.append(s);
      return true;
    }
    const bool ok = (piece.empty() || into.write(piece)) && into.write(s);
    piece.clear();
    return ok;
  };
  // The four bytes above 127 mark the file as binary for programs that move it. The result can be
  // ignored, as so short a string only goes into the empty piece.
  put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  std::vector<std::size_t> offsets(d.objects.size());
  std::string text;
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    // Taken before the "obj" line, since the cross-reference entry must point at the object number
    // itself.
    offsets[i] = written;
    text.clear();
    fmt::format_to(std::back_inserter(text), "{} 0 obj\n", i + 1);
    if (!put(text) || !put(d.objects[i])) return std::unexpected(refused);
    // The swap gives the memory back, which clear() would keep. `objects` keeps its length, which
    // the table and the trailer still need.
    std::string().swap(d.objects[i]);
    if (!put("\nendobj\n")) return std::unexpected(refused);
  }
  const std::size_t xref = written;
  text.clear();
  // The count is one more than the number of objects, because entry 0 is the head of the free
  // list.
  fmt::format_to(std::back_inserter(text), "xref\n0 {}\n0000000000 65535 f \n", d.objects.size() + 1);
  // Every entry must be exactly 20 bytes, as readers compute its position, so the space before the
  // line break is needed. The first object follows the 15 header bytes and is listed as
  // 0000000015.
  for (std::size_t off : offsets) fmt::format_to(std::back_inserter(text), "{:010} 00000 n \n", off);
  fmt::format_to(std::back_inserter(text), "trailer\n<< /Size {} /Root 1 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n",
                 d.objects.size() + 1, d.info, xref);
  // Whatever is still gathered in `piece` goes out here; without this last write the end of the
  // file would be lost.
  if (!put(text) || (!piece.empty() && !into.write(piece))) return std::unexpected(refused);
  return {};
}

}  // namespace quodra::io
