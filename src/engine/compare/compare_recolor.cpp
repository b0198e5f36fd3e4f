/*
 * Paints an entity in one category's colour and redirects the table style, tolerance style or
 * block it names to a recoloured copy. recolor_entity sets the fields and asks for the copies;
 * recolor_block_copy duplicates a block and calls recolor_entity for each entity in it, so nested
 * blocks are followed recursively. The context remembers copies and taken names, so a second
 * request for the same source and category gets the existing copy, and one context must stay with
 * one drawing. The entity is changed in place and should already be the caller's own copy.
 */
#include "engine/compare/compare_recolor.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/table_style.h"
#include "engine/compare/compare_support.h"
#include "engine/forms/color_json.h"
#include "engine/names/unique_block_names.h"

namespace quodra::engine {

namespace {

// The test is depth > 15, so depths 0 to 15 are still copied, sixteen levels for a caller that
// starts at 0.
constexpr int kMaxRecolorDepth = 15;
// Compared with the size of ctx.copies, which includes style copies, but tested just before a
// block is copied.
constexpr std::size_t kMaxCopies = 10000;
constexpr std::uint64_t kMaxCopiedEntities = 1000000;

std::string upper(std::string_view s) { return base::ascii_to_upper(s); }

// A style copy's name, numbered as block copies are (unique_block_name) but tested
// against the styles of its kind: the base itself for 1, base_n after; past the last
// number without a free one, the number is used untested.
template <class Free>
std::string unique_name(RecolorContext& ctx, const std::string& kind, const std::string& base, std::size_t count,
                        Free&& is_free) {
  // The counter is held by reference and belongs to one kind and base name, so a later request
  // goes on after the last number handed out.
  std::uint64_t& next = ctx.name_counters.try_emplace({kind, upper(base)}, 1).first->second;
  // With 3 styles present the numbers up to 4 are tried: three styles can occupy at most three of
  // four different names.
  const std::uint64_t last = count + 1;
  for (std::uint64_t n = next; n <= last; ++n)
    if (is_free(n)) {
      next = n + 1;
      return name_candidate(base, n);
    }
  // Taking the larger value keeps the counter from going back: with last 4 and next 7 this uses 7
  // and leaves 8.
  const std::uint64_t n = std::max(last + 1, next);
  next = n + 1;
  return name_candidate(base, n);
}

// The blocks are scanned once per context. Names added afterwards must be inserted into the set by
// whoever adds them, as recolor_block_copy does.
void fill_taken_names(const doc::Drawing& d, RecolorContext& ctx) {
  if (ctx.taken_block_names) return;
  ctx.taken_block_names.emplace();
  uppercase_name_set(d.blocks, *ctx.taken_block_names);
}

void strip_codes(std::string& s) { s = strip_mtext_color_codes(s); }

// Inline codes in a multiline attribute would override the colour set on its properties, so they
// are removed too.
void recolor_attrib(doc::Attrib& a, const doc::Color& color) {
  a.props.color = color;
  if (a.multiline) strip_codes(a.multiline->mtext.contents);
}

std::string recolored_table_style(doc::Drawing& d, const std::string& style, const doc::Color& color,
                                  RecolorContext& ctx) {
  const std::string category = compare_category_name(color);
  // The kind is part of the key, so a table style and a dimension style of the same name do not
  // get each other's copy.
  const auto key = std::tuple{category, std::string("table style"), upper(style)};
  if (auto it = ctx.copies.find(key); it != ctx.copies.end()) return it->second;
  const auto found = std::find_if(d.table_styles.begin(), d.table_styles.end(),
                                  [&](const doc::TableStyle& t) { return base::ascii_iequal(t.name, style); });
  // An unknown style keeps its name and is not recorded, so the entity's reference stays as it
  // was.
  if (found == d.table_styles.end()) return style;
  doc::TableStyle copy = *found;
  const std::string base = "COMPARE_" + category + "_" + found->name;
  copy.name = unique_name(ctx, "table style", base, d.table_styles.size(),
                          [&](std::uint64_t n) { return tablestyle_name_free(d.table_styles, base, n); });
  // The three standard names come first, so the copy holds them even if the source does not list
  // them. A source style called "DATA" is then skipped as a duplicate of "Data".
  std::vector<std::string> names{"Title", "Header", "Data"};
  for (const doc::CellStyle& c : found->cell_styles) names.push_back(c.name);
  copy.cell_styles.clear();
  std::vector<std::string> placed;
  for (const std::string& n : names) {
    if (std::any_of(placed.begin(), placed.end(), [&](const std::string& p) { return base::ascii_iequal(p, n); }))
      continue;
    placed.push_back(n);
    doc::CellStyle c = doc::table_cell_style(*found, n);
    c.name = n;
    // ByBlock makes text and borders take the colour of the table entity, which recolor_entity has
    // already set. A fill would bring a colour of its own and is dropped.
    c.text_color = doc::Color::by_block();
    c.fill.reset();
    for (doc::CellBorder* b : {&c.borders.top, &c.borders.inside_h, &c.borders.bottom, &c.borders.left,
                               &c.borders.inside_v, &c.borders.right})
      b->color = doc::Color::by_block();
    copy.cell_styles.push_back(std::move(c));
  }
  const std::string name = copy.name;
  // Adding to the list may invalidate found, so everything read through it has to come before this
  // point.
  d.table_styles.push_back(std::move(copy));
  ctx.copies.emplace(key, name);
  return name;
}

// Same scheme as for table styles, used for tolerances. Dimensions keep their style and get colour
// overrides instead.
std::string recolored_dim_style(doc::Drawing& d, const std::string& style, const doc::Color& color,
                                RecolorContext& ctx) {
  const std::string category = compare_category_name(color);
  const auto key = std::tuple{category, std::string("dimension style"), upper(style)};
  if (auto it = ctx.copies.find(key); it != ctx.copies.end()) return it->second;
  const auto found = std::find_if(d.dim_styles.begin(), d.dim_styles.end(),
                                  [&](const doc::DimStyle& s) { return base::ascii_iequal(s.name, style); });
  if (found == d.dim_styles.end()) return style;
  doc::DimStyle copy = doc::clone_dim_style(*found);
  const std::string base = "COMPARE_" + category + "_" + found->name;
  copy.name = unique_name(ctx, "dimension style", base, d.dim_styles.size(),
                          [&](std::uint64_t n) { return dimstyle_name_free(d.dim_styles, base, n); });
  copy.dim_line_color = copy.ext_line_color = copy.text_color = doc::Color::by_block();
  const std::string name = copy.name;
  d.dim_styles.push_back(std::move(copy));
  ctx.copies.emplace(key, name);
  return name;
}

// The colours of dimension lines, extension lines and text follow the entity.
void dimension_colours_by_block(doc::Dimension& dim) {
  if (!dim.overrides) dim.overrides.emplace();
  for (std::string_view var : {"DIMCLRD", "DIMCLRE", "DIMCLRT"}) {
    const auto field = doc::dim_style_field_name(var);
    // Entries are matched by the field they set, not by the spelling of their key, so an older
    // override of the same field cannot remain beside the new one.
    std::erase_if(*dim.overrides, [&](const auto& entry) { return doc::dim_style_field_name(entry.first) == field; });
    (*dim.overrides)[std::string(var)] = engine::color_to_json(doc::Color::by_block());
  }
}

}  // namespace

// Copies are shared per category. Two different colours that both count as "COMMON" would share
// block copies painted in whichever came first, so callers should keep to one.
std::string compare_category_name(const doc::Color& color) {
  if (color == kCompareCurrentColor) return "CURRENT";
  if (color == kCompareComparedColor) return "COMPARED";
  return "COMMON";
}

// Scans once from left to right: "\C1;Red\P" becomes "Red\P". In "\\C1;" the first two backslashes
// are copied as a pair, so the C after them is plain text and stays.
std::string strip_mtext_color_codes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 == s.size()) {
      out += s[i];
      break;
    }
    if (s[i + 1] == 'c' || s[i + 1] == 'C') {
      const std::size_t end = s.find(';', i + 2);
      // A colour code with no closing semicolon takes the rest of the text with it: "A\C1" gives
      // "A".
      if (end == std::string_view::npos) break;
      // i now stands on the semicolon, and the loop's own step moves past it.
      i = end;
      continue;
    }
    out += s[i];
    out += s[++i];  // an escaped character, never the start of a code
  }
  return out;
}

