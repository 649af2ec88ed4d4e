/*
 * Computes MD5 digests through OpenSSL's EVP interface; TMdCtx frees its context on every return
 * path, and Finish yields the raw digest bytes.
 */
#include "net/Md5.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

namespace {
struct TMdCtx {
  EVP_MD_CTX* Ctx = EVP_MD_CTX_new();
  ~TMdCtx() { EVP_MD_CTX_free(Ctx); }
};
}  // namespace

static std::string Finish(TMdCtx& c) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(c.Ctx, out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string MD5Raw(const std::string& bytes) {
  TMdCtx c;
  EVP_DigestInit_ex(c.Ctx, EVP_md5(), nullptr);
  EVP_DigestUpdate(c.Ctx, bytes.data(), bytes.size());
  return Finish(c);
}

std::string MD5File(const std::string& path) {
  TMdCtx c;
  EVP_DigestInit_ex(c.Ctx, EVP_md5(), nullptr);
  std::ifstream in(path, std::ios::binary);
  char buf[65536];
  // A file that fails to open leaves the stream false, so nothing is hashed; the final short read
  // is still added through gcount.
  while (in) {
    in.read(buf, sizeof buf);
    if (in.gcount() > 0) EVP_DigestUpdate(c.Ctx, buf, static_cast<size_t>(in.gcount()));
  }
  return Finish(c);
}
