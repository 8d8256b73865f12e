#include "io/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace navorel {

namespace {

[[noreturn]] void Unavailable() { throw std::runtime_error("SHA-256 is not available"); }

} // namespace

// The crypto library's SHA-256 uses the processor's SHA instructions where it has them: the
// manifest hashes every input and result file of a run, hundreds of megabytes on a large one.
Sha256Digest::Sha256Digest() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr ||
        EVP_DigestInit_ex(static_cast<EVP_MD_CTX *>(context_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context_));
        Unavailable();
    }
}

Sha256Digest::~Sha256Digest() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context_)); }

void Sha256Digest::Update(std::string_view piece) {
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(context_), piece.data(), piece.size()) != 1)
        Unavailable();
}

std::string Sha256Digest::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(context_), digest, &length) != 1 ||
        length != 32)
        Unavailable();
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out(2 * length, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = Digits[digest[i] >> 4];
        out[2 * i + 1] = Digits[digest[i] & 15];
    }
    return out;
}

std::string Sha256Hex(std::string_view data) {
    Sha256Digest digest;
    digest.Update(data);
    return digest.Hex();
}

} // namespace navorel
