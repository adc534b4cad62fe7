// flow32's peer in the start-up benchmark (bench/one_frame_board.h).
#include "bench/one_frame_board.h"
#include "flow32/flow32.h"

int main() {
  flowbench::RunOneFrame(flow32::Flow32Program);
}
