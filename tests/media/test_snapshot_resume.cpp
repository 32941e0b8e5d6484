// Snapshots of EmuTOS through korvo_headless: a machine saved and loaded
// goes on exactly as the one that was not stopped, picture, sound and RAM,
// and saving what was loaded gives the same file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/machine/headless_run.h"

namespace {

struct Setup {
    const char* machine;
    bool disk; // a floppy in drive A, which EmuTOS reads as it starts
};

class Resume : public HeadlessRun, public ::testing::WithParamInterface<Setup> {};

TEST_P(Resume, ALoadedMachineGoesOnAsTheOneThatWasNotStopped)
{
    KORVO_NEEDS_ETOS();
    std::string disk;
    if (GetParam().disk) {
        const std::string image = path("boot.st");
        for (const std::string& c : {"mformat -C -i '" + image + "' -f 720 ::", "mmd -i '" + image + "' ::AUTO"})
            ASSERT_EQ(std::system(c.c_str()), 0) << c;
        disk = " --disk-a '" + image + "'";
    }
    // The drive's noise is no part of a snapshot: a loaded machine's drive
    // is silent until its next command. EmuTOS tries the empty drive A all
    // along, so the noise is left out of the mix.
    write("quiet.ini", "[Machine]\r\nDiskSound=0\r\n");
    const std::string machine = std::string(" --ini quiet.ini --machine ") + GetParam().machine + disk;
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
