// Movable global memory blocks, the way packed DIBs and engine images travel
// between the parts of the program: a handle that is locked for access and
// freed by whoever holds it.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/win32types.h"

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Allocates a block of size bytes (zeroed with GMEM_ZEROINIT); null on failure.
HGLOBAL GlobalAlloc(UINT flags, std::size_t size) noexcept;
// Resizes a block that is not locked; the handle stays the same. Null on failure
// (the block is then unchanged). Bytes beyond the old size are zeroed with GMEM_ZEROINIT.
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t size, UINT flags) noexcept;
// Pointer to the block's bytes; counts the lock. Null for a null handle.
void* GlobalLock(HGLOBAL h) noexcept;
// Releases one lock; TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL h) noexcept;
// Size in bytes; 0 for a null handle.
std::size_t GlobalSize(HGLOBAL h) noexcept;
// Frees the block; returns null (the handle is then invalid).
HGLOBAL GlobalFree(HGLOBAL h) noexcept;

// Owns one handle and frees it when it goes out of scope.
class GlobalHandle {
public:
    GlobalHandle() noexcept = default;
    explicit GlobalHandle(HGLOBAL h) noexcept : m_h(h) {}
    GlobalHandle(const GlobalHandle&) = delete;
    GlobalHandle& operator=(const GlobalHandle&) = delete;
    GlobalHandle(GlobalHandle&& o) noexcept : m_h(std::exchange(o.m_h, nullptr)) {}
    GlobalHandle& operator=(GlobalHandle&& o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.m_h, nullptr));
        return *this;
    }
    ~GlobalHandle() { reset(); }

    HGLOBAL get() const noexcept { return m_h; }
    HGLOBAL release() noexcept { return std::exchange(m_h, nullptr); }
    void reset(HGLOBAL h = nullptr) noexcept
    {
        if (m_h)
            GlobalFree(m_h);
        m_h = h;
    }
    explicit operator bool() const noexcept { return m_h != nullptr; }

private:
    HGLOBAL m_h = nullptr;
};

// Holds one lock for the lifetime of the guard.
template <class T = BYTE>
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL h) noexcept : m_h(h), m_p(static_cast<T*>(GlobalLock(h))) {}
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    ~GlobalLockGuard()
    {
        if (m_p)
            GlobalUnlock(m_h);
    }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    HGLOBAL m_h;
    T* m_p;
};
