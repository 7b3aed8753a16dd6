/*
 * Changes an event's listener list from inside a running Invoke and checks who is still called, in
 * that round and in the next.
 */
#include "engine/base/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EventTest, RemovalDuringInvokeSkipsTheRemovedListener) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    engine::ListenerToken second = 0;
    // The token is captured by reference because the second listener is not registered yet. In the
    // second round the same token is removed again, which must do no harm.
    event.AddListener([&](int v) {
        calls.push_back("first" + std::to_string(v));
        event.RemoveListener(second);
    });
    second = event.AddListener([&](int v) { calls.push_back("second" + std::to_string(v)); });
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "first2"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(EventTest, ListenerAddedDuringInvokeHearsOnlyTheNextOne) {
    engine::Event<> event;
    int late_calls = 0;
    bool added = false;
    event.AddListener([&] {
        // The flag limits this to one added listener.
        if (!added) {
            added = true;
            event.AddListener([&] { ++late_calls; });
        }
    });
    event.Invoke();
    EXPECT_EQ(late_calls, 0);
    event.Invoke();
    EXPECT_EQ(late_calls, 1);
}

TEST(EventTest, RemoveAllDuringInvokeStopsTheRest) {
    engine::Event<> event;
    int calls = 0;
    event.AddListener([&] {
        ++calls;
        // This also removes the listener that is running, so its callback must survive until it
        // returns.
        event.RemoveAllListeners();
    });
    event.AddListener([&] { ++calls; });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

}  // namespace
