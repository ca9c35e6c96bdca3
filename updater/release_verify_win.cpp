#include "release_verify_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "owners_win.h"

namespace {

// The kinds of CNG handle are all void*: each owner knows its release.
template <void (*Release)(void*)>
struct CngTraits {
  static void* Invalid() { return nullptr; }
  static bool Valid(void* h) { return h != nullptr; }
  static void Close(void* h) { Release(h); }
};
void CloseAlgorithm(void* h) { BCryptCloseAlgorithmProvider(h, 0); }
void DestroyKey(void* h) { BCryptDestroyKey(h); }
void DestroyHash(void* h) { BCryptDestroyHash(h); }
using UniqueAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, CngTraits<CloseAlgorithm>>;
using UniqueKey = UniqueHandle<BCRYPT_KEY_HANDLE, CngTraits<DestroyKey>>;
using UniqueHash = UniqueHandle<BCRYPT_HASH_HANDLE, CngTraits<DestroyHash>>;

bool Succeeded(NTSTATUS status) { return status >= 0; }

UniqueAlgorithm OpenAlgorithm(LPCWSTR name) {
  BCRYPT_ALG_HANDLE h = nullptr;
  if (!Succeeded(BCryptOpenAlgorithmProvider(&h, name, nullptr, 0))) return UniqueAlgorithm();
  return UniqueAlgorithm(h);
}

// SHA-256 fed piece by piece; Finish gives an empty digest when any step failed.
class Sha256 {
 public:
  Sha256() : algorithm_(OpenAlgorithm(BCRYPT_SHA256_ALGORITHM)) {
    BCRYPT_HASH_HANDLE h = nullptr;
    if (algorithm_ && Succeeded(BCryptCreateHash(algorithm_.get(), &h, nullptr, 0, nullptr, 0, 0))) hash_.reset(h);
    ok_ = static_cast<bool>(hash_);
  }
  void Add(std::string_view piece) {
    ok_ = ok_ && Succeeded(BCryptHashData(hash_.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(piece.data())),
                                          static_cast<ULONG>(piece.size()), 0));
  }
  void Fail() { ok_ = false; }
  Bytes Finish() {
    Bytes digest(32);
    if (!ok_ || !Succeeded(BCryptFinishHash(hash_.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) {
      return Bytes();
    }
    return digest;
  }

 private:
  UniqueAlgorithm algorithm_;
  UniqueHash hash_;
  bool ok_ = false;
};

}  // namespace

Text FileSha256Hex(const Text& path) {
  UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return Text();
  Sha256 hash;
  std::vector<char> buffer(1 << 20);
  for (DWORD got = 1; got > 0;) {
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      hash.Fail();
      break;
    }
    hash.Add(std::string_view(buffer.data(), got));
  }
  return LowerHex(hash.Finish());
}

bool VerifyP256(const Bytes& publicKey, std::string_view message, const Bytes& signature) {
  if (publicKey.size() != 64 || signature.size() != 64) return false;
  Sha256 hash;
  hash.Add(message);
  Bytes digest = hash.Finish();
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
