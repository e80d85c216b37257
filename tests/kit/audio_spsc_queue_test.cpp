// The mixer's command queue: values come out in the order they went in, across the end of its
// slots, and a full queue refuses a push without losing what it holds.

#include <gtest/gtest.h>

#include <thread>

#include "kit/audio/spsc_queue.h"

namespace {

struct Command {
    int number = -1;
    double value = 0;
    const void* pointer = nullptr;
};

TEST(SpscQueue, KeepsTheOrderAcrossTheEndOfItsSlotsAndRefusesWhenFull) {
    kit::SpscQueue<Command> queue(3);  // rounded up to 4 slots
    Command out;
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Pop(out));
    int pushed = 0, popped = 0;
    for (int round = 0; round < 5; ++round) {
        while (queue.Push({pushed, pushed * 0.5, &queue})) ++pushed;
        EXPECT_EQ(pushed - popped, 4) << "a full queue holds all of its slots";
        // Take a few, so that the next pushes wrap around the end of the slots.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.Pop(out));
            EXPECT_EQ(out.number, popped);
            EXPECT_EQ(out.value, popped * 0.5);
            EXPECT_EQ(out.pointer, &queue);
            ++popped;
        }
    }
    while (queue.Pop(out)) EXPECT_EQ(out.number, popped++);
    EXPECT_EQ(popped, pushed);
    EXPECT_TRUE(queue.Empty());
}

TEST(SpscQueue, ATakerOnAnotherThreadGetsEveryValueInOrder) {
    kit::SpscQueue<Command> queue(64);
    constexpr int kCount = 20000;
    std::thread taker([&] {
        int expected = 0;
        Command out;
        while (expected < kCount) {
            if (!queue.Pop(out)) continue;
            ASSERT_EQ(out.number, expected);
            ++expected;
        }
    });
    for (int i = 0; i < kCount;)
        if (queue.Push({i, 0, nullptr})) ++i;
    taker.join();
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
