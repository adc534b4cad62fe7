// One frame of flow16: the cells are read back from the Screen, and every code's kernel writes
// the new brightness of its cells straight back to it.
#pragma once

namespace flow16 {

void FrameStep();

}  // namespace flow16
