#include "release_verify_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "owners_win.h"

namespace {

struct AlgorithmTraits {
  static BCRYPT_ALG_HANDLE Invalid() { return nullptr; }
  static bool Valid(BCRYPT_ALG_HANDLE h) { return h != nullptr; }
  static void Close(BCRYPT_ALG_HANDLE h) { BCryptCloseAlgorithmProvider(h, 0); }
};
using UniqueAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, AlgorithmTraits>;

struct KeyTraits {
  static BCRYPT_KEY_HANDLE Invalid() { return nullptr; }
  static bool Valid(BCRYPT_KEY_HANDLE h) { return h != nullptr; }
  static void Close(BCRYPT_KEY_HANDLE h) { BCryptDestroyKey(h); }
};
using UniqueKey = UniqueHandle<BCRYPT_KEY_HANDLE, KeyTraits>;

struct HashTraits {
  static BCRYPT_HASH_HANDLE Invalid() { return nullptr; }
  static bool Valid(BCRYPT_HASH_HANDLE h) { return h != nullptr; }
  static void Close(BCRYPT_HASH_HANDLE h) { BCryptDestroyHash(h); }
};
using UniqueHash = UniqueHandle<BCRYPT_HASH_HANDLE, HashTraits>;

bool Succeeded(NTSTATUS status) { return status >= 0; }

UniqueAlgorithm OpenAlgorithm(LPCWSTR name) {
  BCRYPT_ALG_HANDLE h = nullptr;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&h, name, nullptr, 0))) return UniqueAlgorithm();
  return UniqueAlgorithm(h);
}

// SHA-256 of what read delivers, piece after piece, until it gives an empty
// piece; empty when anything fails.
template <typename Read>
Bytes Sha256(Read read) {
  const UniqueAlgorithm algorithm = OpenAlgorithm(BCRYPT_SHA256_ALGORITHM);
  BCRYPT_HASH_HANDLE h = nullptr;
  if (!algorithm || !Succeeded(BCryptCreateHash(algorithm.get(), &h, nullptr, 0, nullptr, 0, 0))) return Bytes();
  const UniqueHash hash(h);
  for (;;) {
    std::string_view piece;
    if (!read(&piece)) return Bytes();
    if (piece.empty()) break;
    if (!Succeeded(BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(piece.data())),
                                  static_cast<ULONG>(piece.size()), 0))) {
      return Bytes();
    }
  }
  Bytes digest(32);
  if (!Succeeded(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) return Bytes();
  return digest;
}

}  // namespace

Text FileSha256Hex(const Text& path) {
  UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return Text();
  std::vector<char> buffer(1 << 20);
  return LowerHex(Sha256([&](std::string_view* piece) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    *piece = std::string_view(buffer.data(), got);
    return true;
  }));
}

bool VerifyP256(const Bytes& publicKey, std::string_view message, const Bytes& signature) {
  if (publicKey.size() != 64 || signature.size() != 64) return false;
  bool done = false;
  Bytes digest = Sha256([&](std::string_view* piece) {
    *piece = done ? std::string_view() : message;
    done = true;
    return true;
  });
  if (digest.empty()) return false;

  const UniqueAlgorithm algorithm = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM);
  if (!algorithm) return false;
  Bytes blob(sizeof(BCRYPT_ECCKEY_BLOB));
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob.data(), &header, sizeof header);
  blob.insert(blob.end(), publicKey.begin(), publicKey.end());
  BCRYPT_KEY_HANDLE k = nullptr;
  if (!Succeeded(BCryptImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &k, blob.data(),
                                     static_cast<ULONG>(blob.size()), 0))) {
    return false;
  }
  const UniqueKey key(k);
  Bytes rs = signature;  // the API takes it writable
  return BCryptVerifySignature(key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()), rs.data(),
                               static_cast<ULONG>(rs.size()), 0) == 0;
}

bool ReleaseVerified(const Text& file, const std::optional<ReleaseClaim>& claim, std::string_view publicKeyHex) {
  const std::optional<Bytes> key = ParsePublicKeyHex(publicKeyHex);
  if (!key || !claim || !NotADowngrade(claim->version)) return false;
  const Text digest = FileSha256Hex(file);
  return !digest.empty() && VerifyP256(*key, SignedMessage(claim->version, digest), claim->signature);
}
