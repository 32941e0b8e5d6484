// Which adapter korvo.exe draws with and at which refresh rate: the one the
// settings name while it can draw, else the first that can, with the
// setting put right; a refresh rate the mode does not offer becomes its
// first.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/win32/display.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

// An adapter record: which drawing paths it can take and its rates.
struct Record {
    bool cpu;
    bool gpu;
    std::vector<std::int32_t> rates;
};

struct ChoiceCase {
    const char* behaviour;
    std::vector<Record> adapters;
    std::int32_t video_adapter;      // the setting before
    std::int32_t chosen;             // index of the record chosen, -1 none
    std::int32_t video_adapter_after;
};

const ChoiceCase choice_cases[] = {
    {"the adapter the settings name is used", {{true, false, {60}}, {false, true, {60}}}, 1, 1, 1},
    {"a number beyond the list falls back to the first usable one and is written back",
     {{false, false, {60}}, {true, true, {60}}}, 5, 1, 1},
    {"a named adapter that can draw neither way is passed over", {{true, false, {60}}, {false, false, {60}}}, 1,
     0, 0},
    {"a negative number falls back as well", {{false, true, {60}}}, -1, 0, 0},
    {"no usable adapter chooses none and leaves the setting", {{false, false, {60}}}, 0, -1, 0},
};

class AdapterChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AdapterChoice, TakesTheNamedAdapterOrTheFirstThatCanDraw)
{
    const ChoiceCase& c = GetParam();
    std::memset(g_adapters, 0, sizeof g_adapters);
    g_adapter_count = static_cast<std::int32_t>(c.adapters.size());
    for (std::size_t i = 0; i < c.adapters.size(); ++i) {
        g_adapters[i].cpu_mode_ok = c.adapters[i].cpu;
        g_adapters[i].gpu_mode_ok = c.adapters[i].gpu;
    }
    std::int32_t setting = c.video_adapter;
    AdapterInfo* chosen = d3d_select_adapter(&setting);
    EXPECT_EQ(chosen ? static_cast<std::int32_t>(chosen - g_adapters) : -1, c.chosen);
    EXPECT_EQ(setting, c.video_adapter_after);
}

INSTANTIATE_TEST_SUITE_P(Display, AdapterChoice, ::testing::ValuesIn(choice_cases), BehaviourName{});

struct RefreshCase {
    const char* behaviour;
    std::vector<std::int32_t> rates;
    std::int32_t wanted;   // d3d_find_refresh's argument
    std::int32_t found;
    std::int32_t index;    // d3d_refresh_at's argument
    std::int32_t at_index;
};

const RefreshCase refresh_cases[] = {
    {"a rate the mode offers is kept", {60, 75, 85}, 75, 75, 2, 85},
    {"a rate the mode does not offer becomes its first", {60, 75, 85}, 70, 60, 0, 60},
    {"an index outside the list gives the first rate", {60, 75}, 60, 60, 2, 60},
    {"a mode without rates gives 0", {}, 60, 0, 0, 0},
};

class Refresh : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(Refresh, ComesFromTheRatesTheModeOffers)
{
    const RefreshCase& c = GetParam();
    AdapterInfo adapter = {};
    adapter.refresh_count = static_cast<std::int32_t>(c.rates.size());
    for (std::size_t i = 0; i < c.rates.size(); ++i)
        adapter.refresh_rates[i] = c.rates[i];
    EXPECT_EQ(d3d_find_refresh(&adapter, c.wanted), c.found);
    EXPECT_EQ(d3d_refresh_at(&adapter, c.index), c.at_index);
    EXPECT_EQ(d3d_refresh_at(&adapter, -1), c.rates.empty() ? 0 : c.rates[0]);
}

INSTANTIATE_TEST_SUITE_P(Display, Refresh, ::testing::ValuesIn(refresh_cases), BehaviourName{});

} // namespace
