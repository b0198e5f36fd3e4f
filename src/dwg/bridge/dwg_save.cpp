// The DWG save and its failure texts; aborts inside the reader-writer are fenced at
// its three stages (read, completion, write).
#include "dwg/bridge/dwg_save.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "dwg/bridge/dwg_import.h"

namespace quodra::dwg {

namespace {

struct VersionName {
  std::string_view name;
  DwgVersion version;
};

// The order matters, because dwg_version_name() looks names up by position and not by version
// code: index 2 is AC1021, whose code is 6. A new entry also needs the bound of 6 there raised.
constexpr VersionName kVersions[] = {{"AC1015", DwgVersion::AC1015}, {"AC1018", DwgVersion::AC1018},
                                     {"AC1021", DwgVersion::AC1021}, {"AC1024", DwgVersion::AC1024},
                                     {"AC1027", DwgVersion::AC1027}, {"AC1032", DwgVersion::AC1032}};

}  // namespace

std::string unsupported_dwg_version_message(std::string_view name) {
  return fmt::format("DWG version `{}` can't be written (Quodra writes 2000, 2004, 2007, 2010, 2013, 2018)", name);
}

std::string_view dwg_version_name(std::uint8_t index) { return index < 6 ? kVersions[index].name : std::string_view(); }

std::expected<std::vector<std::uint8_t>, std::string> dwg_from_dxf_text(std::string_view dxf, std::string_view version,
                                                                        const DwgWriterOps& ops,
                                                                        std::vector<std::string>* left_out) {
  // The names are compared exactly, so the text is first brought to their form: " ac1018 " becomes
  // "AC1018".
  std::string name(base::trim_ascii(version));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (const auto& v : kVersions)
    if (name == v.name) return complete_dwg_document(dxf, v.version, ops, left_out);
  // The message quotes the version as the caller gave it, not the trimmed upper-case copy.
  return std::unexpected(unsupported_dwg_version_message(version));
}

std::expected<std::vector<std::uint8_t>, std::string> complete_dwg_document(std::string_view dxf, DwgVersion version,
                                                                            const DwgWriterOps& ops,
                                                                            std::vector<std::string>* left_out) {
  // Checked before any parsing; an input of exactly 1 GiB still passes.
  if (dxf.size() > kMaxDxfInputBytes)
    return std::unexpected(fmt::format("DXF: the input is {}, larger than the {} Quodra converts to DWG",
                                       format_megabytes(dxf.size()), format_megabytes(kMaxDxfInputBytes)));
  // Declared outside the first try block so that all three stages share the document while each
  // has its own fence and failure sentence.
  std::optional<DwgDocument> doc;
  try {
    auto read = ops.read_dxf(dxf);
    if (!read) return std::unexpected("DXF: " + read.error());
    doc = std::move(*read);
  } catch (...) {
    return std::unexpected(std::string("the DXF→DWG conversion failed"));
  }
  try {
    // The write operation is given no version of its own, so the document has to carry it by then.
    doc->version = file_version(version);
    complete_document_for_dwg(*doc, dxf, version);
  } catch (...) {
    return std::unexpected(std::string("the DXF to DWG conversion failed on this file"));
  }
  try {
    // Collected in a local list and appended only after the write succeeds. A failed save leaves
    // the caller's list as it was, and a successful one keeps the entries already in it.
    std::vector<std::string> types;
    auto bytes = ops.write(*doc, types);
    if (!bytes) return std::unexpected("DWG write: " + bytes.error());
    if (left_out) left_out->insert(left_out->end(), types.begin(), types.end());
    // Moves the file's bytes out of the writer's result, so that a large drawing is not copied.
    return std::move(*bytes);
  } catch (...) {
    return std::unexpected(std::string("the DWG writer failed on this drawing"));
  }
}

}  // namespace quodra::dwg
