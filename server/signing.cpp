#include "signing.h"

#include <fcntl.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace release {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using MdContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using EcdsaSig = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kCoordinate = 32;  // bytes of one P-256 number

std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < n; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0xF];
  }
  return hex;
}

// Appends the number as exactly 32 big-endian bytes; false when it is larger.
bool AppendCoordinate(const BIGNUM* n, std::string& out) {
  unsigned char bytes[kCoordinate];
  if (BN_bn2binpad(n, bytes, kCoordinate) != static_cast<int>(kCoordinate)) return false;
  out.append(reinterpret_cast<const char*>(bytes), kCoordinate);
  return true;
}

bool IsP256(EVP_PKEY* key) {
  char group[64] = "";
  return EVP_PKEY_is_a(key, "EC") &&
         EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) &&
         std::strcmp(group, SN_X9_62_prime256v1) == 0;
}

std::string Base64(const std::string& bytes) {
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), n < 0 ? 0 : n);
}

class OpenSslKey final : public SigningKey {
 public:
  explicit OpenSslKey(Pkey key) : key_(std::move(key)) {}

  std::string PublicKeyHex() const override {
    BIGNUM* x = nullptr;
    BIGNUM* y = nullptr;
    EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_EC_PUB_X, &x);
    EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_EC_PUB_Y, &y);
    const Bignum ownX(x), ownY(y);
    std::string point;
    if (!x || !y || !AppendCoordinate(x, point) || !AppendCoordinate(y, point)) return std::string();
    return Hex(reinterpret_cast<const unsigned char*>(point.data()), point.size());
  }

  std::string Sign(const std::string& version, const std::string& file_bytes) const override {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (!EVP_Digest(file_bytes.data(), file_bytes.size(), digest, &digestSize, EVP_sha256(), nullptr)) {
      return std::string();
    }
    const std::string message = "kelvane.exe\n" + version + "\n" + Hex(digest, digestSize);
    MdContext context(EVP_MD_CTX_new());
    std::size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
      return std::string();
    }
    std::vector<unsigned char> der(size);
    if (EVP_DigestSign(context.get(), der.data(), &size, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
      return std::string();
    }
    // OpenSSL writes the DER sequence of r and s; the page carries r‖s.
    const unsigned char* at = der.data();
    const EcdsaSig signature(d2i_ECDSA_SIG(nullptr, &at, static_cast<long>(size)));
    if (!signature) return std::string();
    std::string rs;
    if (!AppendCoordinate(ECDSA_SIG_get0_r(signature.get()), rs) ||
        !AppendCoordinate(ECDSA_SIG_get0_s(signature.get()), rs)) {
      return std::string();
    }
    return Base64(rs);
  }

 private:
  Pkey key_;
};

Pkey ReadKey(const std::string& path, std::string& error) {
  File f(std::fopen(path.c_str(), "r"));
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // An encrypted key is refused rather than asked for its pass phrase.
  auto noPassphrase = [](char*, int, int, void*) { return 0; };
  Pkey key(PEM_read_PrivateKey(f.get(), nullptr, noPassphrase, nullptr));
  if (!key) {
    error = path + ": not a PEM private key";
  } else if (!IsP256(key.get())) {
    error = path + ": not an ECDSA P-256 key";
    key.reset();
  }
  return key;
}

// A new key, readable by the owner alone. It is written whole under a
// private name and then linked into place, so that a second process starting
// at the same moment reads either no key or the whole one, never half; the
// loser of that race takes the winner's key.
Pkey CreateKey(const std::string& path, std::string& error) {
  Pkey key(EVP_EC_gen(SN_X9_62_prime256v1));
  if (!key) {
    error = "cannot make a P-256 key";
    return nullptr;
  }
  const std::string temp = path + ".new." + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  File f(fdopen(fd, "w"));
  if (!f) {
    close(fd);
    unlink(temp.c_str());
    error = path + ": cannot write";
    return nullptr;
  }
  const bool written = PEM_write_PrivateKey(f.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
                       std::fflush(f.get()) == 0 && fsync(fd) == 0;
  if (std::fclose(f.release()) != 0 || !written) {
    unlink(temp.c_str());
    error = path + ": cannot write";
    return nullptr;
  }
  const int linked = link(temp.c_str(), path.c_str());
  const int why = errno;
  unlink(temp.c_str());
  if (linked != 0 && why == EEXIST) return ReadKey(path, error);
  if (linked != 0) {
    error = path + ": " + std::strerror(why);
    return nullptr;
  }
  return key;
}

}  // namespace

std::unique_ptr<SigningKey> SigningKey::LoadOrCreate(const std::string& path, std::string& error) {
  error.clear();
  Pkey key = access(path.c_str(), F_OK) == 0 ? ReadKey(path, error) : CreateKey(path, error);
  if (!key) return nullptr;
  return std::make_unique<OpenSslKey>(std::move(key));
}

}  // namespace release
