// The public entry of the DWG reader-writer: a DWG file's bytes to its pair-shaped
// document and back, and the document to and from DXF text.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// A whole read: the document and what the read left out.
struct DwgRead {
  DwgDocument document;
  DwgReadReport report;
  /// What the decoded records held besides the document's objects, freed with the read.
  std::shared_ptr<const void> leftovers;
};

/// One section locator of a file before 2004 (record number, file offset, size).
struct DwgSectionLocator {
  std::uint8_t number = 0;
  std::uint64_t offset = 0;
  /// The stored 32-bit size read as signed, so that a damaged file's huge size shows as
  /// negative (callers treat a negative size as the largest possible).
  std::int64_t size = 0;
};

/// One page of a data section (2004 and later): the two sizes the section map records.
struct DwgSectionPage {
  std::uint64_t stored_size = 0;
  std::uint64_t unpacked_size = 0;
};

/// One data section of a paged file (2004 and later).
struct DwgDataSection {
  std::string name;
  std::uint64_t total_size = 0;
  std::uint64_t page_count = 0;
  std::uint64_t max_page_size = 0;
  std::vector<DwgSectionPage> pages;
};

/// The file header and section map alone, read without touching the sections.
struct DwgSectionMap {
  DwgFileVersion version = DwgFileVersion::R2000;
  std::vector<DwgSectionLocator> locators;  ///< files before 2004
  std::vector<DwgDataSection> sections;     ///< files of 2004 and later
};

/// Reads a DWG file in failsafe mode: a record that cannot be decoded is kept raw and
/// counted in the report, never ending the read. Fails (with a displayable text) on a
/// file that is not DWG, of a version not read yet, or whose header or object map is
/// unreadable; a file whose objects cannot be reached at all gives a document with
/// report.objects_read false and a notice saying why.
std::expected<DwgRead, std::string> read_dwg(std::span<const std::uint8_t> bytes);

/// Why a file that begins so cannot be read: it is a DWG file of a version this reader
/// does not read (the text says which versions it reads). None for any other beginning,
/// a readable DWG version included. No reading of it, not even a recovering one, can help.
std::optional<std::string> unreadable_dwg_version(std::span<const std::uint8_t> head);

/// Reads only the file header and its section locators (or section map), for the
/// damage check before the whole read.
std::expected<DwgSectionMap, std::string> read_dwg_section_map(std::span<const std::uint8_t> bytes);

/// Writes the document as a DWG file of doc.version (2000 for now; later versions fail
/// with a displayable text). Records without a handle get one, and the objects every
/// DWG drawing needs are added when the document lacks them. A record no codec can
/// write is left out (write_dwg_listing_left_out names their types); a table control,
/// block record or the root dictionary that cannot be written fails the write.
std::expected<std::vector<std::uint8_t>, std::string> write_dwg(const DwgDocument& doc);
/// write_dwg, adding the type of each record left out to `left_out`, and for each record
/// written with a text longer than a DWG text field holds, its type with a note of the cut.
std::expected<std::vector<std::uint8_t>, std::string> write_dwg_listing_left_out(const DwgDocument& doc,
                                                                                 std::vector<std::string>& left_out);

/// The DWG version of the record a proxy object carries, from its drawing format (group
/// 95: the version code in its low word) and its data format (group 70: 0 for DWG data);
/// none when the data is of no version written. A save of that version writes the proxy
/// back as the record of its class; any other leaves it out.
std::optional<DwgFileVersion> proxy_record_version(std::int64_t drawing_format, std::int64_t data_format);
/// How a save names a record of that class kept from a DWG of that version when it is
/// saved at another version and so left out.
std::string kept_record_left_out_name(std::string_view class_name, DwgFileVersion version);
/// The DXF name of one of the format's fixed type codes (a kept proxy entity's group 91
/// below 500); empty for a code of no type.
std::string_view fixed_record_type_name(std::int32_t type_code);

/// Whether the writer has a form for entities of this DXF type (ASCII case ignored); an
/// entity of any other type is left out of the file.
bool dwg_writes_entity_type(std::string_view dxf_type);
/// The same for objects (table records and the other non-entity records); a proxy
/// object is written by proxy_record_version's rule instead.
bool dwg_writes_object_type(std::string_view dxf_type);

/// Reads DXF (text, or binary told by its sentinel) into a new document whose version is
/// the file's $ACADVER (2000 when absent or older).
std::expected<DwgDocument, std::string> read_dxf_into_document(std::string_view bytes);

/// Receives the DXF text in runs; returns false to refuse a run (a size limit), which
/// ends the writing with an error.
using DxfByteSink = std::function<bool(std::string_view)>;

/// Writes the document as ASCII DXF (CR LF lines) at its own version: text values in the
/// drawing's code page before 2007, UTF-8 from 2007 on. The texts DXF readers take in
/// caret notation (single-line text values and prompts, multileader texts, table cells)
/// are written in it (dxf_caret_escaped). Fails with "DXF output refused" when the sink
/// refuses a run.
std::expected<void, std::string> write_document_dxf(const DwgDocument& doc, const DxfByteSink& sink);

/// A text in caret notation: "^" becomes "^ ", CR LF "^M^J", a CR "^M", an LF "^J", a tab
/// "^I"; everything else stays.
std::string dxf_caret_escaped(std::string_view text);
/// Whether dxf_caret_escaped changes the text.
bool needs_caret_escape(std::string_view text);

/// Appends one text pair as write_document_dxf writes one of the document: the code
/// right-aligned in three columns, the value in caret notation and in the document's text
/// encoding, CR LF after each line.
void append_escaped_text_pair(const DwgDocument& doc, std::int32_t code, std::string_view text, std::string& out);

/// The DXF name of a file-header code-page index ("ANSI_1252" for 30); "ANSI_1252" for an
/// unknown index.
std::string_view code_page_name(std::uint16_t index);
/// The code page of a document's DXF text before 2007: its $DWGCODEPAGE text, else the
/// name of its file header's index.
std::string dxf_code_page(const DwgDocument& doc);
/// The code-page index of a DXF code-page name (ASCII case ignored); 30 when unknown.
std::uint16_t code_page_index(std::string_view name);

}  // namespace quodra::dwg
