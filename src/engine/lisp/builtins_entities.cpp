// Entity data lists (association lists of DXF group codes and values) and selection
// sets. An entity becomes pairs through the DXF entity writer and pairs become an
// entity through the DXF entity reader, so a routine sees the groups a file holds.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "dxf/pair.h"
#include "engine/blocks/block_references.h"
#include "engine/forms/entity_names.h"
#include "engine/lisp/builtins.h"
#include "engine/lisp/builtins_strings.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/ssget_filter.h"
#include "engine/names/layer_names.h"
#include "engine/pick/area_select.h"
#include "engine/pick/picking.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/text_escape.h"
#include "io/dxf_write/entity_writer.h"

namespace quodra::lisp {

namespace {

// True for a group code that starts a point. The y and z of that point sit at code + 10 and code +
// 20, so 10 goes with 20 and 30, and 1011 goes with 1021 and 1031. Both directions of the
// conversion, pairs_to_items and list_to_pairs, rely on this spacing.
bool point_code(int c) {
  return (c >= 10 && c <= 18) || (c >= 110 && c <= 112) || c == 210 || (c >= 1010 && c <= 1013);
}

// Null without a session or a current document. A slot can also lack a drawing, so callers that
// need one test d->drawing as well.
engine::DocumentSlot* slot(LispContext& ctx) { return ctx.session ? ctx.session->current_document() : nullptr; }

// Null when there is no drawing or the handle is not in it. The result refers to the drawing as it
// is now; a caller that goes on to edit looks the entity up again afterwards, as bi_entmod does.
const doc::SharedEntity* find_entity(LispContext& ctx, std::uint64_t h) {
  engine::DocumentSlot* d = slot(ctx);
  if (!d || !d->drawing) return nullptr;
  return doc::entity_by_handle(*d->drawing, doc::Handle{h});
}

// The entity's type name and pairs as the DXF writer writes them (without the 0 pair),
// followed by the records written after it (a polyline's vertices, an insert's
// attributes, their SEQEND), each starting with its own 0 pair.
std::optional<std::pair<std::string, std::vector<dxf::DxfPair>>> entity_pairs(const doc::Drawing& d,
                                                                              const doc::Entity& e) {
  // A writer that throws ends in nullopt, and the callers differ in what they make of it:
  // bi_entget reports an error, bi_entmod answers nil and filter_data_list falls back to the type
  // and layer.
  try {
    io::DxfPairWriter w(d.handle_seed);
    io::DxfWriteContext wctx;
    wctx.mtext_column_data = true;
    std::optional<doc::Space> space = doc::space_of_entity(d, e.handle);
    // The last argument is true for an entity on a layout. An entity whose space can't be found is
    // written as one of model space.
    io::EntityWriteArgs args{w, d, wctx, "0", space && !space->is_model()};
    io::write_entity_pairs(args, e);
    std::vector<dxf::DxfPair> pairs;
    // The pairs gathered in pieces come before the ones still held by the writer. The record loop
    // below depends on this order, since a record is whatever lies between two 0 pairs.
    for (auto& piece : w.pieces) pairs.insert(pairs.end(), piece.pairs.begin(), piece.pairs.end());
    pairs.insert(pairs.end(), w.pairs.begin(), w.pairs.end());
    std::string type;
    std::size_t start = 0;
    // The leading 0 pair becomes the type and is left out of the result, because bi_entget has to
    // put its own -1 group in front of it.
    if (!pairs.empty() && pairs[0].code == 0) {
      type = dxf::pair_value_to_string(pairs[0]);
      start = 1;
    }
    // The caller sees the texts without the file's escape of their carets, in each record
    // by that record's own type (an attribute after its insert as well).
    std::vector<dxf::DxfPair> out;
    out.reserve(pairs.size() - start);
    std::string record_type = type;
    // One pass for each record. The first has no 0 pair left and keeps the entity's type; a later
    // one begins at its 0 pair and takes its type from there. The search for the end starts at i +
    // 1, so that this opening 0 pair doesn't end its own record and the loop moves forward.
    for (std::size_t i = start; i < pairs.size();) {
      std::size_t end = i + 1;
      while (end < pairs.size() && pairs[end].code != 0) ++end;
      if (pairs[i].code == 0) record_type = dxf::pair_value_to_string(pairs[i]);
      std::vector<dxf::DxfPair> record(pairs.begin() + static_cast<std::ptrdiff_t>(i),
                                       pairs.begin() + static_cast<std::ptrdiff_t>(end));
      io::convert_single_line_texts(record_type, record, io::unescape_caret_space);
      out.insert(out.end(), std::make_move_iterator(record.begin()), std::make_move_iterator(record.end()));
      i = end;
    }
    return std::pair{type, std::move(out)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Tells whether as_number reads a real value from the pair, not its fallback for text.
bool numeric(const dxf::DxfPair& p) {
  return std::holds_alternative<double>(p.value) || std::holds_alternative<std::int64_t>(p.value) ||
         std::holds_alternative<bool>(p.value);
}
// Integers and booleans widen to double; a text value gives 0.0, so test with numeric first where
// that matters.
double as_number(const dxf::DxfPair& p) {
  if (auto* d = std::get_if<double>(&p.value)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&p.value)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&p.value)) return *b ? 1.0 : 0.0;
  return 0.0;
}

// Turns flat pairs into list items, joining the coordinates of a point. Pairs 10, 20, 30 with 1,
// 2, 3 become (10 1.0 2.0 3.0); 10 and 20 alone become (10 1.0 2.0); a lone 10 becomes the dotted
// pair (10 . 1.0).
std::vector<LispValue> pairs_to_items(const std::vector<dxf::DxfPair>& pairs) {
  std::vector<LispValue> out;
  for (std::size_t i = 0; i < pairs.size();) {
    const dxf::DxfPair& p = pairs[i];
    LispValue code = LispValue::integer(p.code);
    if (point_code(p.code)) {
      double x = as_number(p);
      // The y must be the very next pair and numeric, and likewise the z after it. Only then are
      // they consumed with the x; otherwise a 20 or 30 stays an item of its own.
      if (i + 1 < pairs.size() && pairs[i + 1].code == p.code + 10 && numeric(pairs[i + 1])) {
        double y = as_number(pairs[i + 1]);
        if (i + 2 < pairs.size() && pairs[i + 2].code == p.code + 20 && numeric(pairs[i + 2])) {
          double xyz[3] = {x, y, as_number(pairs[i + 2])};
          out.push_back(lisp_cons(code, lisp_list_of_reals(xyz)));
          i += 3;
        } else {
          double xy[2] = {x, y};
          out.push_back(lisp_cons(code, lisp_list_of_reals(xy)));
          i += 2;
        }
        continue;
      }
      out.push_back(lisp_cons(code, LispValue::real(x)));
      ++i;
      continue;
    }
    // Lists hold 32-bit integers, so a wider value is clamped, not wrapped: 3000000000 comes out
    // as 2147483647. Booleans become 1 or 0, and whatever is left is shown as text.
    LispValue v;
    if (auto* d = std::get_if<double>(&p.value))
      v = LispValue::real(*d);
    else if (auto* n = std::get_if<std::int64_t>(&p.value))
      v = LispValue::integer(static_cast<std::int32_t>(std::clamp<std::int64_t>(*n, INT32_MIN, INT32_MAX)));
    else if (auto* b = std::get_if<bool>(&p.value))
      v = LispValue::integer(*b ? 1 : 0);
    else
      v = lisp_string_value(dxf::pair_value_to_string(p));
    out.push_back(lisp_cons(code, std::move(v)));
    ++i;
  }
  return out;
}

// Angles are degrees in pairs and radians in lists; in MTEXT only before its group 75.
void convert_angles(std::string_view type, std::vector<dxf::DxfPair>& pairs, double factor) {
  // The factor gives the direction: kDegToRad for lists handed out, kRadToDeg for lists taken in.
  // A list that goes through ENTGET and ENTMOD thus gets its degrees back.
  bool mtext = base::ascii_iequal(type, "MTEXT");
  for (dxf::DxfPair& p : pairs) {
    if (mtext && p.code == 75) break;
    // An integer angle is converted too and becomes a real, as 90 degrees is about 1.5708 radians
    // and would not fit an integer.
    if (p.code >= 50 && p.code <= 58 &&
        (std::holds_alternative<double>(p.value) || std::holds_alternative<std::int64_t>(p.value)))
      p = dxf::DxfPair::real(p.code, as_number(p) * factor);
  }
}

// An infinite or undefined number would become 0 in the object, which is not what the
// list asked for: the list is refused, as an edit that would make such an object is.
LispError non_finite_group(const LispValue& group) {
  return LispError{"bad DXF group: " + lisp_value_to_text(group, true) + " holds an infinite or undefined number",
                   false};
}

// The way back from pairs_to_items: the 0 group is split off as the type and the others become
// flat pairs in list order. The first item of a wrong shape or type ends the conversion with an
// error, so no partial result gets out.
std::expected<std::pair<std::string, std::vector<dxf::DxfPair>>, LispError> list_to_pairs(const LispValue& list) {
  std::string type;
  bool typed = false;
  std::vector<dxf::DxfPair> pairs;
  LispValue cursor = list;
  while (auto e = lisp_pop_car(cursor)) {
    if (!e->is_list()) return std::unexpected(lisp_bad_argument_error("listp", *e));
    const LispValue& car = e->cons().car;
    const LispValue& cdr = e->cons().cdr;
    if (car.tag() != LispTag::Int) return std::unexpected(lisp_bad_argument_error("fixnump", car));
    int code = car.as_int();
    // The type is stored in upper case, so callers can compare it with "MTEXT" or "BLOCK" whatever
    // case the routine used. If the list has several 0 groups, the last one counts.
    if (code == 0) {
      if (cdr.tag() != LispTag::Str) return std::unexpected(lisp_bad_argument_error("stringp", cdr));
      type = base::ascii_to_upper(cdr.text());
      typed = true;
      continue;
    }
    // Name, handle, owner and layout groups are dropped, so editing them in a list has no effect.
    // An entity changed by bi_entmod keeps its handle and space, and a new one is given both when
    // it is added to the drawing.
    if (code == -1 || code == 5 || code == 102 || code == 330 || code == 360 || code == 410) continue;
    // A point is split into three pairs: (10 1.0 2.0 3.0) gives 10, 20 and 30. A point code with a
    // plain number, such as (10 . 5.0), goes on to the switch and stays one pair.
    if (point_code(code) && cdr.is_list()) {
      auto p = lisp_value_to_point(cdr);
      if (!p) return std::unexpected(lisp_bad_argument_error("2D/3D point", cdr));
      if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
        return std::unexpected(non_finite_group(*e));
      pairs.push_back(dxf::DxfPair::real(code, p->x));
      pairs.push_back(dxf::DxfPair::real(code + 10, p->y));
      pairs.push_back(dxf::DxfPair::real(code + 20, p->z));
      continue;
    }
    switch (cdr.tag()) {
      case LispTag::Int: pairs.push_back(dxf::DxfPair::integer(code, cdr.as_int())); break;
      case LispTag::Real:
        if (!std::isfinite(cdr.as_real())) return std::unexpected(non_finite_group(*e));
        pairs.push_back(dxf::DxfPair::real(code, cdr.as_real()));
        break;
      case LispTag::Str: pairs.push_back(dxf::DxfPair::text(code, cdr.text())); break;
      // An entity name travels as the hexadecimal text of its handle, the form in which DXF refers
      // to objects.
      case LispTag::Ename: pairs.push_back(dxf::DxfPair::text(code, doc::handle_hex(doc::Handle{cdr.handle()}))); break;
      default: return std::unexpected(lisp_bad_argument_error("DXF group value", cdr));
    }
  }
  // The flag, not an empty type, tells that the 0 group is missing.
  if (!typed) return std::unexpected(LispError{"bad DXF group: no entity type (0)", false});
  return std::pair{std::move(type), std::move(pairs)};
}

// An entity as read from a list, still without handle and space. The callers move common and kind
// into an existing entity, a new one or the open block.
struct MadeEntity {
  std::string type;
  doc::Common common;
  doc::EntityKind kind;
};

// Builds an entity in steps that depend on their order: pairs from the list, common groups moved
// forward, angles back to degrees, a default layer, then the DXF reader. The drawing is not
// touched, so a caller can drop the result freely.
std::expected<MadeEntity, LispError> list_to_entity(LispContext& ctx, const LispValue& list) {
  auto tp = list_to_pairs(list);
  if (!tp) return std::unexpected(tp.error());
  auto& [type, pairs] = *tp;
  // Common groups appended after the entity's own data move to its common part.
  auto first_own = std::find_if(pairs.begin(), pairs.end(), [](const dxf::DxfPair& p) {
    // Finds the first subclass marker other than AcDbEntity, which is where the entity's own data
    // begins. Spaces around the marker text don't matter.
    return p.code == 100 && base::trim_unicode(dxf::pair_value_to_string(p)) != "AcDbEntity";
  });
  // Routines often append a group at the end of a list. With AcDbEntity, 8, AcDbLine, 10, 11, 62
  // the color 62 moves up behind the layer 8, before AcDbLine, where the reader looks for common
  // groups. A list without such a marker keeps its order.
  if (first_own != pairs.end()) {
    std::vector<dxf::DxfPair> head(pairs.begin(), first_own), tail;
    bool frozen = false;
    for (auto it = first_own; it != pairs.end(); ++it) {
      // From an embedded object (101) or extended data (1000 and up) onward, a code has another
      // meaning than in the common part, so nothing after that point is moved.
      if (it->code == 101 || it->code >= 1000) frozen = true;
      bool common = it->code == 6 || it->code == 8 || it->code == 48 || it->code == 60 || it->code == 62 ||
                    it->code == 370 || it->code == 420 || it->code == 440;
      // In an MTEXT these two codes also belong to its own data, so they stay where they are.
      if (type == "MTEXT" && (it->code == 48 || it->code == 420)) common = false;
      // A group already in the head wins, and a second one with the same code stays in the tail.
      // The test looks at the head as it grows, so of two appended 62 groups the first moves and
      // the second doesn't.
      bool present = std::any_of(head.begin(), head.end(), [&](const dxf::DxfPair& h) { return h.code == it->code; });
      if (!frozen && common && !present)
        head.push_back(*it);
      else
        tail.push_back(*it);
    }
    head.insert(head.end(), tail.begin(), tail.end());
    pairs = std::move(head);
  }
  convert_angles(type, pairs, kRadToDeg);
  // A list without a layer gets the current one, or "0" when there is no session or CLAYER can't
  // be read as text. The pair goes in front, which puts it in the common part.
  if (std::none_of(pairs.begin(), pairs.end(), [](const dxf::DxfPair& p) { return p.code == 8; })) {
    std::string layer = "0";
    if (ctx.session)
      if (auto v = engine::get_system_variable(*ctx.session, "CLAYER"); v && v->is_string()) layer = v->get<std::string>();
    pairs.insert(pairs.begin(), dxf::DxfPair::text(8, layer));
  }
  std::uint64_t cells = 1000000;
  std::optional<std::pair<doc::Common, doc::EntityKind>> made;
  try {
    // The reader may throw on values it can't take; that ends in the same error as a list it can't
    // turn into an entity.
    made = io::entity_from_dxf_pairs(type, pairs, cells);
  } catch (const std::exception&) {
    made.reset();
  }
  // An entity the reader can only keep as doc::Unknown counts as a failure, so a mistyped type
  // name doesn't add an object.
  if (!made || made->second.is<doc::Unknown>())
    return std::unexpected(LispError{"bad DXF group: " + type + " can't be made from this list", false});
  return MadeEntity{type, std::move(made->first), std::move(made->second)};
}

// After this call d.drawing may point to another object. Pointers taken from the drawing earlier
// are not to be used for the edit, and a caller that wants to keep the entity order notes the old
// address first.
doc::Drawing& drawing_mut(engine::DocumentSlot& d) { return doc::drawing_make_mut(d.drawing); }

// Every entity handle of model space and the layouts, ascending; kept while the drawing
// and its change counter stay the same.
const std::vector<std::uint64_t>& entity_order(LispContext& ctx) {
  // Gives the reference something to refer to when there is no drawing.
  static const std::vector<std::uint64_t> none;
  engine::DocumentSlot* d = slot(ctx);
  if (!d || !d->drawing) return none;
  LispInterpreter& in = ctx.interp;
  // Both must match: the address tells drawings apart, the counter tells states of one drawing
  // apart. An edit that forgets to raise change_counter could leave a stale order in use here.
  if (in.order_drawing == d->drawing.get() && in.order_counter == d->change_counter) return in.entity_order;
  in.entity_order.clear();
  d->drawing->model.for_each([&](const doc::Entity& e) { in.entity_order.push_back(e.handle.value); });
  for (const doc::DrawingLayout& l : d->drawing->layouts)
    l.entities.for_each([&](const doc::Entity& e) { in.entity_order.push_back(e.handle.value); });
  // The ascending order is what bi_entnext searches by upper_bound and what makes back() the
  // newest handle for bi_entlast and SSGET "L".
  std::sort(in.entity_order.begin(), in.entity_order.end());
  // Two steps a handle (a step is 16 work units).
  lisp_charge_work(in.entity_order.size() > UINT64_MAX / 32 ? UINT64_MAX : 32 * in.entity_order.size());
  in.order_drawing = d->drawing.get();
  in.order_counter = d->change_counter;
  return in.entity_order;
}

// After an edit that keeps every handle, the cached order stays good.
void rekey_order(LispContext& ctx, const void* drawing_before, std::uint64_t counter_before) {
  engine::DocumentSlot* d = slot(ctx);
  LispInterpreter& in = ctx.interp;
  // The cache is carried over only if it was good right before the edit; one that was already
  // stale stays stale and is rebuilt on next use. Edits that add or remove handles, as in entmake
  // and bi_entdel, must not call this.
  if (d && in.order_drawing == drawing_before && in.order_counter == counter_before) {
    in.order_drawing = d->drawing.get();
    in.order_counter = d->change_counter;
  }
}

// Checks the kind of value, not whether the entity still exists; callers find that out by looking
// the handle up.
std::expected<std::uint64_t, LispError> ename_arg(const LispValue& v) {
  if (v.tag() != LispTag::Ename) return std::unexpected(lisp_bad_argument_error("lentityp", v));
  return v.handle();
}

// Space of new entities: the current layout unless work goes through model space.
doc::Space new_entity_space(const engine::DocumentSlot& d) {
  // With a viewport active on the layout, the user works through it in model space, so new
  // entities go there.
  if (d.current_layout && !d.active_viewport_handle) return doc::Space::paper(*d.current_layout);
  return doc::Space::model();
}

// --- selection filters -----------------------------------------------------------------

// What a filter looks at: the type, then the entity's groups as ENTGET gives them, but
// without its name (-1) and space (410) groups.
std::vector<LispValue> filter_data_list(const doc::Drawing& d, const doc::Entity& e) {
  // When the entity can't be written as pairs, a filter can still test its type and layer.
  auto tp = entity_pairs(d, e);
  if (!tp)
    return {lisp_cons(LispValue::integer(0), lisp_string_value(std::string(engine::entity_dxf_name(e.kind)))),
            lisp_cons(LispValue::integer(8), lisp_string_value(e.common.layer))};
  // Filters are given in the same radians that ENTGET shows, so the entity's angles have to be in
  // radians before the comparison.
  convert_angles(tp->first, tp->second, kDegToRad);
  std::vector<LispValue> items{lisp_cons(LispValue::integer(0), lisp_string_value(tp->first))};
  for (LispValue& v : pairs_to_items(tp->second)) items.push_back(std::move(v));
  return items;
}

// Numbers the set from the interpreter's counter and hands the new object over to the returned
// value. An empty list of handles is allowed here.
LispValue new_set(LispContext& ctx, std::vector<std::uint64_t> handles) {
  auto* s = new LispSelectionSet;
  s->number = ctx.interp.next_selection_set_number++;
  s->handles = std::move(handles);
  return LispValue::adopt(LispTag::Pickset, s);
}

// The pointer refers to the set inside the argument, not to a copy, so changes show in the
// routine's own variable. Callers take the set's lock before they touch its handles.
std::expected<LispSelectionSet*, LispError> set_arg(const LispValue& v) {
  if (v.tag() != LispTag::Pickset) return std::unexpected(lisp_bad_argument_error("lselsetp", v));
  return &v.pickset();
}

}  // namespace

// Answers nil for a name with no entity behind it, and an error when the entity exists but has no
// pairs. The list starts with -1, so that it can be handed to bi_entmod as it is, then comes the 0
// group, then the rest in written order.
LispBuiltinResult bi_entget(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 2);
  lisp_charge_work(100 * 16);
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  const doc::SharedEntity* e = find_entity(ctx, *h);
  if (!e) return LispValue();
  const doc::Drawing& d = *slot(ctx)->drawing;
  auto tp = entity_pairs(d, **e);
  if (!tp) return fail("entity lists are not available for this entity");
  convert_angles(tp->first, tp->second, kDegToRad);
  std::optional<doc::Space> space = doc::space_of_entity(d, (*e)->handle);
  std::string space_name = space && !space->is_model() ? std::get<doc::Space::Paper>(space->v).layout : "Model";
  std::vector<LispValue> items{lisp_cons(LispValue::integer(-1), a[0]),
                               lisp_cons(LispValue::integer(0), lisp_string_value(tp->first))};
  // Records that follow, such as vertices and attributes, can carry an AcDbEntity marker of their
  // own. The flag limits the 410 group to the first marker; without a marker there is no 410 at
  // all.
  bool placed = false;
  for (LispValue& it : pairs_to_items(tp->second)) {
    bool marker = !placed && it.cons().car.tag() == LispTag::Int && it.cons().car.as_int() == 100 &&
                  it.cons().cdr.tag() == LispTag::Str && it.cons().cdr.text() == "AcDbEntity";
    items.push_back(std::move(it));
    if (marker) {
      items.push_back(lisp_cons(LispValue::integer(410), lisp_string_value(space_name)));
      placed = true;
    }
  }
  return lisp_list_from_values(std::move(items));
}

// Replaces an entity's data by what the list says. The checks on list, type and layer come before
// drawing_mut, so a list they refuse leaves the drawing as it was. Apart from a missing entity
// name, a refusal is nil and not an error.
LispBuiltinResult bi_entmod(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  lisp_charge_work(100 * 16);
  std::optional<std::uint64_t> handle;
  // The first -1 group decides. If its value is no entity name the search still ends, and the call
  // fails as if there were no -1 group.
  for (LispValue cursor = a[0]; auto e = lisp_pop_car(cursor);) {
    if (!e->is_list() || !e->cons().car.is_number() || e->cons().car.number() != -1) continue;
    if (e->cons().cdr.tag() == LispTag::Ename) handle = e->cons().cdr.handle();
    break;
  }
  if (!handle) return bad_type("lentityp", LispValue());
  const doc::SharedEntity* e = find_entity(ctx, *handle);
  if (!e) return LispValue();
  engine::DocumentSlot& d = *slot(ctx);
  auto made = list_to_entity(ctx, a[0]);
  if (!made) return LispValue();
  // An edit can't change the type: a list that says CIRCLE for the handle of a LINE gives nil. The
  // old type is read through the same writer that ENTGET uses, so an unedited list compares equal.
  auto old = entity_pairs(*d.drawing, **e);
  if (!old || !base::ascii_iequal(old->first, made->type)) return LispValue();
  if (!engine::layer_name_usable(*d.drawing, made->common.layer)) return LispValue();
  // Both are noted before drawing_mut and the counter change, since rekey_order needs the key the
  // cache had before the edit.
  const void* before = d.drawing.get();
  const std::uint64_t counter = d.change_counter;
  doc::Drawing& dr = drawing_mut(d);
  std::optional<doc::Space> space = doc::space_of_entity(dr, doc::Handle{*handle});
  doc::EntityStore* store = space ? doc::space_entities_mut(dr, *space) : nullptr;
  // The entity is looked up again in the writable drawing; the pointer found earlier belongs to
  // the state before the edit.
  doc::Entity* target = store ? store->edit(doc::Handle{*handle}) : nullptr;
  if (!target) return LispValue();
  // The layer named in the list has to be there before the entity refers to it.
  doc::ensure_layer(dr, made->common.layer);
  // Only these two parts are replaced. Handle and space stay, which is what allows rekey_order
  // below.
  target->common = std::move(made->common);
  target->kind = std::move(made->kind);
  ++d.change_counter;
  rekey_order(ctx, before, counter);
  return a[0];
}

namespace {

// The first pair with this code or null; it points into the given vector.
const dxf::DxfPair* first_pair(const std::vector<dxf::DxfPair>& pairs, int code) {
  for (const dxf::DxfPair& p : pairs)
    if (p.code == code) return &p;
  return nullptr;
}

// A BLOCK list opens a block definition that the entity lists after it fill.
LispBuiltinResult open_block(LispContext& ctx, const std::vector<dxf::DxfPair>& pairs, const LispValue& list) {
  // Blocks don't nest: a second BLOCK before ENDBLK gives nil and leaves the open block and its
  // entities alone.
  if (ctx.interp.pending_block) return LispValue();
  const dxf::DxfPair* flags_pair = first_pair(pairs, 70);
  const std::int64_t flags = flags_pair ? dxf::pair_value_as_int(*flags_pair) : 0;
  const dxf::DxfPair* name_pair = first_pair(pairs, 2);
  std::string name(name_pair ? base::trim_unicode(dxf::pair_value_to_string(*name_pair)) : std::string_view());
  if (flags & 4) return LispValue();  // external references are not made this way
  // Bit 1 of the flags marks an anonymous block. With it a name such as "*U" skips the symbol name
  // check, since close_block picks the final name; without it the name has to pass that check.
  bool anonymous = flags & 1;
  if (!(anonymous && name.starts_with("*")) && !engine::is_valid_symbol_name(name)) return LispValue();
  doc::BlockDefinition b = doc::new_block_definition(name);
  b.anonymous = anonymous;
  double base[3] = {0, 0, 0};
  // list_to_pairs has split the base point into groups 10, 20 and 30, which are read one by one
  // here. A missing one stays 0.
  for (int i = 0; i < 3; ++i)
    if (const dxf::DxfPair* p = first_pair(pairs, 10 + 10 * i)) base[i] = dxf::pair_value_as_real(*p);
  if (!std::isfinite(base[0]) || !std::isfinite(base[1]) || !std::isfinite(base[2])) return LispValue();
  b.base_point = {base[0], base[1], base[2]};
  if (const dxf::DxfPair* d = first_pair(pairs, 4)) b.description = dxf::pair_value_to_string(*d);
  // The open block waits in the interpreter between ENTMAKE calls. The drawing sees nothing of it
  // until ENDBLK.
  ctx.interp.pending_block = std::move(b);
  ctx.interp.pending_block_entities.clear();
  return list;
}

// ENDBLK stores the open block in the drawing, replacing a block of the same name.
LispBuiltinResult close_block(LispContext& ctx) {
  if (!ctx.interp.pending_block) return LispValue();
  // Block and entities are taken out of the interpreter before the checks. Whichever check fails
  // below, the block is then gone and the routine can open a new one.
  doc::BlockDefinition b = std::move(*ctx.interp.pending_block);
  std::vector<doc::Entity> entities = std::move(ctx.interp.pending_block_entities);
  ctx.interp.pending_block.reset();
  ctx.interp.pending_block_entities.clear();
  engine::DocumentSlot* d = slot(ctx);
  if (!d || !d->drawing) return LispValue();
  if (b.anonymous) {
    // A star and one more character is kept as the prefix, so "*D" leads to an unused name of that
    // kind; anything else, such as "*U12", falls back to "*U". The length is counted in
    // characters, not bytes.
    std::string base = b.name.starts_with('*') && base::utf8_to_u32(b.name).size() == 2 ? b.name : "*U";
    std::optional<std::string> name = doc::unused_block_name(*d->drawing, base);
    if (!name) return LispValue();
    b.name = *name;
  } else {
    // Block names match without regard to case, but the map's keys keep theirs. Taking over the
    // existing spelling makes "DOOR" replace "Door" where it would otherwise become a second block
    // beside it.
    for (const auto& [name, block] : d->drawing->blocks)
      if (base::ascii_iequal(name, b.name)) b.name = name;
    // Replacing the block that the Block Editor or a reference edit works on would leave
    // that edit nothing to save into; other blocks may be defined meanwhile.
    if (auto editing = engine::block_editor_block_name(*ctx.session); editing && base::ascii_iequal(*editing, b.name))
      return LispValue();
    if (const auto& edit = d->drawing->reference_edit; edit && base::ascii_iequal(edit->block_name, b.name))
      return LispValue();
  }
  // A block that contained itself could not be expanded, so such a definition is refused.
  if (engine::block_contains_block(d->drawing->blocks, entities, b.name)) return LispValue();
  // The layer of each entity is checked before the first change to the drawing.
  for (const doc::Entity& e : entities)
    if (!engine::layer_name_usable(*d->drawing, e.common.layer)) return LispValue();
  doc::Drawing& dr = drawing_mut(*d);
  for (doc::Entity& e : entities) {
    doc::ensure_layer(dr, e.common.layer);
    // Entities of an open block have no handle until this point; they take theirs from the
    // drawing's own supply.
    auto h = doc::take_handle(dr);
    if (!h) return LispValue();
    e.handle = *h;
    doc::store_upsert_entity(b.entities, std::move(e));
  }
  // Copied because b is moved away in the next statement, while the name is still needed as key
  // and as answer.
  std::string name = b.name;
  dr.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  ++d->change_counter;
  // ENDBLK answers the name, not the list, since for an anonymous block the routine has no other
  // way to learn which name was chosen for an INSERT.
  return lisp_string_value(std::move(name));
}

}  // namespace

// The common body of ENTMAKE and ENTMAKEX. BLOCK and ENDBLK lists open and close a definition; any
// other list becomes an entity in the open block if there is one, else in the current space. A
// list that can't be used gives nil.
static LispBuiltinResult entmake(LispContext& ctx, Args& a, bool want_name) {
  if (a.size() > 1) return fail("too many arguments");
  lisp_charge_work(100 * 16);
  if (a.empty() || a[0].is_nil()) return LispValue();
  // This first conversion only serves to see the type. Its error is passed over, because
  // list_to_entity converts the list again and fails on the same fault.
  if (auto tp = list_to_pairs(a[0])) {
    if (tp->first == "BLOCK") return open_block(ctx, tp->second, a[0]);
    if (tp->first == "ENDBLK") return close_block(ctx);
  }
  auto made = list_to_entity(ctx, a[0]);
  if (!made) return LispValue();
  // An entity put in an open block has no handle yet, so ENTMAKEX also answers the list here and
  // not a name.
  if (ctx.interp.pending_block) {
    // Keeps a routine that never sends ENDBLK from filling memory without end.
    if (ctx.interp.pending_block_entities.size() >= 1000000) return LispValue();
    doc::Entity e;
    e.common = std::move(made->common);
    e.kind = std::move(made->kind);
    ctx.interp.pending_block_entities.push_back(std::move(e));
    return a[0];
  }
  engine::DocumentSlot* d = slot(ctx);
  if (!d || !d->drawing) return LispValue();
  if (!engine::layer_name_usable(*d->drawing, made->common.layer)) return LispValue();
  doc::Drawing& dr = drawing_mut(*d);
  doc::ensure_layer(dr, made->common.layer);
  auto h = doc::add_entity(dr, new_entity_space(*d), std::move(made->common), std::move(made->kind));
  if (!h) return LispValue();
  // No rekey_order here: there is a new handle, so the cached order has to be rebuilt.
  ++d->change_counter;
  if (want_name) return LispValue::ename(h->value);
  return a[0];
}
LispBuiltinResult bi_entmake(LispContext& ctx, Args& a) { return entmake(ctx, a, false); }
LispBuiltinResult bi_entmakex(LispContext& ctx, Args& a) { return entmake(ctx, a, true); }

// Works as a switch: the first call removes the entity and keeps it in the interpreter, a second
// call with the same name brings it back, a third removes it again.
LispBuiltinResult bi_entdel(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  engine::DocumentSlot* d = slot(ctx);
  if (!d || !d->drawing) return LispValue();
  // The space is noted before the removal, because afterwards the drawing can't tell where the
  // entity was.
  if (std::optional<doc::Space> space = doc::space_of_entity(*d->drawing, doc::Handle{*h})) {
    doc::Drawing& dr = drawing_mut(*d);
    doc::SharedEntity removed = doc::remove_entity_by_handle(dr, doc::Handle{*h});
    if (!removed) return LispValue();
    ctx.interp.deleted_entities[*h] = {*space, std::move(removed)};
    ++d->change_counter;
    return a[0];
  }
  // The handle is not in the drawing, so it may be one deleted earlier through this interpreter.
  // If not, the answer is nil.
  auto it = ctx.interp.deleted_entities.find(*h);
  if (it == ctx.interp.deleted_entities.end()) return LispValue();
  auto [space, entity] = std::move(it->second);
  ctx.interp.deleted_entities.erase(it);
  doc::Drawing& dr = drawing_mut(*d);
  ++d->change_counter;
  doc::EntityStore* store = doc::space_entities_mut(dr, space);
  if (!store) return LispValue();
  // The copy has the handle it had before, so names a routine still holds lead to the entity
  // again.
  doc::store_upsert_entity(*store, doc::clone_entity(*entity));
  return a[0];
}

LispBuiltinResult bi_entupd(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  engine::DocumentSlot* d = slot(ctx);
  if (!d || !d->drawing) return LispValue();
  const void* before = d->drawing.get();
  // The entity itself is not changed; the raised counter alone marks the drawing as changed. The
  // old value is kept for rekey_order: with a counter of 7, the variable holds 7 and the slot 8.
  std::uint64_t counter = d->change_counter++;
  rekey_order(ctx, before, counter);
  return find_entity(ctx, *h) ? a[0] : LispValue();
}

// The last entity is the one with the greatest handle in model space and the layouts together, not
// the one edited last. Entities inside block definitions don't count.
LispBuiltinResult bi_entlast(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 0, 0);
  const auto& order = entity_order(ctx);
  return order.empty() ? LispValue() : LispValue::ename(order.back());
}

