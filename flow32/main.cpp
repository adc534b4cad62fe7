/*
 * Hands Flow32Program and the command line to pc::Run; should that return, the exit code is 0.
 */
#include "flow32/flow32.h"

int main(int argc, char** argv) {
  pc::Run(Flow32Program, argc, argv);
}
