// The memory DOS grants a program beyond its code, data and stack.
#pragma once

#include <cstddef>
#include <memory>

namespace pc {

inline constexpr std::size_t DefaultDosMemoryBytes = 491520;  // 480 KB: a 640 KB PC with DOS loaded
inline constexpr std::size_t MaxDosMemoryBytes = 655360;      // 640 KB

class DosMemory {
 public:
  explicit DosMemory(std::size_t bytes = 0);

  // The next `bytes`, rounded up to a multiple of 8; nullptr when too little is left.
  void* Allocate(std::size_t bytes);
  std::size_t free_bytes() const { return size_ - used_; }

 private:
  std::unique_ptr<std::byte[]> memory_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
};

}  // namespace pc
