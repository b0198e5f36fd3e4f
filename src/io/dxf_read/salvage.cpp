// Reading what can be read of a damaged DXF file: the whole pairs before the place
// where a text file breaks off.
#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/overloads.h"
#include "dxf/pair_reader.h"
#include "io/dxf_read/dxf_reader.h"

namespace quodra::io {

namespace {

// Where the whole pairs before the break end (a line start), the break's line, counted
// from 1, and what is wrong there; none when the pair reader's refusal is not a break
// in the text.
struct TextBreak {
  std::size_t cut = 0;
  std::uint64_t line = 0;
  std::string reason;
};

std::size_t start_of_line(std::string_view text, std::uint64_t line) {
  std::size_t at = 0;
  for (std::uint64_t n = 1; n < line; ++n) {
    const std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) return text.size();
    at = nl + 1;
  }
  return at;
}

std::optional<TextBreak> find_text_break(std::string_view text) {
  auto parsed = dxf::parse_dxf_text(text, kDxfPairLimit);
  if (parsed) return std::nullopt;
  const dxf::DxfReadError& e = parsed.error();
  return std::visit(
      base::Overloads{
          [&](const dxf::DxfReadError::BadGroupCode& bad) -> std::optional<TextBreak> {
            return TextBreak{start_of_line(text, bad.line), bad.line, std::string("the line is not a group code")};
          },
          [&](const dxf::DxfReadError::UnexpectedEnd&) -> std::optional<TextBreak> {
            // The last line is a group code without its value.
            std::string_view body = text;
            if (body.ends_with('\n')) body.remove_suffix(1);
            const std::size_t nl = body.rfind('\n');
            const std::size_t cut = nl == std::string_view::npos ? 0 : nl + 1;
            const auto line = std::uint64_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(cut), '\n')) + 1;
            return TextBreak{cut, line, "the file ends after a group code without its value"};
          },
          [](const auto&) -> std::optional<TextBreak> { return std::nullopt; },
      },
      e.detail);
}

}  // namespace

std::expected<SalvagedDxf, DxfReadFailure> read_dxf_salvaged(std::string_view bytes) {
  auto whole = read_dxf_document(bytes);
  if (whole) return SalvagedDxf{std::move(*whole), std::nullopt};
  if (bytes.starts_with(dxf::kBinaryDxfSentinel)) return std::unexpected(std::move(whole.error()));
  const std::optional<TextBreak> at = find_text_break(bytes);
  if (!at || at->cut == 0) return std::unexpected(std::move(whole.error()));
  auto before = read_dxf_document(bytes.substr(0, at->cut));
  if (!before) return std::unexpected(std::move(whole.error()));
  return SalvagedDxf{std::move(*before),
                     fmt::format("it is damaged at line {} ({}); the {} lines before it were read and the rest of the "
                                 "file ({} bytes) was left out",
                                 at->line, at->reason, at->line - 1, bytes.size() - at->cut)};
}

}  // namespace quodra::io
