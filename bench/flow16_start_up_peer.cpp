// flow16's peer in the start-up benchmark (bench/one_frame_board.h).
#include "bench/one_frame_board.h"
#include "flow16/flow16.h"

int main() {
  flowbench::RunOneFrame(flow16::Flow16Program);
}
