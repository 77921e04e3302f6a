// The replaced global allocation functions live alone in this file so that the compiler never
// sees a new and its matching delete together and inlines one of them.

#include "allocations.h"

#include <cstdlib>
#include <new>

namespace {
std::uint64_t allocationCount = 0;

void* allocate(std::size_t size) {
    ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

std::uint64_t meteorkeys::bench::heapAllocationCount() { return allocationCount; }

void* operator new(std::size_t size) {
    if (void* memory = allocate(size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
