// Snapshots of EmuTOS through korvo_headless: a machine saved and loaded
// goes on exactly as the one that was not stopped, picture, sound and RAM,
// and saving what was loaded gives the same file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/headless/headless.h"
#include "tests/machine/headless_run.h"

namespace {

struct Setup {
    const char* machine;
    bool disk; // a floppy in drive A, which EmuTOS reads as it starts
};

class Resume : public HeadlessRun, public ::testing::WithParamInterface<Setup> {
protected:
    // Every run's machine starts its keyboard clock at one time, as TOS
    // keeps the time it reads from it in RAM.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        setenv(headless_local_time_variable, "2026-03-27 14:05:09", 1);
    }
    void TearDown() override
    {
        unsetenv(headless_local_time_variable);
        HeadlessRun::TearDown();
    }

    // The runner's options for the case's machine, and its floppy.
    std::string machine()
    {
        std::string disk;
        if (GetParam().disk) {
            const std::string image = path("boot.st");
            for (const std::string& c : {"mformat -C -i '" + image + "' -f 720 ::", "mmd -i '" + image + "' ::AUTO"})
                EXPECT_EQ(std::system(c.c_str()), 0) << c;
            disk = " --disk-a '" + image + "'";
        }
        // The drive's noise is no part of a snapshot: a loaded machine's
        // drive is silent until its next command. EmuTOS tries the empty
        // drive A all along, so the noise is left out of the mix.
        write("quiet.ini", "[Machine]\r\nDiskSound=0\r\n");
        return std::string(" --ini quiet.ini --machine ") + GetParam().machine + disk;
    }
};

TEST_P(Resume, ALoadedMachineGoesOnAsTheOneThatWasNotStopped)
{
    KORVO_NEEDS_ETOS();
    const std::string machine = this->machine();
    for (const int frames : {60, 400, 1300}) {
        SCOPED_TRACE(frames);
        const std::string at = std::to_string(frames);
        Result r = run(etos() + machine + " --frames " + at + " --snapshot-out saved.snap");
        ASSERT_EQ(r.status, 0) << r.err;
        r = run(etos() + machine + " --frames " + std::to_string(frames + 50) +
                " --screen-out straight.ppm --ram-out straight.ram --wav-out straight.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        r = run(etos() + machine +
                " --snapshot-in saved.snap --frames 50 --screen-out resumed.ppm --ram-out resumed.ram --wav-out resumed.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read("resumed.ppm") == read("straight.ppm")) << "the picture 50 frames on";
        EXPECT_TRUE(read("resumed.ram") == read("straight.ram")) << "the RAM 50 frames on";
        // The sound of those 50 frames: the end of the straight run's.
        const std::string straight = read("straight.wav").substr(44);
        const std::string resumed = read("resumed.wav").substr(44);
        ASSERT_LT(resumed.size(), straight.size());
        EXPECT_GT(resumed.size(), 0u);
        EXPECT_TRUE(straight.substr(straight.size() - resumed.size()) == resumed) << "every sample of those frames";

        r = run(etos() + machine + " --snapshot-in saved.snap --frames 0 --snapshot-out again.snap");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read("again.snap") == read("saved.snap")) << "saved, loaded and saved again";
    }
}

// Every chip's state travels: a machine saved at frame 1200 and resumed
// saves at frame 1500 what the one that ran on saves there.
TEST_P(Resume, AMachineResumedFromFrame1200SavesTheSameSnapshotAtFrame1500)
{
    KORVO_NEEDS_ETOS();
    const std::string machine = this->machine();
    Result r = run(etos() + machine + " --frames 1200 --snapshot-out at1200.snap");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(etos() + machine + " --frames 1500 --snapshot-out straight.snap");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(etos() + machine + " --snapshot-in at1200.snap --frames 300 --snapshot-out resumed.snap");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string straight = read("straight.snap");
    EXPECT_GT(straight.size(), 1000u);
    EXPECT_TRUE(read("resumed.snap") == straight) << "byte for byte";
}

INSTANTIATE_TEST_SUITE_P(Machines, Resume,
                         ::testing::Values(Setup{"st", false}, Setup{"ste", false}, Setup{"st", true}),
                         [](const ::testing::TestParamInfo<Setup>& info) {
                             return std::string(info.param.machine) + (info.param.disk ? "WithAFloppy" : "");
                         });

TEST_F(HeadlessRun, ASnapshotThatCannotBeLoadedEndsTheRun)
{
    KORVO_NEEDS_ETOS();
    write("bad.snap", std::string("MAIN\x10\0\0\0", 8));
    const Result r = run(etos() + " --snapshot-in bad.snap --frames 1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvo_headless: bad.snap: not a snapshot this machine can load\n");
}

} // namespace
