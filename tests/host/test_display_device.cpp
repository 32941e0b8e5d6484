// The display device's paths that a card under test rarely takes: a present
// that fails, a device lost to another program and reset, a vertical blank
// that does not come. None of them may stop the frame loop or repeat its
// message every frame.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/display_device.h"
#include "host/headless/headless.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

// The raster as the stand-in shows it: a blank in the last 2 of every 10
// readings, none at all, or a status that cannot be read.
enum class Raster { blanks, never_blank, unreadable };

// A device whose answers come from lists (true when a list runs out), on a
// clock that moves 1 ms with every raster reading.
class StandInDevice : public DisplayDevice {
public:
    std::deque<bool> present_results;
    std::deque<Level> levels;
    std::deque<bool> reset_results;
    std::deque<bool> recreate_results;
    Raster raster = Raster::blanks;
    // Presents, clears, releases, resets and recreations, each followed by a space; raster
    // readings, level queries and reports are left out.
    std::string log; // what was asked, in order
    int presents = 0;
    int reports = 0;
    int readings = 0;
    int blank_ends = 0; // a blank seen ending
    int last_blank = 0;

    static bool next(std::deque<bool>& list)
    {
        if (list.empty())
            return true;
        const bool result = list.front();
        list.pop_front();
        return result;
    }

    bool present() override
    {
        ++presents;
        log += "present ";
        return next(present_results);
    }
    void clear() override { log += "clear "; }
    Level level() override
    {
        if (levels.empty())
            return Level::ready;
        const Level l = levels.front();
        levels.pop_front();
        return l;
    }
    void release_default_pool() override { log += "release "; }
    bool reset() override
    {
        log += "reset ";
        return next(reset_results);
    }
    bool recreate_default_pool() override
    {
        log += "recreate ";
        return next(recreate_results);
    }
    // Counted from 0, readings 8 and 9 of every ten are in the blank, so reading 10 is the first
    // to end one, and two ends take 21 readings, or 21 ms on this clock.
    int in_vertical_blank() override
    {
        // Time passes even when the status is unreadable or no blank comes, so a wait with a time
        // limit can reach it.
        ++g_headless_clock_ms;
        const int reading = readings++;
        if (raster == Raster::unreadable)
            return -1;
        const int blank = raster == Raster::blanks && reading % 10 >= 8 ? 1 : 0;
        // An end is counted on the first reading after a blank, so a wait that gives up too early
        // shows as a smaller count.
        if (last_blank && !blank)
            ++blank_ends;
        last_blank = blank;
        return blank;
    }
    // The text is dropped; the tests check how often something is reported, not its wording.
    void report(const char*) override { ++reports; }
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_reset();
        g_headless_clock_ms = 5000;
        display_device_started();
        // The parity is a global and would carry over from the test before; a case that needs
        // another value sets it afterwards.
        g_present_parity = 0;
    }
    void TearDown() override { headless_reset(); }
    StandInDevice device;
};

enum class Action { present, flush, clear_twice };

struct PresentCase {
    const char* behaviour;
    std::int32_t parity = 0;           // before
    std::vector<bool> present_results = {}; // what the device answers, in order
    Action action = Action::present;
    // Used by Action::present alone; the flush and clear actions make one call whatever it says.
    int times = 1;                     // presents asked for
    std::int32_t vbl_waits = 0;
    Raster raster = Raster::blanks;
    // After.
    std::int32_t parity_after = 1;
    int presents = 1;
    int reports = 0;
    int blank_ends = 0;
    // Empty means that the log is not checked, unlike in RestoreCase, where an empty log demands
    // that nothing was asked of the device.
    std::string log = "";
};

// With the answers false, true, false the parity goes 0, 1, 1: the first failure is reported, the
// success flips the parity and ends that run of failures, and so the second failure is reported
// too, making 2. Flushing from parity 1 needs one good present; if that one fails the parity stays
// 1 and the flush gives up after it.
const PresentCase present_cases[] = {
    {.behaviour = "a present flips the parity"},
    {.behaviour = "a failed present keeps the parity and is reported once over many frames",
     .present_results = {false, false, false, false, false}, .times = 5, .parity_after = 0, .presents = 5,
     .reports = 1},
    {.behaviour = "a present that works again makes the next failure reported anew",
     .present_results = {false, true, false}, .times = 3, .parity_after = 1, .presents = 3, .reports = 2},
    {.behaviour = "flushing presents until the parity is 0", .parity = 1, .action = Action::flush, .parity_after = 0},
    {.behaviour = "flushing stops at a present that fails instead of trying for ever", .parity = 1,
     .present_results = {false}, .action = Action::flush, .parity_after = 1, .reports = 1},
    {.behaviour = "a clear asked twice clears and presents twice", .action = Action::clear_twice, .parity_after = 0,
     .presents = 2, .log = "clear present clear present "},
    {.behaviour = "frame skip 2 waits for two ends of vertical blank after the present", .vbl_waits = 2,
     .blank_ends = 2},
    {.behaviour = "a raster status that cannot be read waits for nothing", .vbl_waits = 2,
     .raster = Raster::unreadable},
    {.behaviour = "a vertical blank that never comes ends the wait at its limit", .vbl_waits = 3,
     .raster = Raster::never_blank},
};

