#include "flow32/flow32.h"
#include "platform/pc/pc.h"

int main() {
  pc::Run({"flow32", pc::InterruptsAtEntry::Disabled, &Flow32Main});
}
