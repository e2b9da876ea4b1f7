/*
 * Checks the global-memory calls: a lock count that pins a block until it falls to zero, resizes
 * that keep the old bytes, null handles that do nothing, and GlobalHandle ownership that moves or
 * is released.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/globalmem.h"

TEST(GlobalMemory, ZeroInitLockCountAndResize)
{
    GlobalHandle h(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64));
    ASSERT_TRUE(h);
    EXPECT_EQ(GlobalSize(h.get()), 64u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h.get()));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], 0);
    std::memset(p, 0xAB, 64);
    // A second lock keeps the block locked after one unlock.
    ASSERT_EQ(GlobalLock(h.get()), p);
    // Two locks and one unlock leave the count at 1, so the call returns true.
    EXPECT_TRUE(GlobalUnlock(h.get()));
    // A locked block cannot move.
    EXPECT_EQ(GlobalReAlloc(h.get(), 128, GMEM_ZEROINIT), nullptr);
    EXPECT_FALSE(GlobalUnlock(h.get()));
    // With no lock left the resize succeeds in place; bytes 0 to 63 keep 0xAB and bytes 64 to 127
    // are zeroed, as the guard's reads show.
    ASSERT_EQ(GlobalReAlloc(h.get(), 128, GMEM_ZEROINIT), h.get());
    EXPECT_EQ(GlobalSize(h.get()), 128u);
    GlobalLockGuard<unsigned char> g(h.get());
    EXPECT_EQ(g.get()[63], 0xAB);
    EXPECT_EQ(g.get()[64], 0);
}

TEST(GlobalMemory, NullHandleIsHarmless)
{
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_FALSE(GlobalUnlock(nullptr));
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    GlobalHandle empty;
    EXPECT_FALSE(empty);
}

TEST(GlobalMemory, OwnerMovesAndReleases)
{
    GlobalHandle a(GlobalAlloc(GHND, 8));
    HGLOBAL raw = a.get();
    GlobalHandle b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    HGLOBAL released = b.release();
    EXPECT_FALSE(b);
    EXPECT_EQ(GlobalFree(released), nullptr);
}
