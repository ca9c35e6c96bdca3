// The release signer against OpenSSL's own tools and the updater's reading
// of what it signs: the key file, the public key, the signature.
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "signed_release.h"
#include "signing.h"

namespace {

// A fresh directory, removed with what it holds.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/release-signing-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The command's standard output, without its last line break.
std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<release::SigningKey> Load(const std::string& path) {
  std::string error;
  auto key = release::SigningKey::LoadOrCreate(path, error);
  EXPECT_TRUE(key) << error;
  return key;
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct SigFree {
  void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); }
};
struct CtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Whether rs (64 bytes r‖s) signs message under the key in the PEM file,
// checked by OpenSSL's verifier, independent of the signer's code.
bool Verifies(const std::string& pemPath, const std::string& message, const Bytes& rs) {
  std::unique_ptr<std::FILE, FileClose> f(std::fopen(pemPath.c_str(), "r"));
  if (!f || rs.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
  std::unique_ptr<ECDSA_SIG, SigFree> sig(ECDSA_SIG_new());
  BIGNUM* r = BN_bin2bn(rs.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(rs.data() + 32, 32, nullptr);
  if (!key || !sig || !ECDSA_SIG_set0(sig.get(), r, s)) return false;
  unsigned char* der = nullptr;
  const int size = i2d_ECDSA_SIG(sig.get(), &der);
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  const bool ok = size > 0 && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
                  EVP_DigestVerify(ctx.get(), der, static_cast<std::size_t>(size),
                                   reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  OPENSSL_free(der);
  return ok;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  return LowerHex(Bytes(digest, digest + n));
}

TEST(SigningKey, MakesAPrivateKeyFileOnceAndReadsItAfterwards) {
  TempDir dir;
  const std::string path = dir / "release-key.pem";
  const auto made = Load(path);
  ASSERT_TRUE(made);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner may read the private key";
  const std::string pem = ReadFile(path);
  EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);

  // The public key is X then Y of the point OpenSSL finds in the file.
  const std::string hex = made->PublicKeyHex();
  ASSERT_EQ(hex.size(), 128u);
  const std::string der = Shell("openssl pkey -in '" + path + "' -pubout -outform DER | od -An -v -tx1 | tr -d ' \\n'");
  ASSERT_EQ(der.size(), 2u * 91) << "a P-256 SubjectPublicKeyInfo";
  EXPECT_EQ(der.substr(2 * 26, 2), "04") << "uncompressed point";
  EXPECT_EQ(der.substr(2 * 27), hex);

  const auto again = Load(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->PublicKeyHex(), hex) << "the stored key, not a new one";
  EXPECT_EQ(ReadFile(path), pem);
}

TEST(SigningKey, SignsWhatTheUpdaterChecks) {
  TempDir dir;
  const auto key = Load(dir / "k.pem");
  const auto other = Load(dir / "other.pem");
  ASSERT_TRUE(key && other);
  const std::string file = std::string("MZ\0\x01\xFF", 5) + std::string(100000, 'x');
  const std::string version = u8"1.4测试";
  const std::string value = key->Sign(version, file);
  // The page carries it as it is: standard base64 of r‖s.
  const std::optional<Bytes> rs = DecodeBase64(value);
  ASSERT_TRUE(rs) << value;
  ASSERT_EQ(rs->size(), 64u);

  std::string changed = file;
  changed[2] = '\x01';
  struct Case {
    const char* name;
    std::string pem, message;
    bool valid;
  } cases[] = {
      {"the file as this version", dir / "k.pem", SignedMessage(version, Sha256Hex(file)), true},
      {"another version", dir / "k.pem", SignedMessage("1.4", Sha256Hex(file)), false},
      {"another file", dir / "k.pem", SignedMessage(version, Sha256Hex(changed)), false},
      {"the digest in capitals", dir / "k.pem", SignedMessage(version, Upper(Sha256Hex(file))), false},
      {"another key", dir / "other.pem", SignedMessage(version, Sha256Hex(file)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Verifies(c.pem, c.message, *rs), c.valid) << c.name;

  // Short numbers are padded: many signatures, all 64 bytes and valid.
  for (int i = 0; i < 50; ++i) {
    const std::optional<Bytes> again = DecodeBase64(key->Sign("1.4", file));
    ASSERT_TRUE(again && again->size() == 64u);
    ASSERT_TRUE(Verifies(dir / "k.pem", SignedMessage("1.4", Sha256Hex(file)), *again)) << i;
  }
}

TEST(SigningKey, RefusesWhatIsNoP256KeyAndPlacesItCannotWrite) {
  TempDir dir;
  std::ofstream(dir / "text.pem") << "not a key\n";
  Shell("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" + (dir / "rsa.pem") + "'");
  Shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out '" + (dir / "p384.pem") + "'");
  Shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -aes128 -pass pass:x -out '" +
      (dir / "locked.pem") + "'");
  struct Case {
    std::string path, reason;
  } cases[] = {
      {dir / "text.pem", "not a PEM private key"},
      {dir / "rsa.pem", "not an ECDSA P-256 key"},
      {dir / "p384.pem", "not an ECDSA P-256 key"},
      {dir / "locked.pem", "not a PEM private key"},  // never asks for a pass phrase
      {dir / "missing/key.pem", "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(release::SigningKey::LoadOrCreate(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(ReadFile(dir / "rsa.pem").rfind("-----BEGIN PRIVATE KEY-----", 0), 0u) << "left as it was";
}

TEST(KelvaneSign, PrintsThePublicKeyAndSignatures) {
  TempDir dir;
  const std::string tool = KELVANE_SIGN_EXE, key = dir / "k.pem";
  const std::string hex = Shell(tool + " '" + key + "' public-key");
  ASSERT_EQ(hex.size(), 128u);
  EXPECT_EQ(Load(key)->PublicKeyHex(), hex);
  std::ofstream(dir / "kelvane.exe", std::ios::binary) << "new client";
  const std::optional<Bytes> rs = DecodeBase64(Shell(tool + " '" + key + "' sign '" + (dir / "kelvane.exe") + "' 1.4"));
  ASSERT_TRUE(rs);
  EXPECT_TRUE(Verifies(key, SignedMessage("1.4", Sha256Hex("new client")), *rs));
  EXPECT_NE(std::system((tool + " '" + key + "' sign 2>/dev/null").c_str()), 0) << "usage";
  EXPECT_NE(std::system((tool + " '" + key + "' sign '" + (dir / "none") + "' 1.4 2>/dev/null").c_str()), 0);
}

}  // namespace
