#pragma once
// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hexadecimal digits: the digests
// of the input and result files in the run manifest.

#include <string>
#include <string_view>

namespace navorel {

std::string Sha256Hex(std::string_view data);

} // namespace navorel
