/*
 * Checks that the decoded image cache keeps within two limits, a number of entries and a total of
 * bytes, and gives up the least recently used picture first. Each test fills its own cache with
 * pictures of known size, so the expected totals can be worked out by hand.
 */
#include "core/images/decoded_image_cache.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A row takes 256 × 4 = 1024 bytes, so the height is the size in KiB. The pixels stay unset, as
// only sizes matter here.
QImage imageOfBytes(int kib)
{
    // ARGB32: 4 bytes a pixel, 256 pixels a KiB.
    return QImage(256, kib, QImage::Format_ARGB32);
}

TEST(DecodedImageCache, DropsLeastRecentlyUsedByCount)
{
    // The byte limit of 1 GiB is far out of reach, so only the count can push a picture out.
    DecodedImageCache cache(3, 1 << 30);
    cache.insert("a", imageOfBytes(1));
    cache.insert("b", imageOfBytes(1));
    cache.insert("c", imageOfBytes(1));
    ASSERT_TRUE(cache.find("a")); // "b" is now the oldest
    cache.insert("d", imageOfBytes(1));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("a"));
    EXPECT_TRUE(cache.find("d"));
}

TEST(DecodedImageCache, DropsByBytes)
{
    // Here the bytes decide: a third picture would make 12 KiB against a budget of 10, so "a" goes
    // and 8 KiB stay.
    DecodedImageCache cache(100, 10 * 1024);
    cache.insert("a", imageOfBytes(4));
    cache.insert("b", imageOfBytes(4));
    cache.insert("c", imageOfBytes(4));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.bytes(), 8 * 1024);
    EXPECT_FALSE(cache.find("a"));

    // An image larger than the whole budget is not kept.
    cache.insert("huge", imageOfBytes(11));
    EXPECT_FALSE(cache.find("huge"));
    EXPECT_LE(cache.bytes(), 10 * 1024);
}

TEST(DecodedImageCache, ReplacingAKeyCountsItsBytesOnce)
{
    DecodedImageCache cache(10, 1 << 20);
    cache.insert("a", imageOfBytes(4));
    cache.insert("a", imageOfBytes(2));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.bytes(), 2 * 1024);
}

TEST(DecodedImageCache, LoweringLimitsTrimsAtOnce)
{
    DecodedImageCache cache(10, 1 << 20);
    for (int i = 0; i < 10; ++i)
        cache.insert(QString::number(i), imageOfBytes(1));
    // "9" is the newest, so a limit of 4 keeps "6" to "9"; "5" is the last one to go.
    cache.setLimits(4, 1 << 20);
    EXPECT_EQ(cache.count(), 4);
    EXPECT_TRUE(cache.find("9"));
    EXPECT_FALSE(cache.find("5"));
}

} // namespace
