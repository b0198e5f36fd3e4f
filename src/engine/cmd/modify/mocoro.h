// Move/Copy/Rotate: one set of objects moved, copied, rotated and scaled several times in
// a row about a running base point, by structured call and at the command line.
#pragma once

#include <cstddef>
#include <expected>
#include <variant>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct MocoroOp {
  struct Move {
    geom::Vec2 to;
  };
  struct Copy {
    geom::Vec2 to;
  };
  struct Rotate {
    double angle = 0;  // radians, counter-clockwise
  };
  struct Scale {
    double factor = 1;
  };
  struct Base {
    geom::Vec2 point;
  };
  std::variant<Move, Copy, Rotate, Scale, Base> v;
};

/// One element of `ops` at a position (for the message).
std::expected<MocoroOp, CommandError> parse_mocoro_op(std::size_t index, const Json& element);

/// Applies one operation to the objects about the base (which a Move and a Base move);
/// the handles of the copies a Copy made.
std::expected<std::vector<doc::Handle>, CommandError> apply_mocoro_op(Session& session,
                                                                     const std::vector<doc::Handle>& handles,
                                                                     geom::Vec2& base, const MocoroOp& op);

/// {handles?, base, ops: [...]} → {"handles": [...]} of every copy.
HandlerResult mocoro_api(Session& session, const Json& args);

std::expected<CommandPtr, CommandError> mocoro_command_factory(Session& session);

}  // namespace quodra::engine
