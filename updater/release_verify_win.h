// The check a new client file passes before it may become the client:
// Windows' CNG verifies the deployment's signature (see signed_release.h).
#pragma once

#include <optional>
#include <string_view>

#include "signed_release.h"
#include "text.h"

// Lowercase hex SHA-256 of the file; empty when it cannot be read.
Text FileSha256Hex(const Text& path);

// Whether signature (64 bytes r‖s) is an ECDSA P-256 signature with SHA-256
// of message by publicKey (64 bytes X‖Y).
bool VerifyP256(const Bytes& publicKey, std::string_view message, const Bytes& signature);

// Whether the file is the release the page's claim signs under the key
// (128 hex digits): signed by it, with this file's digest, for a version no
// older than the programs'. False without a claim or with a malformed key.
bool ReleaseVerified(const Text& file, const std::optional<ReleaseClaim>& claim, std::string_view publicKeyHex);
