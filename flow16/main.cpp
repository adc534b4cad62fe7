/*
 * Hands the program's description and the command line to pc::Run.
 */
#include "flow16/flow16.h"

int main(int argc, char** argv) {
  pc::Run(flow16::Flow16Program, argc, argv);
}
