#include "platform/machine/private/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/base/quoted.h"
#include "platform/settings/settings.h"

namespace host::machine {

std::string ReadKeyScriptFile(std::string_view name, const std::string& path) {
  // Far more than any script needs, and a bound for a file that never ends (/dev/zero).
  constexpr std::size_t MaxScriptBytes = 16 << 20;
  const auto cannot_read = [&](const std::string& why) {
    return settings::SettingError(std::string(name) +
                                  "=@PATH must name a file that can be read, not " +
                                  base::Quoted(path) + " (" + why + ")");
  };
  // Without waiting in the open for a named pipe's writer, which may never come.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw cannot_read(std::strerror(errno));
  struct stat found {};
  fstat(fd, &found);
  std::string text;
  std::array<char, 1 << 16> buffer;
  ssize_t n = 0;
  if (S_ISFIFO(found.st_mode)) {
    // Empty with no writer: read gives nothing at once. A writer there: its script is waited for.
    n = read(fd, buffer.data(), buffer.size());
    if (n == 0) {
      close(fd);
      throw cannot_read("a named pipe that nobody writes");
    }
    if (n > 0)
      text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = 0;
  while (text.size() <= MaxScriptBytes) {
    n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fd);
  if (error != 0)
    throw cannot_read(std::strerror(error));
  if (text.size() > MaxScriptBytes)
    throw cannot_read("longer than 16 MiB");
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

}  // namespace host::machine
