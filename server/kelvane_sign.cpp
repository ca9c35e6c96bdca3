// kelvane-sign KEYFILE public-key          the 128-hex public key (the key file is made if missing)
// kelvane-sign KEYFILE sign FILE VERSION   the 签名 value of FILE as VERSION
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "signing.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kelvane-sign KEYFILE public-key\n"
               "       kelvane-sign KEYFILE sign FILE VERSION\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 3 ? argv[2] : "";
  if (!((command == "public-key" && argc == 3) || (command == "sign" && argc == 5))) return Usage();
  std::string error;
  const std::unique_ptr<release::SigningKey> key = release::SigningKey::LoadOrCreate(argv[1], error);
  if (!key) {
    std::fprintf(stderr, "kelvane-sign: %s\n", error.c_str());
    return 1;
  }
  std::string out;
  if (command == "public-key") {
    out = key->PublicKeyHex();
  } else {
    std::string bytes;
    if (!ReadFile(argv[3], bytes)) {
      std::fprintf(stderr, "kelvane-sign: cannot read %s\n", argv[3]);
      return 1;
    }
    out = key->Sign(argv[4], bytes);
  }
  if (out.empty()) {
    std::fprintf(stderr, "kelvane-sign: OpenSSL failed\n");
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