void recolor_entity(doc::Drawing& d, doc::Entity& entity, const doc::Color& color, RecolorContext& ctx, int depth) {
  entity.common.color = color;
  doc::EntityKind& kind = entity.kind;
  if (auto* ins = kind.get_if<doc::Insert>())
    for (doc::Attrib& a : ins->attribs) recolor_attrib(a, color);
  if (auto* ml = kind.get_if<doc::MLeader>(); ml && ml->block)
    for (doc::Attrib& a : ml->block->attribs) recolor_attrib(a, color);

  if (auto* mtext = kind.get_if<doc::MText>()) strip_codes(mtext->contents);
  else if (auto* attdef = kind.get_if<doc::AttDef>(); attdef && attdef->multiline)
    strip_codes(attdef->multiline->mtext.contents);
  else if (auto* dim = kind.get_if<doc::Dimension>()) dimension_colours_by_block(*dim);
  else if (auto* mline = kind.get_if<doc::MLine>()) {
    for (doc::MLineElement& e : mline->def.elements) e.color = doc::Color::by_block();
    mline->def.fill.reset();
  } else if (auto* ml = kind.get_if<doc::MLeader>(); ml && ml->text) strip_codes(ml->text->contents);
  else if (auto* hatch = kind.get_if<doc::Hatch>()) {
    // Both ends get the same colour, so the gradient no longer shows a second one.
    if (hatch->gradient) hatch->gradient->color1 = hatch->gradient->color2 = color;
    hatch->background.reset();
  } else if (auto* table = kind.get_if<doc::Table>()) {
    for (auto& row : table->cells)
      for (doc::TableCell& c : row) strip_codes(c.text);
    table->style = recolored_table_style(d, table->style, color, ctx);
  } else if (auto* tol = kind.get_if<doc::Tolerance>()) tol->style = recolored_dim_style(d, tol->style, color, ctx);

  if (auto* dim = kind.get_if<doc::Dimension>(); dim && dim->block) {
    dim->block = recolor_block_copy(d, *dim->block, color, ctx, depth);  // none: drawn from its own fields
  } else if (auto* ins = kind.get_if<doc::Insert>()) {
    // Without a copy the insert keeps its source block and that block's colours, whereas a
    // dimension gives up its block.
    if (auto copy = recolor_block_copy(d, ins->block, color, ctx, depth)) ins->block = *copy;
  } else if (auto* ml = kind.get_if<doc::MLeader>(); ml && ml->block) {
    if (auto copy = recolor_block_copy(d, ml->block->block, color, ctx, depth)) ml->block->block = *copy;
  }
}

