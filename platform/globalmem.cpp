/*
 * Backs each HGLOBAL with a malloc'd GlobalBlock holding the requested size, a lock count and a
 * separately allocated byte buffer. Lock and Unlock only move the count, ReAlloc refuses a locked
 * block, and Free releases both allocations whatever the count is.
 */
#include "platform/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <new>

// A handle is a small record of the block: its size, its lock count and its bytes.
struct GlobalBlock {
    std::size_t size = 0;
    unsigned locks = 0;
    unsigned char* data = nullptr;
};

HGLOBAL GlobalAlloc(UINT flags, std::size_t size) noexcept
{
    auto* block = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (!block)
        return nullptr;
    // Zero-sized blocks still get a distinct address to lock.
    const std::size_t bytes = size ? size : 1;
    auto* data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (!data) {
        std::free(block);
        return nullptr;
    }
    // Placement new starts the record's lifetime in the malloc'd storage; GlobalFree ends it with
    // the explicit destructor call before freeing that storage.
    new (block) GlobalBlock{size, 0, data};
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t size, UINT flags) noexcept
{
    if (!h || h->locks)
        return nullptr;
    auto* data = static_cast<unsigned char*>(std::realloc(h->data, size ? size : 1));
    if (!data)
        return nullptr;
    // Only the bytes past the old size are cleared: growing from 10 to 16 bytes zeroes bytes 10 to
    // 15.
    if ((flags & GMEM_ZEROINIT) && size > h->size)
        std::memset(data + h->size, 0, size - h->size);
    h->data = data;
    h->size = size;
    return h;
}

void* GlobalLock(HGLOBAL h) noexcept
{
    if (!h)
        return nullptr;
    ++h->locks;
    return h->data;
}

BOOL GlobalUnlock(HGLOBAL h) noexcept
{
    if (!h || h->locks == 0)
        return FALSE;
    --h->locks;
    return h->locks ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL h) noexcept
{
    return h ? h->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL h) noexcept
{
    if (h) {
        std::free(h->data);
        h->~GlobalBlock();
        std::free(h);
    }
    return nullptr;
}
