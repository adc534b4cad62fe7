/*
 * Holds one restore function in an atomic pointer; setting another replaces it, and null means
 * nothing to run.
 */
#include "platform/backend/emergency_restore.h"

#include <atomic>

namespace host::backend {

namespace {

std::atomic<RestoreFunction> emergency_restore{nullptr};

}  // namespace

void SetEmergencyRestore(RestoreFunction restore) {
  emergency_restore.store(restore);
}

void RunEmergencyRestore() {
  if (RestoreFunction restore = emergency_restore.load())
    restore();
}

}  // namespace host::backend
