// The control channel's handshake. Each side proves that it holds the private control
// token without sending it: the client sends a fresh nonce, the server answers with its
// own and a keyed hash of both, and only a client that found that hash right answers
// with its own. A program that merely holds the port learns nothing it could use.
#pragma once

#include <string>
#include <string_view>

namespace quodra::mcp {

inline constexpr std::string_view kControlHello = "control.hello";
inline constexpr std::string_view kControlAuth = "control.auth";

/// 64 lowercase hexadecimal digits from 32 random bytes.
std::string new_control_nonce();

/// Which side a proof comes from, so that one side's proof never stands for the other's.
enum class ProofSide { Server, Client };

/// HMAC-SHA-256 keyed with the token over the side and both nonces, in hexadecimal.
std::string control_proof(std::string_view token, ProofSide side, std::string_view client_nonce,
                          std::string_view server_nonce);

/// Compares two proofs in time that does not depend on where they differ.
bool proofs_equal(std::string_view a, std::string_view b);

/// A nonce as the handshake takes it: 32 to 128 hexadecimal digits.
bool valid_control_nonce(std::string_view nonce);

}  // namespace quodra::mcp
