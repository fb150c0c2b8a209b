// Giving freed heap back to the system: what an attack freed when it ended goes back even when a
// trim ran at its peak, while its memory was still in use, and freed blocks used again go back
// at the next periodic trim.

#include "server/MemoryTrim.h"
#include "server/ServerInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(MemoryTrim, WhatIsFreedAfterATrimAtThePeakGoesBackToo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed blocks in its quarantine, out of malloc's "
                    "reach; covered by the plain run";
#endif
    TServerInstance::keepFreedMemory(); // the server's malloc settings: freed blocks stay with it
    constexpr std::size_t Block = 1024 * 1024;
    std::vector<char *> blocks;
    for (int i = 0; i < 240; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(Block)));
        std::memset(blocks.back(), 1, Block);
    }
    TMemoryTrim trim;
    qint64 now = 1'000'000; // milliseconds: the periodic trim stays out of the way
    // The attack's peak: some of its memory freed, most still in use; a trim runs.
    for (int i = 0; i < 80; ++i) {
        std::free(blocks.back());
        blocks.pop_back();
    }
    trim.check(now);
    // The attack ends: the rest is freed.
    std::vector<char *> rest;
    rest.swap(blocks);
    for (int i = 0; i < int(rest.size()); i += 2)
        std::free(rest[std::size_t(i)]); // every other block: the heap's top stays, nothing goes back by itself
    const qint64 before = TMemoryTrim::residentBytes();
    EXPECT_TRUE(trim.check(now += 500));
    EXPECT_LT(TMemoryTrim::residentBytes(), before - 40 * qint64(Block));

    // Freed blocks taken again and freed once more: resident again, and given back at the next
    // periodic trim.
    std::vector<char *> again;
    for (int i = 0; i < 60; ++i) {
        again.push_back(static_cast<char *>(std::malloc(Block)));
        std::memset(again.back(), 2, Block);
    }
    for (char *block : again)
        std::free(block);
    EXPECT_FALSE(trim.check(now += 500)) << "nothing grew";
    const qint64 reused = TMemoryTrim::residentBytes();
    EXPECT_TRUE(trim.check(now += TMemoryTrim::TrimEveryMs));
    EXPECT_LT(TMemoryTrim::residentBytes(), reused - 30 * qint64(Block));
    for (int i = 1; i < int(rest.size()); i += 2)
        std::free(rest[std::size_t(i)]);
}
