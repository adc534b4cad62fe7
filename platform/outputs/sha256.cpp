#include "platform/modules/module.h"
#include "platform/outputs/frame_hashes.h"
#include "platform/outputs/private/output_modules.h"

namespace host::outputs {

Sha256 LoadSha256() {
  return modules::ModuleEntry<HashesModule>("hashes").sha256;
}

}  // namespace host::outputs
