#include "flow32/flow32.h"
#include "platform/pc/pc.h"

int main(int argc, char** argv) {
  pc::Run(
      {"flow32", "Light wells up in the valleys of a terrain and climbs its slopes, at 320x200.",
       "Esc ends it on release", pc::InterruptsAtEntry::Disabled, &Flow32Main, &LoadFlow32Data},
      argc, argv);
}
