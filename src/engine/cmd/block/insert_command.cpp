// The INSERT command.
#include "engine/cmd/block/insert_command.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/header_vars.h"
#include "engine/blocks/block_references.h"
#include "engine/cmd/block/block_calls.h"
#include "engine/files/drawing_file_block.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Runs INSERT and MINSERT as a chain of questions: step_ names the current one, prompt() words it,
// input() checks and stores the answer, and advance() moves to the first value still missing.
// Options taken at the insertion point fill the same optional members as the later questions, so a
// scale or rotation settled early isn't asked again. The block must be chosen first, since that
// fixes which attributes are requested and how the scale is asked. When nothing is missing,
// advance() inserts the reference, then arrays or explodes it. insert_preview() draws from the
// same members without changing them.
StepResult fail(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

const std::string* typed(const CommandInput& in) {
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  return t ? &t->text : nullptr;
}
const std::string* keyword(const CommandInput& in) {
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  return k ? &k->text : nullptr;
}
std::optional<geom::Vec2> point_of(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return geom::Vec2{p->x, p->y};
  return std::nullopt;
}
bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }

// Borrowed from the session's slot. An edit may put another drawing there, so each step fetches it
// anew and nobody keeps the pointer across steps.
const doc::Drawing* active(Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

std::expected<double, CommandError> factor(std::string_view text) { return parse_nonzero_factor(text); }

std::expected<double, CommandError> typed_angle(Session& session, std::string_view text) {
  const doc::Drawing* d = active(session);
  const AngleSettings settings = d ? angle_settings(d->header) : AngleSettings{};
  std::optional<double> a = parse_angle_text(settings, text);
  if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::message(std::string(angle_required())));
  return *a;
}

// "name=path", or a path (a slash, or a drawing extension) that names no block. Without
// a name before the '=' the text is a block name, as any other that is not a path.
std::optional<FileBlockReference> parse_file_block_reference(const doc::Drawing* d, std::string_view text) {
  text = base::trim_unicode(text);
  // "A=b.dwg" gives block A from b.dwg; the first '=' splits, so later ones belong to the path.
  if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
    std::string name(base::trim_unicode(text.substr(0, eq)));
    std::string path(base::trim_unicode(text.substr(eq + 1)));
    if (name.empty()) return std::nullopt;
    if (path.empty()) path = name;
    return FileBlockReference{std::move(name), std::move(path), true};
  }
  const std::string lower = base::ascii_to_lower(text);
  const bool looks_like_file = text.find_first_of("/\\") != std::string_view::npos || lower.ends_with(".dwg") ||
                               lower.ends_with(".dxf");
  if (!looks_like_file || (d && doc::block_by_name(*d, text))) return std::nullopt;
  // The block takes its name from the path, without the user saying so; the false flag makes
  // block_name_step ask before it replaces a block of that name.
  return FileBlockReference{path_file_stem(text), std::string(text), false};
}

}  // namespace

// The corner's offset from the point becomes the X and Y factors, sign included: from (10,10) the
// corner (8,7) gives -2 and -3, which mirrors the block. A missing point counts as the origin.
std::expected<geom::Vec2, CommandError> corner_scale_factors(std::optional<geom::Vec2> point, geom::Vec2 corner) {
  const geom::Vec2 p = point.value_or(geom::Vec2{0, 0});
  const geom::Vec2 d{corner.x - p.x, corner.y - p.y};
  if (std::fabs(d.x) < 1e-12 || std::fabs(d.y) < 1e-12)
    return std::unexpected(CommandError::message("The corner must not be level with the insertion point."));
  return d;
}

