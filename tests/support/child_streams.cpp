/*
 * Opens descriptors meant for a child's standard streams; each function returns -1 when its call
 * fails.
 */
#include "child_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace flowtest {

int EndedInput() {
  int ends[2];
  if (pipe(ends) != 0)
    return -1;
  close(ends[1]);
  return ends[0];
}

int DiscardedOutput() {
  return open("/tmp", O_TMPFILE | O_WRONLY, 0600);
}

}  // namespace flowtest
