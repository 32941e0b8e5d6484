// The scheduler: the interrupts a frame brings, counted by a program on the
// machine; the order and the rules by which the scheduler hands the MFP's
// channels to the CPU; and the machine reset.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <functional>

#include "cpu/cpu.h"
#include "floppy/fdc.h"
#include "m68k/census.h"
#include "machine/acia.h"
#include "machine/machine.h"
#include "machine/mfp.h"
#include "machine/sched.h"
#include "machine/shifter.h"
#include "sound/drivenoise.h"
#include "tests/machine/rom_run.h"
#include "tests/machine/saved_chips.h"

namespace {

// A test's name from the behaviour it shows.
std::string test_name(const char* behaviour)
{
    std::string name;
    bool upper = true;
    for (const char* p = behaviour; *p; ++p) {
        // The conversion to unsigned char keeps isalnum and toupper defined for every character.
        // "TBDR 2: every other line" becomes "TBDR2EveryOtherLine"; names must stay different
        // within a suite.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            name += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

TEST(Frame, AHundredFramesBringTheirVblsHblsAndTimerInterrupts)
{
    RomRun run(std::span(k_m68k_census, k_m68k_census_size));
    // The run is longer than the hundred frames the program's results cover, so the counts are
    // complete when they are read from $1100.
    run.frames(105);
    const std::uint32_t result = 0x1100;
    EXPECT_EQ(run.long_at(result), 100u) << "one VBL a frame";
    EXPECT_EQ(run.long_at(result + 4), 31300u) << "an HBL at every one of the 313 lines";
    // A frame has 313 lines of 512 cycles, 160,256 in all. A hundred of them divided by 3,342 give
    // 4,795.2 expiries, and divided by 39,936 give 401.3. The tolerance of 1 allows for where the
    // first expiry falls in the counted stretch.
    EXPECT_NEAR(run.long_at(result + 8), 4795, 1) << "Timer A at prescaler 4, count 256: 3,342 cycles";
    EXPECT_EQ(run.long_at(result + 12), 20000u) << "Timer B counting lines 64 to 263 of every frame";
    EXPECT_NEAR(run.long_at(result + 16), 401, 1) << "Timer C at prescaler 64, count 192: 39,936 cycles";
}

TEST(Frame, TheFirstLineEventOfAFrameFallsAtItsJitteredTime)
{
    RomRun run(std::span(k_m68k_census, k_m68k_census_size));
    // Forty frames are more than the 33 steps of the jitter table, so the index wraps round once
    // during the test.
    for (int i = 0; i < 40; ++i) {
        // The counter must be read before the frame runs, since the frame advances it and the
        // expected time needs the jitter of both the old and the new number.
        const std::int32_t f = g_sched.frame_counter;
        run.frames(1);
        SCOPED_TRACE(f);
        const std::int32_t first = g_sched.line_event_next + g_line_jitter[g_sched.frame_counter % 33];
        EXPECT_EQ(first, 432 + g_line_jitter[f % 33] + g_line_jitter[(f + 1) % 33]);
        // Times are kept relative to the frame: when one ends, the odometer and the event times go
        // back by its length, so the next VBL is again at 80 after every frame.
        EXPECT_EQ(g_sched.vbl_next, 80);
        EXPECT_LT(g_cpu_context.odometer, 512) << "the odometer moved back by one frame";
    }
}

TEST(Frame, AWarmResetKeepsRamAndAColdOneClearsItButTheResetVectors)
{
    RomRun run(std::span(k_m68k_census, k_m68k_census_size));
    run.frames(2);
    auto fill = [] {
        // RAM is held with the two bytes of each 16-bit word swapped, so the byte at 68000 address
        // a is at index a ^ 1. The addresses are the edges that matter: 0 and 7 bound the eight
        // bytes of the reset vectors, 8 is the first byte after them and 0x3FFFFF is the last of 4
        // MB.
        for (std::uint32_t a : {0u, 7u, 8u, 0x1234u, 0x3FFFFFu})
            g_ram_base[a ^ 1] = 0xA5;
    };
    fill();
    machine_reset(false);
    for (std::uint32_t a : {0u, 7u, 8u, 0x1234u, 0x3FFFFFu})
        EXPECT_EQ(RomRun::byte(a), 0xA5) << "warm, address " << a;
    // No second fill is needed, because the warm reset has just been shown to leave all five bytes
    // at 0xA5.
    machine_reset(true);
    for (std::uint32_t a : {0u, 7u})
        EXPECT_EQ(RomRun::byte(a), 0xA5) << "cold keeps the reset vectors, address " << a;
    for (std::uint32_t a : {8u, 0x1234u, 0x3FFFFFu})
        EXPECT_EQ(RomRun::byte(a), 0x00) << "cold clears the whole 4 MB area, address " << a;
}

// A running timer due now, with its enable and mask bits set.
void timer_due(MfpRegister enable, MfpRegister mask, std::uint8_t bit, MfpTimer& timer)
{
    // The bits are ORed in, so a case can make two timers due one after the other without the
    // second call undoing the first.
    g_mfp.regs[enable] |= bit;
    g_mfp.regs[mask] |= bit;
    timer = {40000, 200, g_cpu_context.odometer, 0};
}
void timer_a_due()
{
    // The control register is set directly, not through the write handler, so that no count is
    // started and the expiry time given by timer_due stands.
    g_mfp.regs[mfp_tacr] = 1;
    timer_due(mfp_iera, mfp_imra, 0x20, g_mfp.timer[mfp_timer_a]);
}
void timer_c_due()
{
    // Timer C's prescaler bits are ORed into the register it shares with timer D, so a prescaler
    // already set for D survives.
    g_mfp.regs[mfp_tcdcr] |= 0x50;
    timer_due(mfp_ierb, mfp_imrb, 0x20, g_mfp.timer[mfp_timer_c]);
}
void timer_d_due()
{
    g_mfp.regs[mfp_tcdcr] |= 0x01;
    timer_due(mfp_ierb, mfp_imrb, 0x10, g_mfp.timer[mfp_timer_d]);
}
// Entry 0 of irq_request holds one bit for each pending level; the entry numbered by a level holds
// the vector it was raised with.
bool level_pending(int level) { return (g_cpu_context.irq_request[0] >> level) & 1; }
// Plays the CPU accepting the interrupt: it frees level 6 for the next channel but leaves the
// MFP's in-service bits as they are.
void cpu_takes_level_6() { g_cpu_context.irq_request[0] &= ~(1 << 6); }


// The scheduler alone, between slices: every event far away unless a case
// brings it near, the CPU's interrupt levels free.
class Scheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything is saved before the first change below, as the chips, the disk controller and
        // the CPU are globals shared with other tests.
        saved_chips_ = SavedChips{};
        saved_fdc_ = g_fdc;
        saved_drivenoise_ = g_drivenoise;
        saved_context_ = g_cpu_context;
        for (MfpRegister r : {mfp_iera, mfp_ierb, mfp_ipra, mfp_iprb, mfp_isra, mfp_isrb, mfp_imra, mfp_imrb,
                              mfp_tacr, mfp_tbcr, mfp_tcdcr})
            g_mfp.regs[r] = 0;
        // Vector base $40 with bit 3 clear, so channels are not put in service unless a case
        // writes 0x48.
        g_mfp.regs[mfp_vr] = 0x40;
        g_sched.vbl_next = g_sched.hbl_next = g_sched.line_event_next = g_acia.next = 1 << 30;
        g_sched.line_counter = 0;
        g_fdc.action = FdcAction::none;
        std::memset(g_cpu_context.irq_request, 0, sizeof g_cpu_context.irq_request);
        // Supervisor mode with interrupt mask 0; cases that need the interrupts held off set
        // 0x2700 themselves.
        g_cpu_context.sr = 0x2000;
        g_cpu_context.odometer = 1000;
    }

    void TearDown() override
    {
        saved_chips_.put_back();
        g_fdc = saved_fdc_;
        g_drivenoise = saved_drivenoise_;
        g_cpu_context = saved_context_;
    }

private:
    SavedChips saved_chips_;
    Fdc saved_fdc_;
    DriveNoise saved_drivenoise_;
    CpuContext saved_context_;
};

struct Rule {
    const char* behaviour;
    std::function<void()> check;
};

// A fresh fixture is set up for every rule, so what one case leaves in the registers cannot reach
// the next.
class SchedulerRule : public Scheduler, public ::testing::WithParamInterface<Rule> {};

TEST_P(SchedulerRule, HandsTheMfpChannelsToTheCpuByItsRules) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(
    Rules, SchedulerRule,
    ::testing::Values(
        Rule{"Timer A expiring under mask 7 waits, and is dropped while the mask stays 7",
         [] {
             timer_a_due();
             g_cpu_context.sr = 0x2700;
             // A result above 0 is the number of cycles the CPU may run until the next event; 0
             // means that an interrupt has just been queued and last_event says which.
             EXPECT_GT(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_ipra] & 0x20, 0x20) << "pending after the expiry";
             EXPECT_GT(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_ipra] & 0x20, 0) << "dropped at the next call";
             EXPECT_FALSE(level_pending(6));
         }},
        Rule{"Timer C expiring under mask 7 waits, and goes to the CPU at the next call whatever the mask",
         [] {
             timer_c_due();
             g_cpu_context.sr = 0x2700;
             EXPECT_GT(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_iprb] & 0x20, 0x20);
             // The mask is still 7 here. Unlike Timer A, Timer C is queued all the same, and the
             // CPU is left to hold it until its mask allows level 6. The vector is 0x40 | 5 =
             // 0x45.
             EXPECT_EQ(sched_next_event(), 0);
             EXPECT_EQ(g_sched.last_event, event_timer_c);
             EXPECT_EQ(g_mfp.regs[mfp_iprb] & 0x20, 0) << "handed over";
             EXPECT_TRUE(level_pending(6));
             EXPECT_EQ(g_cpu_context.irq_request[6], 0x45) << "vector base $40, channel 5";
         }},
        Rule{"with Timer C in service a due Timer D waits while the keyboard ACIA still gets through",
         [] {
             g_mfp.regs[mfp_vr] = 0x48;
             // Bit 5 in service holds back the channels below it, such as Timer D on bit 4, but
             // not the keyboard ACIA on bit 6. Handing over the ACIA adds 0x40 to 0x20, giving
             // 0x60.
             g_mfp.regs[mfp_isrb] = 0x20;
             timer_d_due();
             g_mfp.regs[mfp_ierb] |= 0x40;
             g_mfp.regs[mfp_imrb] |= 0x40;
             g_mfp.regs[mfp_iprb] |= 0x40;
             EXPECT_EQ(sched_next_event(), 0);
             EXPECT_EQ(g_sched.last_event, event_acia);
             EXPECT_EQ(g_mfp.regs[mfp_isrb], 0x60) << "the ACIA is in service too";
             cpu_takes_level_6();
             // As if the ACIA's handler had ended its own interrupt while Timer C's is still
             // running.
             g_mfp.regs[mfp_isrb] = 0x20;
             EXPECT_GT(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_iprb] & 0x10, 0x10) << "Timer D waits behind Timer C";
             EXPECT_FALSE(level_pending(6));
         }},
        Rule{"with VR bit 3 clear nothing is put in service",
         [] {
             timer_c_due();
             EXPECT_EQ(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_isrb], 0);
         }},
        Rule{"with VR bit 3 set the channel handed over is in service",
         [] {
             g_mfp.regs[mfp_vr] = 0x48;
             timer_c_due();
             EXPECT_EQ(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_isrb], 0x20);
         }},
        Rule{"a masked channel's expiry waits in its pending bit",
         [] {
             timer_c_due();
             // Only the mask goes; the enable bit set by timer_c_due stays, so the expiry is
             // recorded but not handed on.
             g_mfp.regs[mfp_imrb] = 0;
             EXPECT_GT(sched_next_event(), 0);
             EXPECT_EQ(g_mfp.regs[mfp_iprb], 0x20);
             EXPECT_FALSE(level_pending(6));
         }},
        Rule{"events due together go in the scheduler's order: Timer A before Timer C",
         [] {
             timer_a_due();
             timer_c_due();
             EXPECT_EQ(sched_next_event(), 0);
             EXPECT_EQ(g_sched.last_event, event_timer_a);
             EXPECT_EQ(g_mfp.regs[mfp_iprb] & 0x20, 0) << "Timer C's turn has not come in this call";
         }},
        Rule{"of two next events at the same time the earlier step keeps the event",
         [] {
             timer_a_due();
             timer_c_due();
             // Both times are 501 cycles ahead, which the scheduler rounds up to 504. On a tie the
             // later step must not replace the event already found.
             g_mfp.timer[mfp_timer_a].next = g_mfp.timer[mfp_timer_c].next = g_cpu_context.odometer + 501;
             EXPECT_EQ(sched_next_event(), 504) << "rounded up to a multiple of 4";
             EXPECT_EQ(g_sched.last_event, event_timer_a);
         }},
        Rule{"a VBL whose level is still pending is lost",
         [] {
             g_sched.vbl_next = g_cpu_context.odometer;
             // Level 4 is made pending beforehand, so the VBL due now finds its level taken. Its
             // time still moves on by a whole frame, which keeps later VBLs in place.
             cpu_raise_interrupt(4, -1);
             EXPECT_GT(sched_next_event(), 0);
             EXPECT_EQ(g_sched.vbl_next, g_cpu_context.odometer + frame_cycles);
         }},
        Rule{"an HBL is queued at level 2 and the next one is a line later",
         [] {
             // The HBL is noticed 4 cycles late, yet the next is counted from when it was due: -4
             // + 512 = 508. Lateness therefore does not add up from line to line.
             g_sched.hbl_next = g_cpu_context.odometer - 4;
             EXPECT_EQ(sched_next_event(), 0);
             EXPECT_EQ(g_sched.last_event, event_hbl);
             EXPECT_TRUE(level_pending(2));
             EXPECT_EQ(g_sched.hbl_next, g_cpu_context.odometer + 508);
         }},
        Rule{"a motor-off action already past asks for a call at once",
         [] {
             g_fdc.action = FdcAction::motor_off;
             // The completion time lies 100 cycles back, so the result may be negative as well as
             // 0; callers must not take it for a number of cycles to run.
             g_fdc.completion_time = g_cpu_context.odometer - 100;
             g_fdc.motor_on = 1;
             EXPECT_LE(sched_next_event(), 0);
             EXPECT_EQ(g_fdc.action, FdcAction::none);
             EXPECT_EQ(g_fdc.motor_on, 0);
         }}),
    [](const ::testing::TestParamInfo<Rule>& info) { return test_name(info.param.behaviour); });

