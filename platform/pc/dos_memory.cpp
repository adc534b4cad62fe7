#include "platform/pc/dos_memory.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::size_t AllocationGranule = 8;
}

DosMemory& DosMemory::operator=(const DosMemory& other) {
  size_ = other.size_;
  if (blocks_.capacity() < other.blocks_.size())
    ReserveGrant();
  // Within the capacity a resize never moves the blocks.
  blocks_.resize(other.blocks_.size());
  std::copy(other.blocks_.begin(), other.blocks_.end(), blocks_.begin());
  return *this;
}

void DosMemory::Reset(std::size_t bytes) {
  blocks_.clear();
  size_ = bytes;
}

void DosMemory::ReserveGrant() {
  // At least a byte, so that a block of none still has an address.
  blocks_.reserve(std::max<std::size_t>(size_, 1));
}

void* DosMemory::Allocate(std::size_t bytes) {
  const std::size_t rounded =
      (bytes + AllocationGranule - 1) / AllocationGranule * AllocationGranule;
  if (rounded > free_bytes())
    return nullptr;
  if (blocks_.capacity() < std::max<std::size_t>(size_, 1))
    ReserveGrant();
  const std::size_t used = blocks_.size();
  blocks_.resize(used + rounded);
  return blocks_.data() + used;
}

}  // namespace pc
