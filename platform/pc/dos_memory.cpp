#include "platform/pc/dos_memory.h"

#include <algorithm>
#include <new>

namespace pc {

namespace {
constexpr std::size_t AllocationGranule = 8;
}

void* DosMemory::Allocate(std::size_t bytes) {
  const std::size_t rounded =
      (bytes + AllocationGranule - 1) / AllocationGranule * AllocationGranule;
  if (rounded > free_bytes())
    return nullptr;
  if (memory_ == nullptr) {
    // Zero pages fresh from the system, which only become resident where the program touches
    // them; at least a byte, so that a block of none still has an address.
    memory_.reset(static_cast<std::byte*>(std::calloc(std::max<std::size_t>(size_, 1), 1)));
    if (memory_ == nullptr)
      throw std::bad_alloc();
  }
  void* block = memory_.get() + used_;
  used_ += rounded;
  return block;
}

}  // namespace pc
