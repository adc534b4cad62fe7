// The memory DOS grants a program beyond its code, data and stack.
#pragma once

#include <cstddef>
#include <vector>

namespace pc {

inline constexpr std::size_t DefaultDosMemoryBytes = 491520;  // 480 KB: a 640 KB PC with DOS loaded
inline constexpr std::size_t MaxDosMemoryBytes = 655360;      // 640 KB

// A copy holds only the blocks handed out; a copy assigned back puts them where they were, so
// that the program's pointers into them still hold.
class DosMemory {
 public:
  explicit DosMemory(std::size_t bytes = 0) : size_(bytes) {}
  DosMemory(const DosMemory& other) = default;
  DosMemory& operator=(const DosMemory& other);

  // Nothing handed out, `bytes` granted; the memory stays where it was.
  void Reset(std::size_t bytes);
  // The next `bytes`, rounded up to a multiple of 8, zero until the program writes them; nullptr
  // when too little is left.
  void* Allocate(std::size_t bytes);
  std::size_t free_bytes() const { return size_ - blocks_.size(); }
  std::size_t used_bytes() const { return blocks_.size(); }
  bool operator==(const DosMemory&) const = default;

 private:
  // The whole grant is reserved at the first allocation, so that the blocks never move; only the
  // pages of blocks handed out become resident.
  void ReserveGrant();

  std::vector<std::byte> blocks_;  // the blocks handed out, one after another
  std::size_t size_ = 0;
};

}  // namespace pc