struct LineCount {
    const char* behaviour;
    std::uint8_t tbdr;
    std::int32_t bottom_border_open;
    int interrupts;
};

class TimerBLines : public Scheduler, public ::testing::WithParamInterface<LineCount> {};

TEST_P(TimerBLines, TimerBInEventCountModeCountsTheDisplayedLines)
{
    const LineCount& c = GetParam();
    // Bit 0 of the A registers is Timer B. The line count is set by hand below because these
    // direct stores bypass the write handler that would load it from TBDR.
    g_mfp.regs[mfp_iera] = g_mfp.regs[mfp_imra] = 0x01;
    g_mfp.regs[mfp_tbdr] = c.tbdr;
    g_mfp.regs[mfp_tbcr] = 8;
    g_mfp.timer[mfp_timer_b].event_count = c.tbdr;
    g_sched.line_event_next = 432;
    // The frame starts at 0 instead of the fixture's 1000, ahead of the first line event at 432,
    // so that no line is missed.
    g_cpu_context.odometer = 0;
    g_shifter.display_active = 0;
    int interrupts = 0;
    // Time advances only on a positive result, so the limit on steps ends the test if the
    // scheduler keeps returning 0.
    for (int steps = 0; steps < 100000 && g_cpu_context.odometer < frame_cycles; ++steps) {
        // Set again before every call, so the case's border holds for the whole frame even if the
        // scheduler changes it.
        g_shifter.bottom_border_open = c.bottom_border_open;
        const std::int32_t e = sched_next_event();
        if (e == 0 && g_sched.last_event == event_timer_b) {
            ++interrupts;
            // Level 6 has to be freed after each interrupt so that the one for the next line can
            // be queued and counted.
            cpu_takes_level_6();
        } else if (e > 0) {
            g_cpu_context.odometer += e;
        }
    }
    EXPECT_EQ(interrupts, c.interrupts);
}

// With 200 displayed lines, a count of 1 gives 200 interrupts and a count of 2 gives 100, while 0
// means 256 and is never reached. Opening the bottom border adds 50 lines.
INSTANTIATE_TEST_SUITE_P(
    Counts, TimerBLines,
    ::testing::Values(LineCount{"TBDR 1: every line from 64 to 263", 1, 0, 200},
                      LineCount{"TBDR 0 counts 256 lines, so no interrupt in a frame", 0, 0, 0},
                      LineCount{"TBDR 2: every other line", 2, 0, 100},
                      LineCount{"with the bottom border open: every line from 64 to the frame's last", 1, 1, 250}),
    [](const ::testing::TestParamInfo<LineCount>& info) { return test_name(info.param.behaviour); });

} // namespace
