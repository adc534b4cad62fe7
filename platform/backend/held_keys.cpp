/*
 * Tracks held keys by address, so a press and its release must pass the same PcKey object, which
 * must outlive its stay in the list.
 */
#include "platform/backend/held_keys.h"

#include <algorithm>

namespace pc {

void HeldKeys::Press(KeySink& keys, const PcKey& key) {
  // A repeat adds no second entry; otherwise one Release would leave the key held.
  if (std::find(held_.begin(), held_.end(), &key) == held_.end())
    held_.push_back(&key);
  keys.HostKey(key, KeyAction::Press);
}

void HeldKeys::Release(KeySink& keys, const PcKey& key) {
  const auto it = std::find(held_.begin(), held_.end(), &key);
  if (it == held_.end())
    return;
  held_.erase(it);
  keys.HostKey(key, KeyAction::Release);
}

void HeldKeys::ReleaseAll(KeySink& keys) {
  // Release erases the entry it is given, which ends the loop; the newest key goes up first.
  while (!held_.empty())
    Release(keys, *held_.back());
}

}  // namespace pc