// Builds the question from the current state and changes nothing. input() doesn't read the
// defaults set here but works out its own value for Enter, so a default changed here must be
// changed there as well.
Prompt InsertCommand::prompt(Session& session) {
  const geom::Vec2 origin = point_.value_or(geom::Vec2{0, 0});
  auto number = [](std::string_view text, std::string_view fallback) {
    Prompt p = new_prompt(text, false, true, true, false, true);
    p.default_keyword = std::string(fallback);
    return p;
  };
  // A number, or a point seen from the insertion point.
  auto pointed = [&](Prompt p) {
    p.point = true;
    p.base_point = origin;
    return p;
  };
  switch (step_) {
    case InsertStep::BlockName: {
      Prompt p = prompt_with_keywords(new_prompt("Enter block name", false, false, true, false, true), {"?"});
      if (const doc::Drawing* d = active(session))
        if (std::string n = doc::header_text_or(d->header, "INSNAME", ""); !n.empty()) p.default_keyword = n;
      return p;
    }
    case InsertStep::ConfirmRedefine:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Block \"" + (pending_file_ ? pending_file_->block : "") +
                                              "\" already exists. Redefine it?",
                                          false, false, false, false, true),
                               {"Yes", "No"}),
          "N");
    case InsertStep::InsertionPoint:
      return prompt_with_keywords(new_prompt("Specify insertion point", true, false, false, false, true),
                                  {"Basepoint", "Scale", "X", "Y", "Z", "Rotate"});
    case InsertStep::BasePoint:
      return new_prompt("Specify base point", true, false, false, false, true);
    case InsertStep::UniformScale:
      return number("Specify scale factor for XYZ axes", "1");
    case InsertStep::AxisScale:
      return number(std::string("Specify ") + (axis_ == 0 ? "X" : axis_ == 1 ? "Y" : "Z") + " scale factor", "1");
    case InsertStep::RotationOption:
      return number("Specify rotation angle", "0");
    case InsertStep::XScale: {
      Prompt p = new_prompt(xyz_ ? "Specify X scale factor" : "Enter X scale factor, specify opposite corner", true,
                            true, true, false, true);
      p = prompt_with_keywords(std::move(p), xyz_ ? std::vector<std::string>{"Corner"}
                                                  : std::vector<std::string>{"Corner", "XYZ"});
      p.default_keyword = "1";
      p.base_point = origin;
      return p;
    }
    case InsertStep::OppositeCorner: {
      Prompt p = new_prompt("Specify opposite corner", true, false, false, false, true);
      p.base_point = origin;
      p.rectangle = true;
      return p;
    }
    case InsertStep::YScale:
      return number("Enter Y scale factor", "use X scale factor");
    case InsertStep::ZScale:
      return number("Specify Z scale factor or", "use X scale factor");
    case InsertStep::Rotation:
      return pointed(number("Specify rotation angle", "0"));
    case InsertStep::Rows:
      return number("Enter number of rows (---)", "1");
    case InsertStep::Columns:
      return number("Enter number of columns (|||)", "1");
    case InsertStep::RowSpacing:
      return pointed(number("Enter distance between rows or specify unit cell (---)", "1"));
    case InsertStep::ColumnSpacing:
      return number("Specify distance between columns (|||)", "1");
    case InsertStep::AttributeValue: {
      const PendingAttribute* a = attribute_index_ < attributes_.size() ? &attributes_[attribute_index_] : nullptr;
      Prompt p = new_prompt(a ? a->prompt : "", false, false, true, false, true);
      p.literal_text = true;
      if (a) p.default_keyword = a->default_value;
      // With ATTDIA on the remaining values are offered together: the request shrinks as
      // each is taken, so an answer asked again shows it was refused.
      if (a && dialog_) {
        BlockAttributesRequest r{block_.value_or(""), {}};
        for (std::size_t i = attribute_index_; i < attributes_.size(); ++i)
          r.entries.push_back({attributes_[i].tag, attributes_[i].prompt, attributes_[i].default_value});
        p.attributes = std::move(r);
      }
      return p;
    }
    case InsertStep::VerifyAttributes: {
      const PendingAttribute* a = verify_.empty() ? nullptr : &attributes_.at(verify_.front());
      Prompt p = new_prompt(a ? a->prompt : "", false, false, true, false, true);
      p.literal_text = true;
      if (a) {
        // Offers the answer from the first pass; the definition's value stands in when there is
        // none.
        auto it = values_.find(a->tag);
        p.default_keyword = it != values_.end() ? it->second : a->default_value;
      }
      return p;
    }
  }
  return new_prompt("", false, false, false, false, true);
}

