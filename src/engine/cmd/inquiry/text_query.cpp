// The text query.
#include "engine/cmd/inquiry/text_query.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "engine/cmd/inquiry/entity_query.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/session/operations.h"
#include "text/mtext_codes.h"
#include "text/unicode.h"

namespace quodra::engine {

namespace {

using inquiry_detail::kDegreesPerRadian;

// Gathers the readable text of the entities in the current space and returns one page of it as
// JSON. The handler stores the filters in a TextQuery and walks the store, testing the layer
// itself. collect_entity_texts then turns an entity into zero or more TextPiece values, and
// collect_text_record applies the text and window filters and appends the matches. Records are
// gathered for the whole space before paging, so the count covers matches outside the page too.
struct TextQuery {
  std::optional<std::string> contains;  // lower-cased
  std::optional<geom::Extents> window;
  Json records = Json::array();
};

// Holds views into the entity or into a local string of the caller, so a piece must not outlive
// the call it is built for; the record takes copies.
struct TextPiece {
  std::string_view type;
  std::string_view text;
  geom::Vec3 at;
  double height = 0;
  double rotation = 0;  // radians
  std::string_view style;
  std::optional<std::string_view> tag;
};

void collect_text_record(TextQuery& q, const doc::Entity& e, const TextPiece& p) {
  // Trimming comes before the search, so outer white space neither matches nor appears in the
  // output. Lower-casing is done on a copy for the comparison, and the record keeps the original
  // case.
  const std::string_view text = base::trim_unicode(p.text);
  if (q.contains && text::unicode_lower(text).find(*q.contains) == std::string::npos) return;
  // A NaN coordinate fails every comparison and so falls outside any window.
  if (q.window && !(q.window->min.x <= p.at.x && p.at.x <= q.window->max.x && q.window->min.y <= p.at.y &&
                    p.at.y <= q.window->max.y))
    return;
  Json r{{"at", Json::array({finite_or_null(p.at.x), finite_or_null(p.at.y)})},
         {"handle", doc::handle_hex(e.handle)},
         {"height", finite_or_null(p.height)},
         {"layer", e.common.layer},
         {"rotation", finite_or_null(p.rotation * kDegreesPerRadian)},
         {"style", std::string(p.style)},
         {"text", std::string(text)},
         {"type", std::string(p.type)}};
  if (p.tag) r["tag"] = std::string(*p.tag);
  q.records.push_back(std::move(r));
}

void collect_entity_texts(TextQuery& q, const doc::Entity& e) {
  if (const auto* t = e.kind.get_if<doc::Text>()) {
    collect_text_record(q, e, {"Text", t->value, t->insert, t->height, t->rotation, t->style, std::nullopt});
  } else if (const auto* m = e.kind.get_if<doc::MText>()) {
    // Formatting codes are removed before filtering, so a search sees the readable text and not
    // the markup.
    const std::string plain = text::mtext_to_plain_text(m->contents);
    collect_text_record(q, e, {"MText", plain, m->insert, m->height, m->rotation, m->style, std::nullopt});
  } else if (const auto* ins = e.kind.get_if<doc::Insert>()) {
    // Each visible attribute becomes its own record, but with the handle and layer of the insert
    // that carries it. Several records can therefore share a handle, and the tag tells them apart.
    for (const doc::Attrib& a : ins->attribs)
      if (!a.invisible)
        collect_text_record(q, e, {"Attribute", a.text.value, a.text.insert, a.text.height, a.text.rotation,
                                   a.text.style, std::string_view(a.tag)});
  } else if (const auto* ml = e.kind.get_if<doc::MLeader>()) {
    // A multileader without text adds no record.
    if (ml->text) {
      const std::string plain = text::mtext_to_plain_text(ml->text->contents);
      collect_text_record(q, e, {"MLeader", plain, ml->text->insert, ml->text->height, ml->text->rotation,
                                 ml->text->style, std::nullopt});
    }
  }
}

}  // namespace

HandlerResult texts_handler(Session& session, const Json& args) {
  constexpr std::string_view kName = "texts";
  TextQuery q;
  auto contains = read_lower_text_arg(args, "contains", kName, false);
  if (!contains) return std::unexpected(contains.error());
  q.contains = *contains;
  auto layer = read_lower_text_arg(args, "layer", kName, false);
  if (!layer) return std::unexpected(layer.error());
  auto window = read_window_arg(args, kName);
  if (!window) return std::unexpected(window.error());
  q.window = *window;
  auto limit = read_count_arg(args, "limit", 200, kName);
  if (!limit) return std::unexpected(limit.error());
  auto offset = read_count_arg(args, "offset", 0, kName);
  if (!offset) return std::unexpected(offset.error());
  // With the flag set, a page holds at most 500 records: a limit of 1000 is cut to 500, while 200
  // stays. The response does not mention the cut, but count, offset and returned show that more
  // remain.
  const std::uint64_t page = assistant_file_flag() ? std::min<std::uint64_t>(*limit, 500) : *limit;

  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  std::optional<std::string_view> space;
  if (slot->current_layout) space = std::string_view(*slot->current_layout);
  const doc::EntityStore* store = doc::space_entities(*slot->drawing, space);
  // A current layout that can't be found gives an empty result and not an error.
  if (!store) return Json{{"count", 0}, {"offset", *offset}, {"returned", 0}, {"texts", Json::array()}};

  for (const doc::SharedChunk& chunk : store->chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      // Compares whole names without regard to case. For attributes this is the layer of the
      // insert, as the test runs before the entity is split into pieces.
      if (*layer && text::unicode_lower(e->common.layer) != **layer) continue;
      collect_entity_texts(q, *e);
    }

  const std::uint64_t count = q.records.size();
  Json texts = Json::array();
  // Moves each record out of the query, which is not read again afterwards. The subtraction keeps
  // a large offset plus limit from overflowing.
  for (std::uint64_t i = *offset; i < count && i - *offset < page; ++i) texts.push_back(std::move(q.records[i]));
  // Must be read before the array is moved into the response.
  const std::size_t returned = texts.size();
  return Json{{"count", count}, {"offset", *offset}, {"returned", returned}, {"texts", std::move(texts)}};
}

QUODRA_CATALOG_LIST CommandSpec texts_entry() {
  CommandSpec s;
  s.id = "texts";
  s.title = "Query Texts";
  s.argument_text =
      "{contains?: text (any case), layer?, window?: [[x,y],[x,y]] (by insertion point), limit? (default 200), "
      "offset?} \u2192 {count (all matches), returned, offset, texts: [{handle, type, layer, text, at, height, "
      "rotation (degrees), style, tag? (attributes)}]}: the readable text of TEXT, MTEXT (formatting removed), block "
      "attributes and multileaders";
  // The handler still checks for a document itself, because it needs the slot.
  s.precondition = &require_document;
  s.handler = &texts_handler;
  return s;
}

}  // namespace quodra::engine
