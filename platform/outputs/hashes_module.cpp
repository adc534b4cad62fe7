// Frame hashes as a module: nettle is loaded only by a run that lists them.
#include <nettle/base16.h>
#include <nettle/sha2.h>
#include <nettle/version.h>

#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"

FLOW_MODULE_NOTE("hashes");

// The entry is a constexpr static, so the pointer returned stays valid after the call. Its lambdas
// capture nothing and the hash context is a local, so one call leaves nothing behind for the next.
extern "C" const void* flow_module() {
  static constexpr host::outputs::HashesModule entry{
      [](const uint8_t* bytes, std::size_t size, char* hex) {
        // 32 digest bytes become 64 hex digits, and no terminating null is written after them.
        static_assert(BASE16_ENCODE_LENGTH(SHA256_DIGEST_SIZE) == host::outputs::Sha256HexDigits);
        sha256_ctx context;
        sha256_init(&context);
        sha256_update(&context, size, bytes);
        uint8_t digest[SHA256_DIGEST_SIZE];
        sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
        base16_encode_update(hex, SHA256_DIGEST_SIZE, digest);
      },
      [] {
        return "nettle " + std::to_string(nettle_version_major()) + "." +
               std::to_string(nettle_version_minor());
      }};
  return &entry;
}