// Accepts a defined block and loads what the later questions need from it. Both refusals come
// before the command's members change, so the name question stands and another name can follow.
StepResult InsertCommand::choose_insert_block(Session& session, const std::string& name) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::SharedBlock block = doc::block_by_name(*slot->drawing, name);
  if (!block) return fail("Block \"" + name + "\" not found.");
  if (explode_ && !block->explodable)
    return fail("Block \"" + block->name + "\" can't be exploded: its definition doesn't allow exploding.");
  const InsertionUnitScale scale = insertion_unit_scale(*slot->drawing, *block);
  if (std::optional<std::string> units = block_units_message(scale.source, scale.target, scale.factor))
    session_echo(session, *units);
  block_ = block->name;
  uniform_ = block->scale_uniformly;
  // `block` shares ownership of the definition, so it stays usable although this call may replace
  // the slot's drawing. The name stored is the definition's, not the spelling typed.
  doc::set_header_text(doc::drawing_make_mut(slot->drawing).header, "INSNAME", block->name);
  dialog_ = doc::header_int_or(slot->drawing->header, "ATTDIA", 0) == 1;
  attributes_.clear();
  verify_.clear();
  if (!explode_ && session.settings.attreq)
    block->entities.for_each([&](const doc::Entity& e) {
      if (std::optional<PendingAttribute> pending = pending_attribute(e)) attributes_.push_back(std::move(*pending));
    });
  if (!dialog_)
    for (std::size_t i = 0; i < attributes_.size(); ++i)
      if (attributes_[i].verify) verify_.push_back(i);
  step_ = InsertStep::InsertionPoint;
  return Step::Continue;
}

// Turns an attribute definition into a question, or into nothing for other entities and for
// constant and preset attributes. The prompt is trimmed just to see whether it is blank: "  "
// falls back to the tag, while other text keeps its spaces.
std::optional<PendingAttribute> pending_attribute(const doc::Entity& entity) {
  const doc::AttDef* def = entity.kind.get_if<doc::AttDef>();
  if (!def || def->constant || def->modes.preset) return std::nullopt;
  const std::string_view prompt = base::trim_ascii(def->prompt);
  return PendingAttribute{def->tag, prompt.empty() ? def->tag : def->prompt, def->text.value, def->modes.verify};
}

StepResult InsertCommand::from_file(Session& session, const FileBlockReference& ref) {
  std::expected<std::string, CommandError> stored = define_block_from_file(session, ref.block, ref.path);
  if (!stored) return fail(stored.error().text());
  return choose_insert_block(session, *stored);
}

