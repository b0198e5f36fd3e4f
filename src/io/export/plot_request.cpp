// Plot requests: the one entry that turns a request into PDF, PNG or SVG output.
#include <nlohmann/json.hpp>

#include "io/export/export.h"
#include "io/export/export_options.h"

namespace quodra::io {

namespace {
OutputError not_ready() { return OutputError{OutputMessage{"this output is not available yet"}}; }
}  // namespace

OutputBytes export_pdf_bytes(const doc::Drawing&, std::optional<std::string_view>, const ExportOptions&) {
  return std::unexpected(not_ready());
}
OutputBytes export_pdf_sheets(const doc::Drawing&, std::span<const std::optional<std::string>>, const ExportOptions&) {
  return std::unexpected(not_ready());
}
OutputBytes plot_png_bytes(const doc::Drawing&, std::optional<std::string_view>, const ExportOptions&,
                           std::optional<double>) {
  return std::unexpected(not_ready());
}
std::expected<std::string, OutputError> plot_svg_text(const doc::Drawing&, std::optional<std::string_view>,
                                                      const ExportOptions&) {
  return std::unexpected(not_ready());
}
OutputBytes export_png_bytes(const doc::Drawing&, std::optional<std::string_view>, std::uint32_t, std::uint32_t,
                             std::optional<ExportWindow>) {
  return std::unexpected(not_ready());
}
std::string export_svg_text(const doc::Drawing&, std::optional<std::string_view>, std::optional<ExportWindow>, bool) {
  return {};
}
OutputBytes run_plot(const doc::Drawing&, std::optional<std::string_view>, std::string_view) {
  return std::unexpected(not_ready());
}

}  // namespace quodra::io
