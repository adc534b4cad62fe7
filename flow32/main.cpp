/*
 * Passes Flow32Program and the command line unchanged to pc::Run.
 */
#include "flow32/flow32.h"

int main(int argc, char** argv) {
  pc::Run(flow32::Flow32Program, argc, argv);
}
