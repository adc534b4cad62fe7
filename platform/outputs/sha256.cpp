/*
 * Gets the SHA-256 function from the "hashes" module's entry, sparing callers the module's name.
 */
#include "platform/modules/module.h"
#include "platform/outputs/frame_hashes.h"
#include "platform/outputs/private/output_modules.h"

namespace host::outputs {

Sha256Hex LoadSha256Hex() {
  return modules::ModuleEntry<HashesModule>("hashes").sha256_hex;
}

}  // namespace host::outputs