LispBuiltinResult bi_entnext(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 0, 1);
  const auto& order = entity_order(ctx);
  if (a.empty() || a[0].is_nil()) return order.empty() ? LispValue() : LispValue::ename(order.front());
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  // Looks for the next greater handle, so the given entity need not exist any more. With 5 and 12
  // left after 9 was deleted, asking for the one after 9 gives 12, and a loop may delete as it
  // walks.
  auto it = std::upper_bound(order.begin(), order.end(), *h);
  return it == order.end() ? LispValue() : LispValue::ename(*it);
}

// Accepts spaces around the hexadecimal text and one leading plus sign. The name is given out only
// for an entity that is in the drawing now, so a deleted one gives nil.
LispBuiltinResult bi_handent(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  std::string_view t = base::trim_unicode(a[0].text());
  if (t.starts_with("+")) t.remove_prefix(1);
  auto h = doc::parse_hex_handle(t);
  if (!h || !find_entity(ctx, h->value)) return LispValue();
  return LispValue::ename(h->value);
}

namespace {

// The arguments SSGET is applied to again while the selection it started goes on: the
// previous selection, with a marker counting the picks waited for. The previous selection
// from before is kept in the interpreter meanwhile; it comes back when the user selects
// nothing, and when the run ends without taking the selection (Esc, a drawing switch).
constexpr std::string_view kSsgetWaitMarker = ":SSGET-PICKING";
// The limit on how often SSGET is put off while one selection goes on; after that the select
// command is cancelled.
constexpr std::int32_t kSsgetMaxWaits = 100000;

// Looks for the two-element list of marker symbol and count among the arguments. A dotted pair is
// ruled out first, as it can't be spread into values. No marker means that the routine itself
// asked for "P".
std::optional<std::int32_t> wait_marker(const std::vector<LispValue>& positional) {
  for (const LispValue& v : positional) {
    std::vector<LispValue> parts = v.is_list() && lisp_is_proper_list(v) ? lisp_list_to_values(v) : std::vector<LispValue>{};
    if (parts.size() == 2 && lisp_is_symbol(parts[0], kSsgetWaitMarker) && parts[1].tag() == LispTag::Int)
      return parts[1].as_int();
  }
  return std::nullopt;
}

LispBuiltinResult suspend_for_selection(LispContext& ctx, std::int32_t waits, const std::optional<LispValue>& filter) {
  // Arguments for the next round: mode P, the marker with its count, then the filter. The marker
  // list starts with a symbol and not with a list, so bi_ssget doesn't take it for a filter when
  // none follows.
  std::vector<LispValue> again{
      lisp_string_value("P"), lisp_list_from_values({lisp_symbol(kSsgetWaitMarker), LispValue::integer(waits)})};
  // The filter goes last because bi_ssget looks for it only there.
  if (filter) again.push_back(*filter);
  return LispOutcome::SuspendThenApply{LispCommandPause{}, std::move(again),
                                       lisp_symbol_value(ctx.interp, lisp_symbol("SSGET"))};
}

// The x and y of every element that reads as a point; the others are passed over.
std::vector<geom::Vec2> lisp_list_points(const LispValue& list) {
  std::vector<geom::Vec2> out;
  LispValue cursor = list;
  while (auto v = lisp_pop_car(cursor))
    if (auto p = lisp_value_to_point(*v)) out.push_back({p->x, p->y});
  return out;
}

// The layout's own stored name (it outlives the call); none: model space.
engine::SpaceRef selection_space(const engine::Session& s, const doc::Drawing& d) {
  std::optional<std::string> layout = engine::current_space(s);
  if (!layout) return std::nullopt;
  for (const doc::DrawingLayout& l : d.layouts)
    if (l.name == *layout) return std::string_view(l.name);
  return std::nullopt;
}

}  // namespace

