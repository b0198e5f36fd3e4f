// A small PDF object writer: pages with compressed content streams, document
// information, page labels, URI links, optional content groups (PDF layers) and
// TrueType fonts embedded as subsets of the glyphs drawn.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_sink.h"
#include "text/font_face.h"

namespace quodra::io {

/// An error of the writer; `font` marks failures of font embedding, which a caller may
/// answer by drawing text as outlines.
struct PdfWriterError {
  bool font = false;
  std::string description;
};

class PdfDocument;

/// The drawing operators of one page, in PDF user space (points, y upward). State that
/// would repeat (colours, widths, opacities) is written only when it changes.
class PdfContent {
 public:
  void set_stroke(std::uint8_t r, std::uint8_t g, std::uint8_t b, double opacity, double width);
  void set_fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, double opacity);
  void move_to(double x, double y);
  void line_to(double x, double y);
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
  void close_path();
  void rect(double x, double y, double w, double h);
  void stroke_path();
  void fill_path();  // non-zero winding
  void clip_to_path();
  /// Saves and restores the graphics state (the clip among it).
  void save();
  void restore();
  /// Begins a marked-content section of the layer; fails for an unknown layer or when a
  /// section is already open.
  std::expected<void, PdfWriterError> begin_layer(std::uint32_t layer);
  std::expected<void, PdfWriterError> end_layer();
  bool in_layer() const { return open_layer_.has_value(); }
  /// One glyph at font size 1 under the text matrix [a b c d e f]; `character` is the
  /// source text recorded for searching and copying.
  void glyph(std::uint32_t font, std::uint16_t glyph_id, std::uint32_t character, const double m[6]);
  std::size_t size() const;
  /// The state the next operators are written in: what `set_stroke` and `set_fill` would
  /// not repeat, and the open marked-content section.
  struct State {
    std::int32_t stroke_rgb = -1, fill_rgb = -1;
    double width = -1;
    int stroke_alpha = 100, fill_alpha = 100;
    std::optional<std::uint32_t> layer;
    bool operator==(const State&) const = default;
  };
  State state() const { return {stroke_rgb_, fill_rgb_, width_, stroke_alpha_, fill_alpha_, open_layer_}; }
  /// Takes the state a part starts in (that the operators before it leave), writing nothing.
  void assume(const State& s);
  /// Appends parts of the page written apart (of `PdfDocument::page_part`), in order:
  /// their operators after these, the resources they use added to the page's, the parts
  /// left empty. Each part must start in the state the one before it leaves; these take
  /// the state of the last.
  void append(std::span<PdfContent> parts);

 private:
  friend class PdfDocument;
  void opacity(bool stroke, double a);
  void append_part(PdfContent& part);
  void num(double v, int decimals = 3);
  std::string ops_;
  std::vector<std::string> done_;  // operators before `ops_`, of appended parts
  PdfDocument* doc_ = nullptr;
  std::optional<std::uint32_t> open_layer_;
  std::int32_t stroke_rgb_ = -1, fill_rgb_ = -1;
  double width_ = -1;
  int stroke_alpha_ = 100, fill_alpha_ = 100;  // per cent
  std::vector<bool> gstates_;                   // by alpha per cent: used on this page
  std::vector<std::uint32_t> fonts_, layers_;
  // Glyphs drawn, (font << 16 | glyph id) to the first source character drawn with
  // it; handed to the document when the page ends, so that parts written on other
  // threads never touch the document's fonts.
  std::unordered_map<std::uint64_t, std::uint32_t> glyph_chars_;
};

/// One PDF document under construction. Pages are written one at a time; fonts are
/// subset and written when the document is finished.
class PdfDocument {
 public:
  PdfDocument(bool compress, std::string_view title, std::string_view creator, std::string_view producer);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  /// A PDF layer, listed in creation order; hidden ones go on the default OFF list.
  std::uint32_t add_layer(std::string_view name, bool visible);
  void open_with_layers_panel();
  /// A font to draw glyphs with; none when the face cannot be read. The glyphs used are
  /// embedded as a subset when the document is finished.
  std::optional<std::uint32_t> embed_font(const text::FontData& data, std::uint32_t face_index);

  PdfContent& begin_page(double width, double height, std::string_view label);
  /// Empty content for a part of the open page, to be written on any thread and joined
  /// with `PdfContent::append`; while parts are written the document takes no layers,
  /// or fonts.
  PdfContent page_part();
  /// A link over the rectangle (page points, y upward) to an ASCII URI.
  void add_link(double x0, double y0, double x1, double y1, std::string_view uri);
  std::expected<void, PdfWriterError> end_page();
  std::size_t page_count() const;

  /// The file; the document is spent by it.
  std::expected<std::vector<std::uint8_t>, PdfWriterError> finish();
  /// The same bytes handed to the sink as they are written. Everything that can fail
  /// but the sink (the fonts above all) fails before the first byte; a refusing sink
  /// gives base::kOutputNotTaken.
  std::expected<void, PdfWriterError> finish_to(base::ByteSink& sink);

 private:
  friend class PdfContent;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A PDF text string: literal for printable ASCII, else UTF-16BE with a byte order mark.
std::string pdf_text_string(std::string_view utf8);

}  // namespace quodra::io
