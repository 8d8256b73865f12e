#include "io/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace navorel {

std::string Sha256Hex(std::string_view data) {
    // The crypto library's SHA-256 uses the processor's SHA instructions where it has them:
    // the manifest hashes every input and result file of a run, tens of megabytes.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
        length != 32)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out(2 * length, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = Hex[digest[i] >> 4];
        out[2 * i + 1] = Hex[digest[i] & 15];
    }
    return out;
}

} // namespace navorel
