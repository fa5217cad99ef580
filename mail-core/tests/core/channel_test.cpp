#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/channel.h"

namespace quillery {
namespace {

// Senders copied on many threads while the receiver waits: the count they
// keep under the channel's lock must end at zero exactly when the last goes,
// so the receiver sees every value and then the end.
TEST(Channel, SendersCopiedOnManyThreadsCloseTheChannelOnlyWhenAllAreGone) {
    auto [sender, receiver] = make_channel<int>();
    constexpr int kThreads = 8;
    constexpr int kCopies = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([own = sender] {
            for (int i = 0; i < kCopies; ++i) {
                Sender<int> copy = own;
                copy.send(1);
            }
        });
    }
    sender = Sender<int>(nullptr);
    int received = 0;
    while (auto value = receiver.receive()) received += *value;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(received, kThreads * kCopies);
    EXPECT_TRUE(receiver.closed());
}

TEST(Channel, ArrivalIsSignalledWhenTheQueueFillsAndAtOnceForWaitingValues) {
    auto [sender, receiver] = make_channel<int>();
    sender.send(1);
    int signals = 0;
    receiver.on_arrival([&] { ++signals; });
    EXPECT_EQ(signals, 1);
    sender.send(2);
    EXPECT_EQ(signals, 1);  // the queue was not empty
    EXPECT_EQ(receiver.try_receive(), 1);
    EXPECT_EQ(receiver.try_receive(), 2);
    sender.send(3);
    EXPECT_EQ(signals, 2);
}

TEST(Channel, TheLastSenderGoingIsSignalledSoTheReceiverSeesItClosed) {
    auto [sender, receiver] = make_channel<int>();
    auto copy = sender;
    int signals = 0;
    receiver.on_arrival([&] { ++signals; });
    sender = Sender<int>(nullptr);
    EXPECT_EQ(signals, 0);  // a sender is left
    copy = Sender<int>(nullptr);
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(receiver.closed());
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
    auto [sender, receiver] = make_channel<int>();
    EXPECT_TRUE(sender.send(1));
    { auto gone = std::move(receiver); }
    EXPECT_FALSE(sender.send(2));
}

}  // namespace
}  // namespace quillery