void lisp_put_back_previous_selection(LispInterpreter& interp, std::vector<doc::Handle>* previous_selection) {
  // Nothing was put aside, or it has already been dealt with, so a second call does no harm.
  if (!interp.ssget_previous) return;
  // A selection the user did make stays. The old one returns only into an empty list, and with a
  // null pointer it is dropped.
  if (previous_selection && previous_selection->empty()) *previous_selection = std::move(*interp.ssget_previous);
  interp.ssget_previous.reset();
}

// SSGET [mode] [points ...] [filter]: objects by mode (the selection, a pick at a point,
// window, crossing, fence, polygons, last, previous, all) or, with nothing selected and
// no point, by a selection the user makes; then kept when they pass the filter list.
LispBuiltinResult bi_ssget(LispContext& ctx, Args& a) {
  std::vector<LispValue> rest(a.begin(), a.end());
  std::string mode;
  bool has_mode = false;
  if (!rest.empty() && rest.front().tag() == LispTag::Str) {
    // Leading modifiers are passed over, so "_X" reads as X and "+.:S" as S.
    std::string_view m = rest.front().text();
    while (!m.empty() && (m.front() == '+' || m.front() == '.' || m.front() == ':' || m.front() == '_')) m.remove_prefix(1);
    mode = base::ascii_to_upper(m);
    has_mode = true;
    rest.erase(rest.begin());
  }
  std::optional<LispValue> filter;
  // The last argument is a filter if its first element is a list that starts with a number and is
  // not a point. ((0 . "LINE")) is a filter, while ((0 0) (5 5)) stays a point list for the fence
  // and polygon modes.
  if (!rest.empty() && rest.back().is_list()) {
    const LispValue first = lisp_car(rest.back());
    if (first.is_list() && lisp_car(first).is_number() && !lisp_value_to_point(first)) {
      filter = rest.back();
      rest.pop_back();
    }
  }
  engine::Session* s = ctx.session;
  engine::DocumentSlot* d = slot(ctx);
  const doc::Drawing* drawing = d && d->drawing ? d->drawing.get() : nullptr;

  std::uint64_t count = 0;
  if (mode != "I" && mode != "P" && drawing) {
    count = drawing->model.count();
    for (const doc::DrawingLayout& l : drawing->layouts) count += l.entities.count();
  }
  auto to_values = [](const std::vector<doc::Handle>& hs) {
    std::vector<std::uint64_t> out;
    for (doc::Handle h : hs) out.push_back(h.value);
    return out;
  };
  auto point_arg = [&](std::size_t i) -> std::expected<LispPoint, LispError> {
    auto p = lisp_value_to_point(rest[i]);
    if (!p) return std::unexpected(lisp_bad_argument_error("2D/3D point", rest[i]));
    return *p;
  };

  std::vector<std::uint64_t> handles;
  if (!has_mode || mode == "A" || mode == "S") {
    // Objects already selected come first, even when a point is given; the point is used when
    // there are none, and the user is asked when there is no point either.
    if (d && !d->selection.empty()) {
      handles = to_values(d->selection);
    } else if (!rest.empty()) {
      auto p = point_arg(0);
      if (!p) return std::unexpected(p.error());
      if (!drawing) return LispValue();
      // The pick radius is wanted in drawing units. A view 100 units high on a canvas of 500
      // pixels makes 0.2 units a pixel, so a pickbox of 3 gives a radius of 0.6. The lower limits
      // of 1 avoid a division by zero and a radius of nothing.
      const double per_pixel = engine::current_view(*d).height / std::max(s->canvas_height, 1.0);
      const double radius = std::max(s->settings.pickbox, 1.0) * per_pixel;
      if (auto h = engine::hit_test_point(*drawing, selection_space(*s, *drawing), p->x, p->y, radius))
        handles.push_back(h->value);
    } else {
      if (!s) return LispValue();
      // The user can't be asked while another command is running, so the answer is nil.
      if (s->running) return LispValue();
      if (auto started = engine::start_command(*s, "select"); !started)
        return fail(started.error().text());
      // The previous selection is what the user selects now, nothing included.
      if (engine::DocumentSlot* now = slot(ctx)) ctx.interp.ssget_previous = std::exchange(now->previous_selection, {});
      // The filter travels along and is applied in the round that takes the finished selection.
      return suspend_for_selection(ctx, 0, filter);
    }
  } else if (mode == "W" || mode == "C") {
    if (rest.size() < 2) return fail("too few arguments");
    auto p0 = point_arg(0);
    if (!p0) return std::unexpected(p0.error());
    auto p1 = point_arg(1);
    if (!p1) return std::unexpected(p1.error());
    if (!drawing) return LispValue();
    // A coordinate that is infinite or undefined is kept out of the box.
    geom::Extents box;
    for (const LispPoint& p : {*p0, *p1})
      if (std::isfinite(p.x) && std::isfinite(p.y)) box.add(geom::Vec2{p.x, p.y});
    handles = to_values(engine::select_entities_in_box(*drawing, selection_space(*s, *drawing), box, mode == "C"));
  } else if (mode == "F" || mode == "WP" || mode == "CP") {
    if (!drawing) return LispValue();
    std::vector<geom::Vec2> pts = rest.empty() ? std::vector<geom::Vec2>{} : lisp_list_points(rest.front());
    // A drawing is reached only through the session's slot, so the session is there whenever
    // drawing is not null.
    const engine::SpaceRef space = selection_space(*s, *drawing);
    handles = to_values(mode == "F" ? engine::select_entities_by_fence(*drawing, space, pts)
                                    : engine::select_by_polygon(*drawing, space, pts, mode == "CP"));
  } else if (mode == "I") {
    if (d) handles = to_values(d->selection);
  } else if (mode == "P") {
    // Applied again after a selection SSGET started: wait while that selection goes on.
    std::optional<std::int32_t> waits = wait_marker(rest);
    // The count goes up by one each round the select command is still active. At the limit the
    // command is cancelled, and the code goes on with whatever previous selection there is.
    if (waits && s && s->running && s->running->name == "select") {
      if (*waits < kSsgetMaxWaits) return suspend_for_selection(ctx, *waits + 1, filter);
      engine::cancel_command(*s);
    }
    // Read before the older selection is put back. The other way round, a user who selected
    // nothing would get the objects of an earlier selection as the answer.
    if (d) handles = to_values(d->previous_selection);
    if (waits) lisp_put_back_previous_selection(ctx.interp, d ? &d->previous_selection : nullptr);
  } else if (mode == "L") {
    const auto& order = entity_order(ctx);
    if (!order.empty()) handles.push_back(order.back());
  } else if (mode == "X") {
    // Takes model space and all layouts, whichever is current, in the order of the stores and not
    // sorted by handle.
    if (drawing) {
      drawing->model.for_each([&](const doc::Entity& e) { handles.push_back(e.handle.value); });
      for (const doc::DrawingLayout& l : drawing->layouts)
        l.entities.for_each([&](const doc::Entity& e) { handles.push_back(e.handle.value); });
    }
  } else {
    return fail("bad argument value: ssget mode " + mode);
  }

  lisp_charge_work(count);
  if (filter) {
    // Each test writes the entity out as a whole data list, so the charge is 100 units a handle
    // and is made before the work. The division keeps the product from overflowing.
    lisp_charge_work(handles.size() > UINT64_MAX / 100 ? UINT64_MAX : 100 * handles.size());
    if (!drawing) return fail(engine::CommandError::no_active_document().text());
    auto parsed = parse_ssget_filter(*filter);
    if (!parsed) return std::unexpected(parsed.error());
    // Removes in place and keeps the order of the rest. A handle with no entity behind it fails
    // the test.
    std::erase_if(handles, [&](std::uint64_t h) {
      const doc::SharedEntity* e = doc::entity_by_handle(*drawing, doc::Handle{h});
      return !e || !ssget_filter_test(filter_data_list(*drawing, **e), *parsed);
    });
  }
  // An empty result is nil, not an empty set, so a routine can test the answer directly.
  if (handles.empty()) return LispValue();
  return new_set(ctx, std::move(handles));
}

