/*
 * Makes the nonces and keyed proofs that the two ends of the control handshake exchange, and
 * checks them. Proofs and nonces are written as lowercase hexadecimal by one helper, so proofs
 * over the same token, side and nonces match character for character. Nothing is kept between
 * calls: the caller holds both nonces until the last proof is checked.
 */
#include "mcp/control_handshake.h"

#include <sodium.h>

#include <fmt/format.h>

namespace quodra::mcp {

namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) out += fmt::format("{:02x}", bytes[i]);
  return out;
}

}  // namespace

std::string new_control_nonce() {
  if (sodium_init() < 0) std::abort();  // no random source: nothing safe can be done
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

std::string control_proof(std::string_view token, ProofSide side, std::string_view client_nonce,
                          std::string_view server_nonce) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  // A valid nonce cannot contain a line feed, so different pairs of nonces never run together into
  // the same message.
  const std::string message = fmt::format("quodra-control/{}\n{}\n{}", side == ProofSide::Server ? "server" : "client",
                                          client_nonce, server_nonce);
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_final(&state, mac);
  // The state is derived from the token, so it is wiped before the stack is reused.
  sodium_memzero(&state, sizeof state);
  return hex(mac, sizeof mac);
}

bool proofs_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool valid_control_nonce(std::string_view nonce) {
  if (nonce.size() < 32 || nonce.size() > 128) return false;
  for (char c : nonce)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace quodra::mcp
