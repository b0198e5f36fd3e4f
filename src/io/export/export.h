// Plot and export output of a drawing: one sheet (model space or a layout) or a window
// of it written as PDF bytes, PNG bytes or SVG text, held in memory or handed to a sink
// as they are made.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/byte_sink.h"
#include "doc/drawing.h"

namespace quodra::io {

/// A rectangle in drawing units; x0 ≤ x1 and y0 ≤ y1 once read from a request.
struct ExportWindow {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const ExportWindow&, const ExportWindow&) = default;
};

/// Paper margins in millimetres, each 0 to 1000.
struct ExportMargins {
  double left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const ExportMargins&, const ExportMargins&) = default;
};

/// One link of a PDF document: the entity that carries it and its URL.
struct PdfLink {
  std::uint64_t handle = 0;
  std::string url;
  friend bool operator==(const PdfLink&, const PdfLink&) = default;
};

/// The options of one plot or export request. Optional members that are absent are
/// filled from the sheet's page setup when the sheet is laid out.
struct ExportOptions {
  std::optional<std::array<double, 2>> size_mm;  // custom paper width, height
  bool text_as_geometry = false;
  bool layers = true;
  bool off_layers = false;
  std::vector<PdfLink> links;  // at most 10000
  std::optional<std::string> plot_style_table;
  std::optional<std::string> paper;
  std::optional<bool> landscape;
  std::optional<bool> fit;
  std::optional<double> scale;  // sheet units per drawing unit, finite and > 0
  std::optional<bool> center;
  std::optional<std::array<double, 2>> offset_mm;  // each within ±100000
  bool offset_from_paper = false;
  std::optional<bool> lineweights;
  std::optional<bool> plot_with_plot_styles;
  std::optional<bool> scale_lineweights;
  bool compress = true;
  std::string title;
  std::optional<ExportWindow> window;
  std::optional<ExportMargins> margins;
  bool hyperlinks = true;
  std::optional<bool> plot_transparency;
  friend bool operator==(const ExportOptions&, const ExportOptions&) = default;
};

/// A failure the user reads as text.
struct OutputMessage {
  std::string text;
};
/// An output kind no road writes; holds the lower-cased kind.
struct UnsupportedFileType {
  std::string kind;
};

/// The error of every plot and export output.
struct OutputError {
  std::variant<OutputMessage, UnsupportedFileType> error;
  /// The text shown to the user (`fmt_unsupported_file_type`).
  std::string message() const;
};

/// The text shown to the user for an output error: the message itself, or
/// "unsupported file type `{kind}`".
std::string fmt_unsupported_file_type(const OutputError& e);

using OutputBytes = std::expected<std::vector<std::uint8_t>, OutputError>;
/// The end of an output handed to a sink as it was made (the `_to` functions below): the
/// same bytes as the function of the same name gives, or its error. The error of a sink
/// that refused the bytes is base::kOutputNotTaken; the sink knows why.
using OutputDone = std::expected<void, OutputError>;
/// The bytes a vector sink gathered for an output, or its error.
inline OutputBytes gathered_bytes(OutputDone done, base::VectorSink& sink) {
  if (!done) return std::unexpected(done.error());
  return std::move(sink.data);
}

/// Reads the options from JSON text. Malformed members count as absent (they never
/// fail); only text that is not JSON is refused. A value that is not an object gives
/// the defaults.
std::expected<ExportOptions, std::string> export_options_from_json(std::string_view json_text);

/// Checks a window before a file export of it: finite, within ±1e12, with positive
/// width and height.
std::expected<void, std::string> validate_export_window(double x0, double y0, double x1, double y1);

/// One sheet (no layout: model space) as a one-page PDF document.
OutputBytes export_pdf_bytes(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                             const ExportOptions& options);
OutputDone export_pdf_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         const ExportOptions& options);

/// One page per sheet, in list order (at most 256 sheets).
OutputBytes export_pdf_sheets(const doc::Drawing& drawing, std::span<const std::optional<std::string>> layouts,
                              const ExportOptions& options);

/// A plot of the sheet on its whole paper as PNG, on white, at the resolution in dots
/// per inch (300 when absent; kept within 50 to 2400 and scaled down past 40 million
/// pixels or 16384 a side).
OutputBytes plot_png_bytes(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                           const ExportOptions& options, std::optional<double> resolution_dpi);

/// A plot of the sheet as SVG text: a layout on its paper, model space as its window or
/// extents.
std::expected<std::string, OutputError> plot_svg_text(const doc::Drawing& drawing,
                                                      std::optional<std::string_view> layout,
                                                      const ExportOptions& options);

/// A picture of the space (or of a window checked with validate_export_window) fitted
/// into width × height pixels on the dark canvas background.
OutputBytes export_png_bytes(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                             std::uint32_t width, std::uint32_t height, std::optional<ExportWindow> window);
OutputDone export_png_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         std::uint32_t width, std::uint32_t height, std::optional<ExportWindow> window);

/// A view of the space as SVG with hairlines: a window edge to edge, else everything
/// with a 2% margin.
std::string export_svg_text(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                            std::optional<ExportWindow> window, bool transparency);
OutputDone export_svg_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         std::optional<ExportWindow> window, bool transparency);

/// A whole plot request given as JSON text: `output` picks "pdf" (the default), "png"
/// or "svg"; the other keys are those of the options, with `resolution`, `pages` and
/// `layouts`. SVG output comes back as its UTF-8 bytes.
OutputBytes run_plot(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                     std::string_view args_json);
OutputDone run_plot_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       std::string_view args_json);

}  // namespace quodra::io
