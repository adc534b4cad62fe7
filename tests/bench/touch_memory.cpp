// Touches the number of megabytes it is given, then exits with the code it is given.
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  const std::size_t bytes = std::strtoull(argv[1], nullptr, 10) << 20;
  const std::unique_ptr<char[]> memory(new char[bytes]);
  std::memset(memory.get(), 1, bytes);
  return std::atoi(argv[2]) + (memory[bytes / 2] == 1 ? 0 : 1);
}
