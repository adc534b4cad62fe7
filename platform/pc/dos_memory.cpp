#include "platform/pc/dos_memory.h"

namespace pc {

namespace {
constexpr std::size_t AllocationGranule = 8;
}

DosMemory::DosMemory(std::size_t bytes) : memory_(new std::byte[bytes]()), size_(bytes) {}

void* DosMemory::Allocate(std::size_t bytes) {
  const std::size_t rounded =
      (bytes + AllocationGranule - 1) / AllocationGranule * AllocationGranule;
  if (rounded > free_bytes())
    return nullptr;
  void* block = memory_.get() + used_;
  used_ += rounded;
  return block;
}

}  // namespace pc