// Takes a typed name, Enter for the last one used, or "?"; a click is ignored. After that the
// order matters: the star is removed first, so that "*A=b.dwg" is still read as a file reference.
StepResult InsertCommand::block_name_step(Session& session, const CommandInput& in) {
  std::string name;
  if (const std::string* t = typed(in)) {
    name = std::string(base::trim_ascii(*t));
  } else if (is_enter(in)) {
    const doc::Drawing* d = active(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    name = doc::header_text_or(d->header, "INSNAME", "");
  } else if (const std::string* k = keyword(in); k && *k == "?") {
    name = "?";
  } else {
    return Step::Continue;
  }
  if (name == "?") {
    const doc::Drawing* d = active(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    std::string list;
    for (const auto& [key, block] : d->blocks) list += (list.empty() ? "" : ", ") + key;
    session_echo(session, "Defined blocks: " + list);
    return Step::Continue;
  }
  if (array_ && name.starts_with('*')) return fail("An array of references can't be exploded.");
  // Set anew for each name, so a star on a refused name doesn't carry over to the next.
  explode_ = name.starts_with('*');
  if (explode_) name = std::string(base::trim_ascii(std::string_view(name).substr(1)));
  const doc::Drawing* d = active(session);
  std::optional<FileBlockReference> file = parse_file_block_reference(d, name);
  if (!file) return choose_insert_block(session, name);
  // "parts/door.dwg" asks first when a block door exists; "DOOR=new.dwg" names the block outright
  // and redefines it without a question.
  if (!file->explicit_name && d && doc::block_by_name(*d, file->block)) {
    pending_file_ = std::move(file);
    step_ = InsertStep::ConfirmRedefine;
    return Step::Continue;
  }
  return from_file(session, *file);
}

// Asks for the first value still missing, in a fixed order, and inserts when none is. input()
// calls it after storing an answer; the insertion point must be set by then.
StepResult InsertCommand::advance(Session& session) {
  if (!scale_) {
    step_ = uniform_ || explode_ ? InsertStep::UniformScale : InsertStep::XScale;
    return Step::Continue;
  }
  if (!rotation_) {
    step_ = InsertStep::Rotation;
    return Step::Continue;
  }
  if (array_) {
    if (!rows_) return step_ = InsertStep::Rows, StepResult(Step::Continue);
    if (!columns_) return step_ = InsertStep::Columns, StepResult(Step::Continue);
    // Spacing matters from the second row on: 1 row by 4 columns skips this question and asks for
    // the column spacing.
    if (!row_spacing_ && *rows_ > 1) return step_ = InsertStep::RowSpacing, StepResult(Step::Continue);
    if (!column_spacing_ && *columns_ > 1) return step_ = InsertStep::ColumnSpacing, StepResult(Step::Continue);
  }
  const std::size_t n = attributes_.size();
  // Verification waits until each requested attribute has had its first answer. step_ still shows
  // the previous question here, so the heading is echoed once, on entry.
  if (attribute_index_ >= n && !verify_.empty()) {
    if (step_ != InsertStep::VerifyAttributes) session_echo(session, "Verify attribute values");
    step_ = InsertStep::VerifyAttributes;
    return Step::Continue;
  }
  // Must run before step_ is set below, or the heading would never appear.
  if (step_ != InsertStep::AttributeValue && attribute_index_ == 0 && n > 0 && !dialog_)
    session_echo(session, "Enter attribute values");
  step_ = InsertStep::AttributeValue;
  if (attribute_index_ < n) return Step::Continue;
  if (!block_ || !point_) return Step::Continue;
  Json values = Json::object();
  for (const auto& [tag, value] : values_) values[tag] = value;
  // Without a Z factor the size of X is used: corner factors -2 and -3 give Z 2.
  const ReferencePlacement place{*point_, {scale_->x, scale_->y, z_factor_.value_or(std::fabs(scale_->x))}, *rotation_,
                                 base_point_};
  std::expected<doc::Handle, CommandError> h = insert_block(session, *block_, place, values);
  if (!h) return std::unexpected(h.error());
  // The array is set on the reference just made, so it needs the handle. A single row or column
  // may never have been asked its spacing, and then gets 0.
  if (array_)
    if (auto r = set_reference_array(session, *h, rows_.value_or(1), columns_.value_or(1), row_spacing_.value_or(0),
                                     column_spacing_.value_or(0));
        !r)
      return std::unexpected(r.error());
  // Last, because exploding works on the finished reference. block_name_step refuses a star for
  // arrays, so this never meets an arrayed one.
  if (explode_)
    if (HandlerResult parts = explode_new_reference(session, *h); !parts) return std::unexpected(parts.error());
  return Step::Done;
}

// The corner settles X and Y at once. In XYZ mode Z is still open, and x_factor_ is kept because
// Enter at that question takes its absolute value.
StepResult InsertCommand::after_corner(Session& session, geom::Vec2 corner) {
  std::expected<geom::Vec2, CommandError> f = corner_scale_factors(point_, corner);
  if (!f) return std::unexpected(f.error());
  scale_ = *f;
  if (xyz_) {
    x_factor_ = f->x;
    step_ = InsertStep::ZScale;
    return Step::Continue;
  }
  return advance(session);
}

// An empty `v` stands for Enter, and each case puts in its own default. The text is checked before
// the switch, so a refused factor changes nothing.
StepResult InsertCommand::factor_step(Session& session, const CommandInput& in) {
  const std::string* t = typed(in);
  if (!t && !is_enter(in)) return Step::Continue;
  std::optional<double> v;
  if (t) {
    std::expected<double, CommandError> f = factor(*t);
    if (!f) return std::unexpected(f.error());
    v = *f;
  }
  switch (step_) {
    // Reached both as an option before the point is known and as a question after it, hence the
    // two ways out. -2 gives X and Y -2 but Z 2.
    case InsertStep::UniformScale: {
      const double s = v.value_or(1.0);
      scale_ = geom::Vec2{s, s};
      z_factor_ = std::fabs(s);
      presets_ = {s, s, std::fabs(s)};
      if (point_) return advance(session);
      step_ = InsertStep::InsertionPoint;
      return Step::Continue;
    }
    // Presets add up over several visits: X 2, then Y 3, gives scale 2, 3, 1. One axis is enough
    // to settle the scale; the others count as 1.
    case InsertStep::AxisScale:
      if (axis_ <= 2) presets_[axis_] = v.value_or(1.0);
      scale_ = geom::Vec2{presets_[0].value_or(1.0), presets_[1].value_or(1.0)};
      z_factor_ = presets_[2] ? std::fabs(*presets_[2]) : 1.0;
      step_ = InsertStep::InsertionPoint;
      return Step::Continue;
    case InsertStep::YScale:
      scale_ = geom::Vec2{x_factor_.value_or(1.0), v.value_or(x_factor_.value_or(1.0))};
      if (xyz_) {
        step_ = InsertStep::ZScale;
        return Step::Continue;
      }
      return advance(session);
    case InsertStep::ZScale:
      z_factor_ = v ? *v : std::fabs(x_factor_.value_or(1.0));
      return advance(session);
    default:
      return Step::Continue;
  }
}

StepResult InsertCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  switch (step_) {
    case InsertStep::BlockName:
      return block_name_step(session, in);
    case InsertStep::ConfirmRedefine: {
      if (!pending_file_) return Step::Continue;
      const std::string* w = keyword(in) ? keyword(in) : typed(in);
      if (!w && !is_enter(in)) return Step::Continue;
      // Moved out, and the step set back, before anything can fail, so a file that can't be read
      // leads to the name question and not to this one again. On success choose_insert_block moves
      // on.
      FileBlockReference ref = std::move(*pending_file_);
      pending_file_.reset();
      step_ = InsertStep::BlockName;
      // Any word that doesn't start with y, and Enter, keeps the existing block and inserts that.
      if (w && base::ascii_to_lower(base::trim_ascii(*w)).starts_with('y')) return from_file(session, ref);
      return choose_insert_block(session, ref.block);
    }
    case InsertStep::InsertionPoint: {
      if (std::optional<geom::Vec2> p = point_of(in)) {
        point_ = *p;
        return advance(session);
      }
      const std::string* k = keyword(in);
      if (!k) return Step::Continue;
      const std::string w = base::ascii_to_lower(*k);
      if (w == "basepoint") {
        // Remembers where the cursor stood when the option was chosen; the point picked next is
        // measured from there.
        option_point_ = session.cursor_point;
        step_ = InsertStep::BasePoint;
      } else if (w == "scale") {
        step_ = InsertStep::UniformScale;
      } else if (w == "rotate") {
        step_ = InsertStep::RotationOption;
      } else if (w == "x" || w == "y" || w == "z") {
        axis_ = static_cast<unsigned>(w[0] - 'x');
        step_ = InsertStep::AxisScale;
      }
      return Step::Continue;
    }
    case InsertStep::BasePoint: {
      std::optional<geom::Vec2> p = point_of(in);
      if (!p) return Step::Continue;
      const doc::Drawing* d = active(session);
      if (!d) return std::unexpected(CommandError::no_active_document());
      doc::SharedBlock block = block_ ? doc::block_by_name(*d, *block_) : nullptr;
      const geom::Vec2 b = block ? block->base_point.xy() : geom::Vec2{0, 0};
      const geom::Vec2 c = option_point_.value_or(geom::Vec2{0, 0});
      // The preview has the block's base point at c, so the pick lies p - c away from it. With
      // base (1,0), c (10,10) and a pick at (12,10), the new base is (3,0).
      base_point_ = geom::Vec2{p->x - c.x + b.x, p->y - c.y + b.y};
      step_ = InsertStep::InsertionPoint;
      return Step::Continue;
    }
    case InsertStep::UniformScale:
    case InsertStep::AxisScale:
    case InsertStep::YScale:
    case InsertStep::ZScale:
      return factor_step(session, in);
    case InsertStep::RotationOption: {
      if (const std::string* t = typed(in)) {
        std::expected<double, CommandError> a = typed_angle(session, *t);
        if (!a) return std::unexpected(a.error());
        rotation_ = *a;
      } else if (is_enter(in)) {
        rotation_ = 0.0;
      } else {
        return Step::Continue;
      }
      step_ = InsertStep::InsertionPoint;
      return Step::Continue;
    }
    case InsertStep::XScale: {
      if (std::optional<geom::Vec2> p = point_of(in)) return after_corner(session, *p);
      if (const std::string* k = keyword(in)) {
        const std::string w = base::ascii_to_lower(*k);
        if (w == "corner") step_ = InsertStep::OppositeCorner;
        if (w == "xyz") xyz_ = true;
        return Step::Continue;
      }
      if (const std::string* t = typed(in)) {
        std::expected<double, CommandError> f = factor(*t);
        if (!f) return std::unexpected(f.error());
        x_factor_ = *f;
      } else if (is_enter(in)) {
        x_factor_ = 1.0;
      } else {
        return Step::Continue;
      }
      step_ = InsertStep::YScale;
      return Step::Continue;
    }
    case InsertStep::OppositeCorner: {
      std::optional<geom::Vec2> p = point_of(in);
      return p ? after_corner(session, *p) : StepResult(Step::Continue);
    }
    case InsertStep::Rotation: {
      if (std::optional<geom::Vec2> p = point_of(in)) {
        const geom::Vec2 o = point_.value_or(geom::Vec2{0, 0});
        double a = std::atan2(p->y - o.y, p->x - o.x);
        a = std::fmod(a, 2 * std::numbers::pi);
        if (a < 0) a += 2 * std::numbers::pi;
        // Adding 2π to a tiny negative angle can round to 2π itself; that becomes 0, to keep the
        // range half open.
        rotation_ = std::isfinite(a) && a < 2 * std::numbers::pi ? a : 0.0;
      } else if (const std::string* t = typed(in)) {
        std::expected<double, CommandError> a = typed_angle(session, *t);
        if (!a) return std::unexpected(a.error());
        rotation_ = *a;
      } else {
        rotation_ = 0.0;
      }
      return advance(session);
    }
    case InsertStep::Rows:
    case InsertStep::Columns: {
      std::uint64_t count = 1;
      if (const std::string* t = typed(in)) {
        std::optional<double> v = parse_distance(*t);
        // The floor test turns away 2.5 and also NaN, which passes both range tests but is unequal
        // to itself.
        if (!v || *v < 1 || *v > double(kMaxArrayCount) || std::floor(*v) != *v)
          return fail("Requires a whole number from 1 to " + std::to_string(kMaxArrayCount) + ".");
        count = static_cast<std::uint64_t>(*v);
      } else if (!is_enter(in)) {
        return Step::Continue;
      }
      (step_ == InsertStep::Rows ? rows_ : columns_) = static_cast<std::uint32_t>(count);
      return advance(session);
    }
    case InsertStep::RowSpacing:
    case InsertStep::ColumnSpacing: {
      double spacing = 1.0;
      // A click answers both spacings, so the column question is skipped: a cell corner at (5,2)
      // from (0,0) gives rows 2 apart and columns 5. Offsets keep their sign. At the column
      // question a click is ignored.
      if (std::optional<geom::Vec2> p = point_of(in); p && step_ == InsertStep::RowSpacing) {
        // A unit cell: its height separates the rows and its width the columns.
        const geom::Vec2 o = point_.value_or(geom::Vec2{0, 0});
        row_spacing_ = p->y - o.y;
        column_spacing_ = p->x - o.x;
        return advance(session);
      }
      if (const std::string* t = typed(in)) {
        std::optional<double> v = parse_distance(*t);
        if (!v || !std::isfinite(*v)) return fail(std::string(distance_required()));
        spacing = *v;
      } else if (!is_enter(in)) {
        return Step::Continue;
      }
      (step_ == InsertStep::RowSpacing ? row_spacing_ : column_spacing_) = spacing;
      return advance(session);
    }
    case InsertStep::AttributeValue: {
      // Nothing is left to answer here when an insertion failed, so the next input tries it again.
      if (attribute_index_ >= attributes_.size()) return advance(session);
      const PendingAttribute& a = attributes_[attribute_index_];
      const std::string* t = typed(in);
      // Answers are kept by tag, so attributes with the same tag share the last one given. An
      // empty text is stored as it is; Enter takes the default.
      values_[a.tag] = t ? *t : a.default_value;
      ++attribute_index_;
      return advance(session);
    }
    case InsertStep::VerifyAttributes: {
      if (verify_.empty()) return advance(session);
      const std::string* t = typed(in);
      if (!t && !is_enter(in)) return Step::Continue;
      const PendingAttribute& a = attributes_.at(verify_.front());
      if (t) values_[a.tag] = *t;
      else if (!values_.contains(a.tag)) values_[a.tag] = a.default_value;
      verify_.erase(verify_.begin());
      return advance(session);
    }
  }
  return Step::Continue;
}

// MINSERT is the same command with the array flag on: it adds the row, column and spacing
// questions and refuses names with a star.
std::expected<CommandPtr, CommandError> new_minsert_command(Session&) {
  return CommandPtr(std::make_unique<InsertCommand>(true));
}

std::vector<doc::Entity> InsertCommand::preview_entities(Session& session, geom::Vec2 cursor) {
  return insert_preview(session, cursor);
}

// Builds a reference that isn't in the drawing, from the answers so far plus the cursor for the
// one being asked. There is nothing to show until a block is chosen.
std::vector<doc::Entity> InsertCommand::insert_preview(Session& session, geom::Vec2 cursor) const {
  const doc::Drawing* d = active(session);
  doc::SharedBlock block = d && block_ ? doc::block_by_name(*d, *block_) : nullptr;
  if (!block) return {};
  ReferencePlacement place;
  // Scale and rotation are left at their defaults here, as the base point step adds the picked
  // offset to the base point without undoing either.
  if (step_ == InsertStep::BasePoint) {
    place.at = option_point_.value_or(block->base_point.xy());
  } else {
    place.at = point_.value_or(cursor);
    geom::Vec2 s{1, 1};
    if (scale_) {
      s = *scale_;
    } else if (step_ == InsertStep::XScale || step_ == InsertStep::OppositeCorner) {
      const geom::Vec2 off{cursor.x - place.at.x, cursor.y - place.at.y};
      // Level with the point there is no usable factor, and the preview stays at 1 where the click
      // would be refused.
      if (std::fabs(off.x) >= 1e-12 && std::fabs(off.y) >= 1e-12) s = off;
    } else if (presets_[0] && presets_[0] == presets_[1]) {
      s = {*presets_[0], *presets_[0]};
    }
    double rotation = rotation_.value_or(0.0);
    if (!rotation_ && step_ == InsertStep::Rotation) {
      const double a = std::atan2(cursor.y - place.at.y, cursor.x - place.at.x);
      rotation = std::isfinite(a) ? (a < 0 ? a + 2 * std::numbers::pi : a) : 0.0;
    }
    // The unit factor multiplies the user's: an inch block in a millimeter drawing with X 2 shows
    // at 2 * 25.4 = 50.8. advance() hands its factors over without it.
    const double f = insertion_unit_scale(*d, *block).factor;
    place.scale = {s.x * f, s.y * f, z_factor_.value_or(std::fabs(s.x)) * f};
    place.rotation = rotation;
    place.base_point = base_point_;
  }
  return {doc::new_entity_with_defaults(new_insert_record(*block, place), doc::Handle{})};
}

}  // namespace quodra::engine
