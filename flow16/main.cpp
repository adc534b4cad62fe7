#include "flow16/flow16.h"
#include "platform/pc/pc.h"

int main() {
  pc::Run({"flow16", pc::InterruptsAtEntry::Enabled, &flow16::Flow16Main});
}
