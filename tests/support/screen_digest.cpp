/*
 * Hashes the bytes with GLib and copies the digest, so that GLib's string can be freed.
 */
#include "screen_digest.h"

#include <glib.h>

namespace flowtest {

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string text(digest);
  g_free(digest);
  return text;
}

}  // namespace flowtest