// No argument makes an empty set, a name alone makes a set of one, and a name with a set adds to
// that very set, which is also the answer.
LispBuiltinResult bi_ssadd(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 0, 2);
  if (a.empty()) return new_set(ctx, {});
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  if (a.size() == 1) return new_set(ctx, {*h});
  auto s = set_arg(a[1]);
  if (!s) return std::unexpected(s.error());
  {
    // The lock covers search and append together, so two adds at the same time can't both find the
    // handle missing and store it twice.
    std::lock_guard guard((*s)->lock);
    lisp_charge_work((*s)->handles.size());
    if (std::find((*s)->handles.begin(), (*s)->handles.end(), *h) == (*s)->handles.end()) (*s)->handles.push_back(*h);
  }
  return a[1];
}

LispBuiltinResult bi_ssdel(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  auto s = set_arg(a[1]);
  if (!s) return std::unexpected(s.error());
  std::lock_guard guard((*s)->lock);
  lisp_charge_work((*s)->handles.size());
  // Nil tells that the entity was not in the set; otherwise the same set comes back, changed in
  // place.
  if (std::erase((*s)->handles, *h) == 0) return LispValue();
  return a[1];
}

LispBuiltinResult bi_sslength(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  auto s = set_arg(a[0]);
  if (!s) return std::unexpected(s.error());
  std::lock_guard guard((*s)->lock);
  // The count is limited to what a list integer can hold.
  return LispValue::integer(static_cast<std::int32_t>(std::min<std::size_t>((*s)->handles.size(), INT32_MAX)));
}

