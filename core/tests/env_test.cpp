// The environment reader.
#include "core/base/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace mirt::core;

constexpr const char* NAME = "MIRT_TOOLKIT_ENV_TEST";

// Sets (or, for nullptr, removes) the test variable for one case.
void put(const char* value) {
    if (value == nullptr) {
        unsetenv(NAME);
    } else {
        setenv(NAME, value, 1);
    }
}

TEST(Env, Tests) {
    const struct {
        const char* value;
        std::optional<std::string> var;
        bool present;
        bool flag;
        bool world;
    } cases[] = {
        {nullptr, std::nullopt, false, false, false},
        {"", "", true, false, false},
        {"1", "1", true, true, true},
        {"0", "0", true, false, false},
        {"true", "true", true, false, true},
        {" 1", " 1", true, false, true},
        {"1 ", "1 ", true, false, true},
        {"yes", "yes", true, false, true},
        {"Metropool é", "Metropool é", true, false, true},
        // Not valid UTF-8: unset for every test but presence.
        {"\xFF", std::nullopt, true, false, false},
        {"1\xC3", std::nullopt, true, false, false},
    };
    for (const auto& c : cases) {
        put(c.value);
        const std::string label = c.value ? c.value : "(unset)";
        EXPECT_EQ(env_var(NAME), c.var) << label;
        EXPECT_EQ(env_present(NAME), c.present) << label;
        EXPECT_EQ(env_flag(NAME), c.flag) << label;
        EXPECT_EQ(env_world_switch(NAME), c.world) << label;
    }
    put(nullptr);
}

TEST(Env, NameWithNulIsNeverSet) {
    setenv("MIRT_TOOLKIT_A", "1", 1);
    EXPECT_EQ(env_var(std::string_view("MIRT_TOOLKIT_A\0B", 16)), std::nullopt);
    EXPECT_EQ(env_var("MIRT_TOOLKIT_A"), "1");
    unsetenv("MIRT_TOOLKIT_A");
}

}  // namespace
