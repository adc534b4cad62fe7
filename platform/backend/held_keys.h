// The keys a back end has pressed on the PC and not yet released.
#pragma once

#include <vector>

#include "platform/backend/backend.h"

namespace pc {

class HeldKeys {
 public:
  // A press or an auto-repeat: the make code again.
  void Press(KeySink& keys, const PcKey& key);
  // The break code, for a held key only: a release the PC never saw pressed is not passed on.
  void Release(KeySink& keys, const PcKey& key);
  // When the host window or page loses focus it sees no more releases, so no key may stay down.
  void ReleaseAll(KeySink& keys);

 private:
  std::vector<const PcKey*> held_;
};

}  // namespace pc
