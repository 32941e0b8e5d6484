// The debugger's run control on EmuTOS, through korvo_headless: after 200
// frames of the booted desktop a debug run stops on a VBL, at a breakpoint,
// at a run-to address and at a cycle target, and reports where with the
// debugger's panes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/machine/headless_run.h"

namespace {

// What korvo_headless printed of the stop.
struct Stop {
    // The defaults differ from what the tests expect of a real stop. cycle_target starts at 0, for
    // instance, so the check for a cleared target of -1 cannot pass when no stop line was parsed.
    bool stopped = false;
    std::uint32_t pc = 0;
    int frame = -1;
    int cycle = -1;
    int last_event = -1;
    int cycle_target = 0;
    std::vector<std::string> lines; // the panes' lines
};

// Splits the output into the one line that reports the stop and the rest, which is kept in order
// as the panes' text. The tests depend on that order to find the instruction following another.
Stop stop_of(const std::string& out)
{
    Stop stop;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        unsigned pc = 0;
        // All five conversions must succeed for the line to count as the stop report. The PC goes
        // through an unsigned temporary because that is the type %X writes.
        if (std::sscanf(line.c_str(), "debug run stopped at $%X in frame %d at cycle %d, last event %d, cycle target %d",
                        &pc, &stop.frame, &stop.cycle, &stop.last_event, &stop.cycle_target) == 5) {
            stop.stopped = true;
            stop.pc = pc;
        } else {
            stop.lines.push_back(line);
        }
    }
    return stop;
}

// The disassembly pane's line of an address ("E00738  addq.l ...").
std::string line_of(const Stop& stop, std::uint32_t address)
{
    char head[8];
    // Six digits and the terminating null take seven of the eight bytes; the mask keeps the number
    // to six digits.
    std::snprintf(head, sizeof head, "%06X", static_cast<unsigned>(address & 0xFFFFFF));
    for (const std::string& line : stop.lines)
        if (line.rfind(head, 0) == 0)
            return line;
    return "";
}

class DebugRun : public HeadlessRun {
protected:
    // Boots, runs 200 frames and then the debug run with the given options. The RAM written at the
    // end is kept in ram_, so a test can follow vectors as they stood at the stop; a later call
    // replaces it. The status check is non-fatal because this method returns a value.
    Stop debug(const std::string& options)
    {
        const Result r = run(etos() + " --frames 200 " + options + " --ram-out ram.bin");
        EXPECT_EQ(r.status, 0) << r.err;
        ram_ = read("ram.bin");
        return stop_of(r.out);
    }
    std::string ram_;
};

TEST_F(DebugRun, StopsOnEmuTosAtAVblABreakpointAndARunToAddress)
{
    KORVO_NEEDS_ETOS();
    // Break on VBL: the interrupt is taken and nothing of the handler runs.
    const Stop vbl = debug("--break-on vbl");
    ASSERT_TRUE(vbl.stopped) << "no stop on the VBL";
    const std::uint32_t handler = long_at(ram_, 0x70);
    EXPECT_EQ(vbl.pc, handler) << "the PC is the VBL vector's handler";
    EXPECT_EQ(vbl.last_event, 0);
    EXPECT_EQ(vbl.frame, 0) << "the first VBL of the run";
    const std::string first = line_of(vbl, handler);
    ASSERT_FALSE(first.empty()) << "the window shows the PC";
    EXPECT_EQ(first[7], '>') << "the PC's line is highlighted: " << first;
    // The instruction after the handler's first, found by the window.
    std::uint32_t second = 0;
    for (std::size_t i = 0; i + 1 < vbl.lines.size(); ++i)
        if (vbl.lines[i] == first)
            second = static_cast<std::uint32_t>(std::stoul(vbl.lines[i + 1].substr(0, 6), nullptr, 16));
    ASSERT_GT(second, handler);

    struct Case {
        const char* behaviour;
        std::string options;
        std::uint32_t pc;
        bool marked;
    };
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(second));
    // Addresses as the debugger prints them, as C writes them, and bare.
    const Case cases[] = {
        {"a breakpoint is hit and marked", std::string("--break '$") + hex + "'", second, true},
        {"a breakpoint beside one never reached", std::string("--break 123456 --break ") + hex, second, true},
        {"a run to an address stops on it", std::string("--run-to 0x") + hex, second, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const Stop stop = debug(c.options);
        ASSERT_TRUE(stop.stopped);
        EXPECT_EQ(stop.pc, c.pc);
        EXPECT_EQ(stop.frame, 0) << "in the handler of the run's first VBL";
        const std::string line = line_of(stop, c.pc);
        ASSERT_GE(line.size(), 8u);
        EXPECT_EQ(line[6], c.marked ? '*' : ' ') << line;
        EXPECT_EQ(line[7], '>') << line;
        bool pc_shown = false;
        for (const std::string& l : stop.lines)
            pc_shown = pc_shown || l.find("PC 00" + std::string(hex)) != std::string::npos;
        EXPECT_TRUE(pc_shown) << "the register pane shows the PC";
    }
}

TEST_F(DebugRun, ACycleTargetStopsTheRunOnceAndIsCleared)
{
    KORVO_NEEDS_ETOS();
    // 1000 NOPs at 4 cycles each put the target at 4000. The run stops between instructions, so
    // the upper bound leaves room for one that crosses the target.
    const Stop stop = debug("--nops 1000");
    ASSERT_TRUE(stop.stopped);
    EXPECT_GE(stop.cycle, 4000);
    EXPECT_LT(stop.cycle, 4200) << "at the first instruction boundary past 1000 NOPs' cycles";
    EXPECT_EQ(stop.cycle_target, -1) << "a target reached is cleared";

    // An address that is not reached ends the run with a message and status 0; an unknown event
    // name is refused with status 2.
    const Result never = run(etos() + " --frames 200 --run-to 123456");
    EXPECT_EQ(never.status, 0);
    EXPECT_NE(never.out.find("debug run did not stop within 50 frames"), std::string::npos) << never.out;

    const Result bad = run(etos() + " --break-on nmi");
    EXPECT_EQ(bad.status, 2) << "an event the machine has no flag for";
}

} // namespace
