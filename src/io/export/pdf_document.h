// PDF documents: a list of sheets written as one document, with the document
// information, PDF layers from drawing layers, the links, and one retry with text as
// outlines when real text cannot be embedded.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "io/export/export.h"
#include "io/export/pdf_page.h"

namespace quodra::io {

struct PlotProgress;

/// Sheets one PDF holds at most.
inline constexpr std::size_t kMaxPdfSheets = 256;

/// One page to produce: a layout (none: model space) and its options.
struct PlotSheet {
  std::optional<std::string> layout;
  ExportOptions options;
};

/// A failure inside the document writer (a broken invariant, an exhausted resource).
struct PdfInternalFailure {
  std::string message;
};
using PdfError = std::variant<PdfWriterError, PdfInternalFailure>;
/// The error of one attempt: a writer-level error, or a message of the sheet
/// preparation or the page writer that reaches the user unchanged.
using PdfAttemptError = std::variant<PdfError, std::string>;

std::string pdf_error_text(const PdfError& e);
/// "PDF export failed: {}" for a writer-level error; messages pass unchanged.
std::string pdf_failure_message(const PdfAttemptError& e);

OutputBytes write_pdf_pages(const doc::Drawing& drawing, std::span<const PlotSheet> sheets,
                            const ExportOptions& options, PlotProgress* progress = nullptr);
OutputDone write_pdf_pages_to(base::ByteSink& sink, const doc::Drawing& drawing, std::span<const PlotSheet> sheets,
                              const ExportOptions& options, PlotProgress* progress = nullptr);

/// Sheets of one drawing, in page order.
struct DrawingSheets {
  const doc::Drawing* drawing = nullptr;
  std::span<const PlotSheet> sheets;
};
/// The sheets of several drawings as one document, drawing after drawing (at most 256
/// sheets in all); each drawing's layers become PDF layers of their own. With `progress`
/// its pages are counted and its flag stops the document, which then fails with
/// kPlotCancelled.
OutputBytes write_pdf_drawing_sheets(std::span<const DrawingSheets> parts, const ExportOptions& options,
                                     PlotProgress* progress = nullptr);
/// The same document handed to the sink as it is written; before a second attempt the
/// sink is restarted.
OutputDone write_pdf_drawing_sheets_to(base::ByteSink& sink, std::span<const DrawingSheets> parts,
                                       const ExportOptions& options, PlotProgress* progress = nullptr);
/// One attempt at the document, with text as outlines or as fonts: its bytes handed to
/// the sink, or the writer's error, an internal failure (nothing escapes) or a message
/// of the sheet preparation or the page writer. write_pdf_drawing_sheets makes one or two.
std::expected<void, PdfAttemptError> write_pdf_document(std::span<const DrawingSheets> parts,
                                                        const ExportOptions& options, bool text_as_outlines,
                                                        base::ByteSink& sink, PlotProgress* progress = nullptr);

/// The explicit links, then the hyperlinks stored on entities (one per handle, by
/// handle), 10000 at most.
std::vector<PdfLink> collect_pdf_links(const doc::Drawing& drawing, const ExportOptions& options);
/// The entity's stored hyperlink: the first text after its PE_URL application name.
std::optional<PdfLink> entity_hyperlink(const doc::Entity& entity);
/// Adds the PDF layers a prepared sheet uses that the document does not have yet.
void register_sheet_layers(LayerGroupMap& map, PdfDocument& doc, const doc::Drawing& drawing,
                           std::span<const std::uint32_t> used);

}  // namespace quodra::io
