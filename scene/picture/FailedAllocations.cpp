#include "scene/picture/FailedAllocations.h"

#include <atomic>
#include <cstddef>

// The C library's allocator under its own names; the definitions below stand
// in front of it for this program and every library it loads, and only take
// note of a failure. Its free() goes on as it is.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {

std::atomic<bool> failed = false;

void* noted(void* pointer, size_t size)
{
    if (!pointer && size > 0)
        failed.store(true, std::memory_order_relaxed);
    return pointer;
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    return noted(__libc_malloc(size), size);
}

void* calloc(size_t count, size_t size)
{
    return noted(__libc_calloc(count, size), count * size);
}

void* realloc(void* pointer, size_t size)
{
    return noted(__libc_realloc(pointer, size), size);
}

} // extern "C"

namespace qv {

bool anAllocationFailed()
{
    return failed.load(std::memory_order_relaxed);
}

} // namespace qv
