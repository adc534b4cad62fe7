#include "flow16/flow16.h"
#include "platform/pc/pc.h"

int main(int argc, char** argv) {
  pc::Run({"flow16",
           "light wells up in the valleys of a terrain while sparks fly over it, at 160x100 cells",
           "any key ends it", pc::InterruptsAtEntry::Enabled, &flow16::Flow16Main},
          argc, argv);
}
