#pragma once
// The digest of the run manifest, for the pinned digests of the result files.

#include "io/Sha256.h"

namespace navorel::testing {

using navorel::Sha256Hex;

} // namespace navorel::testing
