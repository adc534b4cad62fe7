#include "flow16/flow16.h"
#include "platform/pc/pc.h"

int main(int argc, char** argv) {
  pc::Run({"flow16", "Light wells up in a terrain's valleys while sparks fly over it, at 160x100.",
           "Any key ends it", pc::InterruptsAtEntry::Enabled, &flow16::Flow16Main,
           &flow16::LoadFlow16Data},
          argc, argv);
}
