#pragma once
// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hexadecimal digits: the digests
// of the input and result files in the run manifest.

#include <string>
#include <string_view>

namespace navorel {

std::string Sha256Hex(std::string_view data);

// The same for bytes that come in pieces (a file read a piece at a time).
class Sha256Digest {
  public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest &) = delete;
    Sha256Digest &operator=(const Sha256Digest &) = delete;

    void Update(std::string_view piece);
    // The digest of every piece so far; the digest is then done with.
    std::string Hex();

  private:
    void *context_; // the crypto library's digest context
};

} // namespace navorel
