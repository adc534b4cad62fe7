// The memory DOS grants a program beyond its code, data and stack.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace pc {

inline constexpr std::size_t DefaultDosMemoryBytes = 491520;  // 480 KB: a 640 KB PC with DOS loaded
inline constexpr std::size_t MaxDosMemoryBytes = 655360;      // 640 KB

class DosMemory {
 public:
  explicit DosMemory(std::size_t bytes = 0) : size_(bytes) {}

  // The next `bytes`, rounded up to a multiple of 8, zero until the program writes them; nullptr
  // when too little is left.
  void* Allocate(std::size_t bytes);
  std::size_t free_bytes() const { return size_ - used_; }

 private:
  struct Free {
    void operator()(std::byte* memory) const { std::free(memory); }
  };
  // Taken at the first allocation, so that a program that asks for none maps none.
  std::unique_ptr<std::byte[], Free> memory_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
};

}  // namespace pc
