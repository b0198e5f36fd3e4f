// The DXF open entry: parse, walk the sections in file order, then the passes that need
// everything read; the handle seed, layer "0", the tally of skipped records and the
// truncation warning.
#include <algorithm>

#include "base/ascii.h"
#include "doc/header_vars.h"
#include "dxf/file_bytes.h"
#include "dxf/pair_reader.h"
#include "io/dxf_read/blocks.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/entity_walk.h"
#include "io/dxf_read/header.h"
#include "io/dxf_read/objects.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/plot_style_names.h"
#include "io/dxf_read/program_payloads.h"
#include "io/dxf_read/tables.h"

namespace quodra::io {

namespace {

std::string_view text_view(const dxf::DxfPair& p) {
  const auto* s = std::get_if<dxf::DxfString>(&p.value);
  return s ? s->view() : std::string_view();
}

std::uint64_t count_records_outside_sections(PairSpan pairs) {
  std::uint64_t n = 0;
  bool inside = false;
  for (const auto& p : pairs) {
    if (p.code != 0) continue;
    std::string_view t = text_view(p);
    if (t == "SECTION") inside = true;
    else if (t == "ENDSEC") inside = false;
    else if (t != "EOF" && !inside) n = sat_add(n, 1);
  }
  return n;
}

void raise_seed(doc::Drawing& d, std::uint64_t h) {
  if (h >= d.handle_seed) d.handle_seed = h == UINT64_MAX ? UINT64_MAX : h + 1;
}


// Reads parsed pairs, which it releases once every section has been walked: the passes
// after the walk need only the OBJECTS pairs, and the pair list is the largest piece of
// a read.
std::expected<doc::Drawing, DxfReadFailure> read_dxf_pairs(std::vector<dxf::DxfPair> pairs) {
  std::vector<SectionView> sections = split_section_views(pairs);
  if (sections.empty()) return std::unexpected(DxfReadFailure{"no sections found"});

  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  d.layouts.clear();
  doc::set_header_var(d.header, "INSUNITS", std::int64_t(0));

  const SectionView* objects = nullptr;
  for (const auto& s : sections)
    if (s.name == "OBJECTS") {
      objects = &s;
      break;
    }
  DxfReadContext ctx;
  {
    auto entries = objects ? read_plot_style_name_dictionary(objects->pairs) : std::vector<std::pair<std::string, std::string>>{};
    d.plot_style_names = named_plot_style_list(entries);
    for (auto& [handle, name] : entries) ctx.plot_style_name_handles[handle] = name;
  }

  // Handle scan, unless the program kept its own seed.
  bool own_seed = false;
  for (const auto& s : sections)
    if (s.name == "OBJECTS")
      for (const auto& p : s.pairs)
        if (p.code == 3 && text_view(p) == "VANTEL_HANDSEED") own_seed = true;
  if (!own_seed) {
    std::string scratch;
    for (const auto& s : sections)
      for (const auto& p : s.pairs)
        if (p.code == 5 || p.code == 105)
          if (auto h = doc::parse_hex_handle(base::trim_ascii(pair_text(p, scratch)))) raise_seed(d, h->value);
  }

  std::map<std::string, std::uint64_t> skipped;
  if (auto n = count_records_outside_sections(pairs); n > 0) skipped["(no section)"] = n;

  std::vector<ParsedBlock> blocks;
  std::vector<PlacedEntity> section_entities;
  ObjectsContext octx;
  bool any_entities = false;
  std::uint64_t entity_skipped = 0;
  for (const auto& s : sections) {
    if (s.name == "HEADER") {
      read_dxf_header(s.pairs, d);
      apply_plot_style_header(d.header, ctx.plot_style_name_handles);
    } else if (s.name == "TABLES") {
      read_dxf_tables(s.pairs, d, ctx);
    } else if (s.name == "BLOCKS") {
      auto b = read_blocks_section(s.pairs, d, ctx, skipped);
      std::move(b.begin(), b.end(), std::back_inserter(blocks));
    } else if (s.name == "ENTITIES") {
      any_entities = true;
      auto records = split_record_views(s.pairs);
      auto placed = read_entity_section(records, d, ctx, entity_skipped);
      if (section_entities.empty()) section_entities = std::move(placed);
      else std::move(placed.begin(), placed.end(), std::back_inserter(section_entities));
    } else if (s.name == "OBJECTS") {
      read_objects_section(s.pairs, d, octx);
    } else if (s.name == "CLASSES") {
      read_classes_section(s.pairs, d);
    }
  }
  if (any_entities && entity_skipped > 0) skipped["ENTITIES"] = entity_skipped;

  const dxf::DxfPair* last0 = nullptr;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (it->code == 0) {
      last0 = &*it;
      break;
    }
  const bool has_end_mark = last0 && text_view(*last0) == "EOF";
  std::vector<dxf::DxfPair> objects_pairs;
  for (const auto& s : sections)
    if (s.name == "OBJECTS") objects_pairs.insert(objects_pairs.end(), s.pairs.begin(), s.pairs.end());
  sections.clear();
  std::vector<dxf::DxfPair>().swap(pairs);

  std::optional<std::uint64_t> own_seed_value;
  if (auto it = octx.named_entries.find("VANTEL_HANDSEED"); it != octx.named_entries.end()) {
    // The entry names an XRECORD whose text is the seed.
    for (const auto& so : d.objects->xrecords)
      if (handle_key_text(doc::handle_hex(so.handle)) == it->second)
        for (const auto& t : so.tags)
          if (t.code == 1) {
            if (auto h = doc::parse_hex_handle(base::trim_ascii(t.value))) own_seed_value = h->value;
            break;
          }
  }

  LayoutTargets targets = build_layouts(d, std::move(octx.layouts), ctx);
  build_block_definitions(d, std::move(blocks), ctx, targets);
  place_section_entities(d, std::move(section_entities), ctx, targets);
  apply_draw_order_tables(d, octx.draw_orders, ctx, targets);
  finish_objects(objects_pairs, d, ctx);
  apply_program_payloads(d);
  std::vector<dxf::DxfPair>().swap(objects_pairs);

  if (auto m = doc::header_var(d.header, "MEASUREMENT"); m && doc::header_value_as_int(*m) == 1) {
    if (d.model_page_setup) d.model_page_setup->paper_mm = false;
    for (auto& l : d.layouts) l.plot_settings.paper_mm = false;
    for (auto& p : d.page_setups) p.settings.paper_mm = false;
  }

  std::optional<std::uint64_t> seed = own_seed_value;
  if (!seed)
    if (const auto* hs = doc::header_var(d.header, "HANDSEED"))
      if (const auto* t = std::get_if<std::string>(hs))
        if (auto h = doc::parse_hex_handle(base::trim_ascii(*t))) seed = h->value;
  if (seed && *seed >= 1) d.handle_seed = std::max(d.handle_seed, *seed);

  if (std::none_of(d.layers.begin(), d.layers.end(), [](const doc::Layer& l) { return l.name == "0"; }))
    d.layers.insert(d.layers.begin(), doc::default_layer_zero());

  d.left_out_counts = std::move(skipped);
  for (auto& w : ctx.warnings) d.warnings.push_back(std::move(w));
  if (!has_end_mark) d.warnings.emplace_back(kTruncatedWarning);
  return d;
}

}  // namespace

std::expected<doc::Drawing, DxfReadFailure> read_dxf_document(std::string_view bytes) {
  auto parsed = dxf::parse_dxf_text(bytes, kDxfPairLimit);
  if (!parsed) return std::unexpected(DxfReadFailure{parsed.error().message()});
  return read_dxf_pairs(std::move(*parsed));
}

std::expected<doc::Drawing, DxfReadFailure> read_dxf_file(const std::string& path) {
  std::vector<dxf::DxfPair> pairs;
  {
    // The pairs own their texts, so the file's bytes go before the drawing is built.
    auto bytes = dxf::read_file_bytes(path);
    if (!bytes) return std::unexpected(DxfReadFailure{bytes.error()});
    auto parsed = dxf::parse_dxf_text(bytes->view(), kDxfPairLimit);
    if (!parsed) return std::unexpected(DxfReadFailure{parsed.error().message()});
    pairs = std::move(*parsed);
  }
  return read_dxf_pairs(std::move(pairs));
}



std::optional<std::pair<doc::Common, doc::EntityKind>> entity_from_dxf_pairs(std::string_view type,
                                                                            std::span<const dxf::DxfPair> pairs) {
  std::vector<dxf::DxfPair> copy(pairs.begin(), pairs.end());
  std::string upper = base::ascii_to_upper(type);
  if (upper == "TEXT" || upper == "ATTRIB" || upper == "ATTDEF" || upper == "DIMENSION") {
    for (auto& p : copy) {
      if (p.code == 101) break;
      if (p.code == 1 || (upper == "ATTDEF" && p.code == 3))
        if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) {
          std::string t;
          for (char c : s->view()) {
            t += c;
            if (c == '^') t += ' ';
          }
          p = dxf::DxfPair::text(p.code, t);
        }
    }
  }
  std::uint64_t budget = 4'000'000;
  return read_entity_record(upper, copy, budget);
}

}  // namespace quodra::io