std::optional<std::string> recolor_block_copy(doc::Drawing& d, const std::string& name, const doc::Color& color,
                                              RecolorContext& ctx, int depth) {
  const std::string category = compare_category_name(color);
  const auto key = std::tuple{category, std::string("block"), upper(name)};
  if (auto it = ctx.copies.find(key); it != ctx.copies.end()) return it->second;
  const doc::SharedBlock block = doc::block_by_name(d, name);
  // A missing block or an external reference is not a limit, so own_colours stays untouched.
  if (!block || block->xref_path) return std::nullopt;
  const std::uint64_t count = block->entities.count();
  // The whole block is weighed before anything is copied, so it is copied in full or not at all:
  // with 999,990 entities copied, a block of 20 is refused. Refusals are not recorded, so a later
  // request at a smaller depth can still succeed.
  if (depth > kMaxRecolorDepth || ctx.copies.size() >= kMaxCopies || ctx.copied_entities + count > kMaxCopiedEntities) {
    ctx.own_colours = true;
    return std::nullopt;
  }
  ctx.copied_entities += count;
  fill_taken_names(d, ctx);
  const bool dim_block = block->anonymous && block->name.size() >= 2 && block->name[0] == '*' &&
                         base::ascii_lower(block->name[1]) == 'd';
  std::string copy_name;
  if (dim_block) {
    copy_name = unique_anonymous_dimension_block_name(ctx.name_counters, d.blocks.size(), *ctx.taken_block_names);
  } else {
    // Leading asterisks are cut, so "*U5" becomes "COMPARE_COMMON_U5" in the common category. For
    // a name of asterisks alone the search finds nothing, and the minimum turns that into an empty
    // remainder where substr would otherwise throw.
    const std::string base_name =
        "COMPARE_" + category + "_" + block->name.substr(std::min(block->name.find_first_not_of('*'), block->name.size()));
    copy_name = unique_block_name(ctx.name_counters, base_name, d.blocks.size(), *ctx.taken_block_names);
  }
  ctx.taken_block_names->insert(upper(copy_name));
  // Recorded before the contents are copied, so that a block containing itself resolves
  // to its own copy instead of recursing.
  ctx.copies.emplace(key, copy_name);
  // An empty definition holds the name in the drawing while nested blocks are copied; the finished
  // one replaces it at the end.
  d.blocks[copy_name] = std::make_shared<doc::BlockDefinition>(doc::new_block_definition(copy_name));

  doc::BlockDefinition copy = *block;
  copy.name = copy_name;
  copy.anonymous = dim_block;
  copy.entities = doc::EntityStore{};
  block->entities.for_each([&](const doc::Entity& e) {
    doc::Entity item = e;
    // The source entity stays in the same drawing with its handle, so the copy needs a new one
    // before it is stored.
    item.handle = next_copy_handle(d);
    detach_from_sources(item.kind);
    recolor_entity(d, item, color, ctx, depth + 1);
    copy.entities.upsert(std::move(item));
  });
  d.blocks[copy_name] = std::make_shared<doc::BlockDefinition>(std::move(copy));
  return copy_name;
}

}  // namespace quodra::engine