class Presents : public DisplayTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(Presents, FlipTheParityOnlyWhenThePictureWasShown)
{
    const PresentCase& c = GetParam();
    g_present_parity = c.parity;
    // The answers are copied into the device because its calls pop them from the list, while the
    // case is const.
    device.present_results.assign(c.present_results.begin(), c.present_results.end());
    device.raster = c.raster;
    const std::int64_t start_ms = g_headless_clock_ms;
    switch (c.action) {
    case Action::present:
        for (int i = 0; i < c.times; ++i)
            display_present_on(device, c.vbl_waits);
        break;
    case Action::flush:
        display_flush_presents_on(device, c.vbl_waits);
        break;
    case Action::clear_twice:
        display_clear_on(device, true, c.vbl_waits);
        break;
    }
    EXPECT_EQ(g_present_parity, c.parity_after);
    EXPECT_EQ(device.presents, c.presents);
    EXPECT_EQ(device.reports, c.reports);
    EXPECT_EQ(device.blank_ends, c.blank_ends);
    // Allows each wait twice the limit, plus one reading. With vbl_waits 0 this leaves 1 ms, so
    // presents that ask for no wait may read the raster at most once between them.
    EXPECT_LE(g_headless_clock_ms - start_ms, std::int64_t{display_vbl_wait_limit_ms} * c.vbl_waits * 2 + 1)
        << "every wait for the raster is bounded";
    if (!c.log.empty()) {
        EXPECT_EQ(device.log, c.log);
    }
}

INSTANTIATE_TEST_SUITE_P(Display, Presents, ::testing::ValuesIn(present_cases), BehaviourName{});

using Level = DisplayDevice::Level;

struct RestoreCase {
    const char* behaviour;
    // The number of levels is also the number of pumps the test runs, so a ready at the end checks
    // that nothing more is done.
    std::vector<Level> levels; // one message pump each
    std::vector<bool> reset_results;
    std::vector<bool> recreate_results;
    std::string log;
    int reports = 0;
};

// In the third case pump 1 finds the device lost and does nothing, pump 2 releases the pool and
// fails to reset, and pump 3 resets and recreates. In the last case pump 1 releases, resets and
// fails to recreate, pump 2 fails again without a second report, pump 3 succeeds and pump 4 has
// nothing left to do.
const RestoreCase restore_cases[] = {
    {"a device ready to be reset has its default pool released before the reset and made again after",
     {Level::needs_reset, Level::ready}, {}, {}, "release reset recreate "},
    {"a device still lost to another program is left alone", {Level::lost, Level::lost}, {}, {}, ""},
    {"a reset that fails is tried again at the next pump without a second release",
     {Level::lost, Level::needs_reset, Level::needs_reset}, {false, true}, {}, "release reset reset recreate "},
    {"a texture that cannot be made again is tried at every pump and reported once",
     {Level::needs_reset, Level::ready, Level::ready, Level::ready}, {}, {false, false, true},
     "release reset recreate recreate recreate ", 1},
};

class Restores : public DisplayTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restores, ResetALostDeviceOnceItCanBeReset)
{
    const RestoreCase& c = GetParam();
    device.levels.assign(c.levels.begin(), c.levels.end());
    device.reset_results.assign(c.reset_results.begin(), c.reset_results.end());
    device.recreate_results.assign(c.recreate_results.begin(), c.recreate_results.end());
    for (std::size_t i = 0; i < c.levels.size(); ++i)
        display_restore_on(device);
    EXPECT_EQ(device.log, c.log);
    EXPECT_EQ(device.reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(Display, Restores, ::testing::ValuesIn(restore_cases), BehaviourName{});

struct CentreCase {
    const char* behaviour;
    std::uint32_t width, height, row_pitch, bytes_per_pixel;
    std::size_t offset;
};

// The margins are (1024 - 800) / 2 = 112 pixels and (768 - 600) / 2 = 84 rows; at 2 bytes a pixel
// and 2048 bytes a row that makes 224 + 172032 = 172256. The row pitch is in bytes already, so the
// pixel size multiplies the columns alone.
const CentreCase centre_cases[] = {
    {"an 800 x 600 mode draws from its first pixel", 800, 600, 1600, 2, 0},
    {"1024 x 768 in 16 bits starts 112 pixels in and 84 rows down", 1024, 768, 2048, 2, 2 * 112 + 2048 * 84},
    {"1024 x 768 in 32 bits counts 4 bytes a pixel", 1024, 768, 4096, 4, 4 * 112 + 4096 * 84},
};

class Centre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(Centre, PlacesThePictureInTheMiddleOfALargerMode)
{
    const CentreCase& c = GetParam();
    EXPECT_EQ(display_centre_offset(c.width, c.height, c.row_pitch, c.bytes_per_pixel), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Display, Centre, ::testing::ValuesIn(centre_cases), BehaviourName{});

} // namespace
