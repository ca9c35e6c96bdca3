// Release signing: ECDSA P-256 over "kelvane.exe" LF version LF hex, hex the
// lowercase SHA-256 of the client file. OpenSSL; free of HTTP.
#pragma once

#include <memory>
#include <string>

namespace release {

class SigningKey {
 public:
  virtual ~SigningKey() = default;
  // Reads the PEM private key at path, or makes a new one and stores it
  // there (mode 0600); null with a one-line reason in error.
  static std::unique_ptr<SigningKey> LoadOrCreate(const std::string& path, std::string& error);
  // 128 lowercase hex digits: X then Y of the public key.
  virtual std::string PublicKeyHex() const = 0;
  // Standard base64 of the 64-byte r‖s signature for this file and version.
  virtual std::string Sign(const std::string& version, const std::string& file_bytes) const = 0;
};

}  // namespace release
