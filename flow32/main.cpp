#include "flow32/flow32.h"
#include "platform/pc/pc.h"

int main(int argc, char** argv) {
  pc::Run(
      {"flow32", "light wells up in the valleys of a terrain and creeps up its slopes, at 320x200",
       "Esc ends it when released", pc::InterruptsAtEntry::Disabled, &Flow32Main},
      argc, argv);
}