LispBuiltinResult bi_ssname(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  auto s = set_arg(a[0]);
  if (!s) return std::unexpected(s.error());
  if (!a[1].is_number()) return bad_type("numberp", a[1]);
  double i = a[1].number();
  std::lock_guard guard((*s)->lock);
  // Written as a negation so that an undefined number is refused too. The range is tested as a
  // double, before the cast. In a set of three, 2.9 gives the element at index 2, while 3 and -0.5
  // give nil.
  if (!(i >= 0) || i >= static_cast<double>((*s)->handles.size())) return LispValue();
  return LispValue::ename((*s)->handles[static_cast<std::size_t>(i)]);
}

// Answers the name itself when it is in the set, else nil, so the result serves as a condition.
LispBuiltinResult bi_ssmemb(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  auto h = ename_arg(a[0]);
  if (!h) return std::unexpected(h.error());
  auto s = set_arg(a[1]);
  if (!s) return std::unexpected(s.error());
  std::lock_guard guard((*s)->lock);
  lisp_charge_work((*s)->handles.size());
  return std::find((*s)->handles.begin(), (*s)->handles.end(), *h) == (*s)->handles.end() ? LispValue() : a[0];
}

LispBuiltinResult bi_sssetfirst(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 2);
  // The answer echoes the arguments as they were given, with or without a drawing to
  // select in.
  auto echoed = [&] { return a.size() == 1 ? lisp_list_from_values({a[0]}) : lisp_list_from_values({a[0], a[1]}); };
  // With no document there is nothing to select in, but the call still succeeds.
  if (!slot(ctx)) return echoed();
  // Anything but a selection set as the second argument clears the pick-first set, as no
  // second argument does.
  std::vector<doc::Handle> hs;
  if (a.size() == 2 && a[1].tag() == LispTag::Pickset) {
    // The handles are copied under the lock, which is released at the end of this block, before
    // set_selection runs.
    LispSelectionSet& s = a[1].pickset();
    std::lock_guard guard(s.lock);
    for (std::uint64_t h : s.handles) hs.push_back(doc::Handle{h});
  }
  engine::set_selection(*ctx.session, std::move(hs));
  return echoed();
}

// Answers a list of two whose first element is nil in both cases. The second is a new set with a
// copy of the selection, so SSADD or SSDEL on it doesn't change what is selected.
LispBuiltinResult bi_ssgetfirst(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 0, 0);
  engine::DocumentSlot* d = slot(ctx);
  if (!d || d->selection.empty()) return lisp_list_from_values({LispValue(), LispValue()});
  std::vector<std::uint64_t> hs;
  for (doc::Handle h : d->selection) hs.push_back(h.value);
  return lisp_list_from_values({LispValue(), new_set(ctx, std::move(hs))});
}

}  // namespace quodra::lisp
