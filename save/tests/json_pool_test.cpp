// Value trees made on one thread and released on another, also after the
// making thread has ended, keep their contents and leave the pools usable.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "save/json.h"

namespace {

namespace json = mirt::save::json;

json::Value sample(int seed) {
    json::Value v;
    for (int i = 0; i < 200; ++i) {
        json::Value& m = v["member " + std::to_string(seed) + "/" + std::to_string(i)];
        m["text"] = std::string(static_cast<std::size_t>(i % 40), 'x');
        m["list"].push_back(i);
        m["list"].push_back(json::Value::empty_object());
    }
    return v;
}

TEST(JsonPool, TreesOutliveTheThreadsThatMadeThem) {
    std::vector<json::Value> made(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&made, t] {
            json::Value scratch = sample(100 + t);  // released here, on its own thread
            made[static_cast<std::size_t>(t)] = sample(t);
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(made[static_cast<std::size_t>(t)], sample(t));

    // Released here; then threads take blocks left by the ended ones.
    made.clear();
    std::vector<json::Value> again(4);
    threads.clear();
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&again, t] { again[static_cast<std::size_t>(t)] = sample(t); });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(again[static_cast<std::size_t>(t)], sample(t));
}

}  // namespace
