// The conformance harness itself, run over small files of the suite's
// format written here: an illegal instruction and a line-A word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include <zlib.h>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Registers get distinct patterns, d3 being $33333333 for example, so a wrong one is recognisable
// in the harness's report. SR $2704 is supervisor mode, interrupt mask 7 and Z set.
Json state(std::uint32_t pc, std::uint32_t ssp, std::uint16_t prefetch0, Json ram)
{
    Json s;
    for (int i = 0; i < 8; ++i)
        s["d" + std::to_string(i)] = 0x11111111u * static_cast<std::uint32_t>(i);
    for (int i = 0; i < 7; ++i)
        s["a" + std::to_string(i)] = 0x00100000u + 0x100u * static_cast<std::uint32_t>(i);
    s["usp"] = 0x4000;
    s["ssp"] = ssp;
    s["sr"] = 0x2704;
    s["pc"] = pc;
    s["prefetch"] = {prefetch0, 0x4E71};
    s["ram"] = std::move(ram);
    return s;
}

// An exception of group 1 entered from supervisor mode at $C00 with the
// stack at $800: the handler's address in the vector, the 6-byte frame
// (SR, then the PC of the instruction itself) below the stack.
Json exception_test(const std::string& name, std::uint16_t opcode, std::uint32_t vector,
                    std::uint32_t handler)
{
    const std::uint32_t v = vector * 4;
    // Vector 4 with handler $1400 gives the bytes 00 00 14 00 at $10 to $13. The third byte is
    // handler >> 8 unmasked, so a handler must lie below $10000. Pairs that begin with a number
    // become JSON arrays, not object members.
    Json vector_bytes = {{v, 0}, {v + 1, 0}, {v + 2, handler >> 8}, {v + 3, handler & 0xFF}};
    Json before = vector_bytes;
    Json after = vector_bytes;
    const std::uint8_t frame[6] = {0x27, 0x04, 0x00, 0x00, 0x0C, 0x00};
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The frame's six addresses, $7FA to $7FF, are listed as zero before the instruction and
        // with the pushed bytes after it.
        before.push_back({0x7FA + i, 0});
        after.push_back({0x7FA + i, frame[i]});
    }
    Json t;
    t["name"] = name;
    t["initial"] = state(0xC00, 0x800, opcode, before);
    t["final"] = state(handler, 0x7FA, 0x4E71, after);
    // The core charges 36 cycles for the line-A test, yet 34 here counts as no mismatch, so the
    // harness does not compare times by plain equality.
    t["length"] = 34;
    // With no bus cycles listed, the parser finds no exception entry and vectors_taken stays 0.
    t["transactions"] = Json::array();
    return t;
}

// Gives each test a suite directory of its own, named after the process and the test so that
// parallel runs do not collide, and points KORVO_CPU_TESTS at it.
class SingleStepHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("korvo_single_step_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ::setenv("KORVO_CPU_TESTS", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KORVO_CPU_TESTS");
        fs::remove_all(dir_);
    }
    void write(const std::string& file, const std::string& text) const
    {
        // A fatal assertion here leaves only this helper; the calling test goes on.
        gzFile f = gzopen((dir_ / file).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(gzwrite(f, text.data(), static_cast<unsigned>(text.size())),
                  static_cast<int>(text.size()));
        gzclose(f);
    }
    int run(const std::vector<std::string>& args, const std::string& default_dir = "")
    {
        // Emptied first, so a test that runs the harness several times checks the output of the
        // last run alone.
        out_.str("");
        err_.str("");
        return single_step_main(args, default_dir, out_, err_);
    }
    // Two tests the core passes, and the same two with one register and one
    // time expected wrong.
    void write_exception_files() const
    {
        const Json illegal = exception_test("4afc [ILLEGAL] 1", 0x4AFC, 4, 0x1400);
        const Json line_a = exception_test("a123 [line A] 1", 0xA123, 10, 0x1800);
        write("EXCEPTIONS.json.gz", Json::array({illegal, line_a}).dump());
        // Each copy changes one expectation: d3 should be 0 where the core leaves $33333333, and
        // the time should be 40 where it charges 36.
        Json wrong_register = illegal;
        wrong_register["final"]["d3"] = 0;
        Json wrong_time = line_a;
        wrong_time["length"] = 40;
        write("BROKEN.json.gz", Json::array({wrong_register, wrong_time}).dump());
    }

    fs::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(SingleStepHarness, RunsEveryFileOfTheDirectoryAndFailsWhenATestFails)
{
    write_exception_files();
    EXPECT_EQ(run({}), 1) << err_.str();
    // BROKEN is reported first although it was written second. Both its tests fail, but the wrong
    // register is no cycle mismatch, hence the count of 1.
    EXPECT_EQ(out_.str(), "BROKEN: 0/2 passed, 1 cycle mismatches\n"
                          "EXCEPTIONS: 2/2 passed, 0 cycle mismatches\n"
                          "2 passed, 2 failed\n");
    EXPECT_NE(err_.str().find("D3 $33333333, expected $00000000"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("charged 36 cycles, expected 40"), std::string::npos) << err_.str();
}

TEST_F(SingleStepHarness, RunsOnlyTheFilesNamedOnTheCommandLine)
{
    write_exception_files();
    EXPECT_EQ(run({"EXCEPTIONS"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "EXCEPTIONS: 2/2 passed, 0 cycle mismatches\n2 passed, 0 failed\n");
}

TEST_F(SingleStepHarness, RefusesWhatItCannotRun)
{
    // The JSON breaks off inside the first object, so the file opens and inflates but does not
    // parse.
    write("GARBLED.json.gz", "[{\"name\": \"half a test\"");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool drop_directory;
        // 1 stands for a file that was found and failed, 2 for a request that could not be carried
        // out.
        int status;
    };
    const Case cases[] = {
        {"a file that is no JSON array of tests", {"GARBLED"}, false, 1},
        {"a name with no file", {"MISSING"}, false, 2},
        {"an option it does not know", {"--fast"}, false, 2},
        {"KORVO_CPU_TESTS naming no directory", {}, true, 2},
    };
    for (const Case& c : cases) {
        // The variable stays changed after this case, which is why the case stands last.
        if (c.drop_directory)
            ::setenv("KORVO_CPU_TESTS", (dir_ / "nowhere").c_str(), 1);
        EXPECT_EQ(run(c.args), c.status) << c.what;
        EXPECT_FALSE(err_.str().empty()) << c.what;
    }
    // Without the variable and without the suite at its default place the
    // run is a skip, not a pass.
    ::unsetenv("KORVO_CPU_TESTS");
    EXPECT_EQ(run({}, (dir_ / "nowhere").string()), k_single_step_skipped);
}

} // namespace
