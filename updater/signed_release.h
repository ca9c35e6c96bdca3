// What a signed version page promises about the new client. The deployment
// signs (ECDSA P-256 with SHA-256, signature r‖s) the UTF-8 bytes of
// "kelvane.exe" LF version LF hex, hex the lowercase SHA-256 of the client
// file, and puts the base64 of the signature on the page as 签名【…】.
// This is the part that needs no platform; the cryptography is Windows'.
#pragma once

#include <optional>
#include <string_view>

#include "text.h"

// The version these programs were built as: no signed release older than
// it may replace them.
constexpr char kProgramsVersion[] = "1.3";

// Standard base64 with its padding; nullopt for any other text.
std::optional<Bytes> DecodeBase64(std::string_view text);

Text LowerHex(const Bytes& bytes);

// 128 hex digits, X then Y of an uncompressed P-256 point: 64 bytes.
std::optional<Bytes> ParsePublicKeyHex(std::string_view hex);

// The bytes that are signed; version is UTF-8.
Text SignedMessage(std::string_view version, std::string_view fileDigestHex);

// Versions as dotted decimal numbers ("1.10" after "1.9", "1.3" equal to
// "1.3.0"): negative, zero or positive; nullopt when either is anything else.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

struct ReleaseClaim {
  Text version;     // UTF-8, as it was signed
  Bytes signature;  // 64 bytes, r‖s
};

// The version and signature of a version page already in code page 936.
// nullopt without 签名【】 or when it is not base64 of 64 bytes.
std::optional<ReleaseClaim> ReadReleaseClaim(std::string_view page);

// Whether a release of that version may replace programs built as
// builtVersion: not older, and a version that can be ordered at all.
bool NotADowngrade(std::string_view version, std::string_view builtVersion = kProgramsVersion);
