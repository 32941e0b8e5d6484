// The MFP's registers as the 68000 reaches them through the page's handler
// tables: what reads give while the timers count, what writes start, stop
// and retime, and the interrupt registers' acknowledge-by-zero rule.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "machine/mfp.h"

namespace {

// The byte tables have one entry per offset in the page, and the handler still gets the full
// address, so offset 0x19 selects entry 0x19 and passes 0xFFFA19. The mask drops everything above
// the byte, so the cases compare only what a byte read means. t is the cycle time at which a
// running counter is to be read.
std::uint32_t read_byte(std::uint32_t offset, std::int32_t t)
{
    return g_mfp_io.read_byte[offset](0xFFFA00 | offset, nullptr, t) & 0xFF;
}

std::uint32_t read_word(std::uint32_t offset, std::int32_t t)
{
    // The word tables have one entry per two bytes, hence the shift: offset 0x30 uses entry 0x18.
    // The result is not masked, so a case sees both halves of the word.
    return g_mfp_io.read_word[offset >> 1](0xFFFA00 | offset, nullptr, t);
}

void write_byte(std::uint32_t offset, std::uint32_t value, std::int32_t t = 0)
{
    g_mfp_io.write_byte[offset](0xFFFA00 | offset, value, nullptr, t);
}

void write_word(std::uint32_t offset, std::uint32_t value, std::int32_t t = 0)
{
    g_mfp_io.write_word[offset >> 1](0xFFFA00 | offset, value, nullptr, t);
}

// Every case starts from the MFP as the I/O reset leaves it, data registers
// 0 and the timers stopped.
class Mfp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must be taken before anything is cleared, because TearDown puts this state back
        // for tests that share the global.
        saved_ = g_mfp;
        for (unsigned r = mfp_gpip; r <= mfp_udr; r += 2)
            g_mfp.regs[r] = 0;
        // The reset has to follow the clearing loop: it leaves both interrupt enable registers at
        // $FF, which the loop would otherwise wipe to 0 and no timer would start. The timers are
        // overwritten last, so no case inherits a period or an expiry time.
        mfp_io_reset();
        for (MfpTimer& timer : g_mfp.timer)
            timer = MfpTimer{};
    }
    void TearDown() override { g_mfp = saved_; }

private:
    ::Mfp saved_;
};

// One row of the table below. The text is both the description and the source of the test's name,
// so two rows must not reduce to the same letters and digits.
struct Case {
    const char* behaviour;
    std::function<void()> check;
};

class MfpCase : public Mfp, public ::testing::WithParamInterface<Case> {};

TEST_P(MfpCase, RegistersBehaveAsTheChipDoes) { GetParam().check(); }

// GoogleTest takes only letters, digits and underscores in a parameter name, so other characters
// are dropped and the next kept one is capitalised: "even offsets read $FF" becomes
// "EvenOffsetsReadFF".
std::string test_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (const char* p = info.param.behaviour; *p; ++p) {
        // The casts to unsigned char matter because isalnum and toupper are undefined for negative
        // values, which a plain char can hold.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Registers, MfpCase,
    ::testing::Values(
        Case{"even offsets read $FF and a word read puts $FF over GPIP with bit 7 set",
             [] {
                 // Bit 7 reads as set whatever is stored: 0x25 | 0x80 = 0xA5, in the byte read and
                 // in the low half of the word read.
                 g_mfp.regs[mfp_gpip] = 0x25;
                 EXPECT_EQ(read_byte(0x00, 0), 0xFFu);
                 EXPECT_EQ(read_byte(0x18, 0), 0xFFu);
                 EXPECT_EQ(read_word(0x00, 0), 0xFFA5u);
                 EXPECT_EQ(read_byte(0x01, 0), 0xA5u);
             }},
        Case{"the pending and in-service registers clear only the bits written as 0",
             [] {
                 g_mfp.regs[mfp_ipra] = 0x21;
                 write_byte(mfp_ipra, 0xFF);
                 EXPECT_EQ(g_mfp.regs[mfp_ipra], 0x21);
                 // The written byte is ANDed into the register. 0xDF has only bit 5 clear, so 0x21
                 // becomes 0x01, while the 0xFF before it changed nothing.
                 write_byte(mfp_ipra, 0xDF);
                 EXPECT_EQ(g_mfp.regs[mfp_ipra], 0x01);
                 g_mfp.regs[mfp_isrb] = 0xF0;
                 // The word goes to the even address below the register; its low byte 0xEF clears
                 // bit 4, so 0xF0 becomes 0xE0.
                 write_word(mfp_isrb - 1, 0x00EF);
                 EXPECT_EQ(g_mfp.regs[mfp_isrb], 0xE0) << "a word write hands its low byte on";
             }},
        Case{"timer A counts its data register down in prescaler steps, never showing 0",
             [] {
                 // The data register is written first because the control write starts the count
                 // from whatever it holds at that moment.
                 write_byte(mfp_tadr, 10);
                 write_byte(mfp_tacr, 1, 1000); // prescaler 4: 13 cycles a step, 130 a count
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].tick, 13);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].period, 130);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].next, 1130);
                 EXPECT_EQ(read_byte(mfp_tadr, 1000), 10u);
                 // 65 cycles are five steps of 13, so 10 has gone down to 5. At 1117 nine steps
                 // have passed and 1 is left; the tenth step would give 0, but timer A still shows
                 // 1.
                 EXPECT_EQ(read_byte(mfp_tadr, 1065), 5u);
                 EXPECT_EQ(read_byte(mfp_tadr, 1117), 1u) << "one step before the expiry";
                 EXPECT_EQ(read_byte(mfp_tadr, 1130), 1u) << "at the expiry itself";
                 EXPECT_EQ(read_word(mfp_tadr - 1, 1065), 0xFF05u);
             }},
        Case{"a late read of a counter counts from its reload, within the data register",
             [] {
                 write_byte(mfp_tadr, 10);
                 write_byte(mfp_tacr, 1, 1000);
                 // Nothing moves the expiry time on between these reads, so the handler itself has
                 // to cope with a time past it. 26 cycles beyond 1130 are two steps from the
                 // reload of 10, giving 8; seven whole periods and one step later it gives 9.
                 EXPECT_EQ(read_byte(mfp_tadr, 1130 + 26), 8u) << "two steps into the next count";
                 EXPECT_EQ(read_byte(mfp_tadr, 1130 + 130 * 7 + 13), 9u) << "seven counts late";
             }},
        Case{"timer C's count shows 0 at its expiry, 1 a step before",
             [] {
                 write_byte(mfp_tcdr, 4);
                 // Timer C's prescaler sits in the high half of TCDCR and timer D's in the low
                 // half, so 0x10 starts C and leaves D stopped. Four steps of 13 cycles make the
                 // period of 52.
                 write_byte(mfp_tcdcr, 0x10, 500); // timer C, prescaler 4: 13 cycles a step
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].period, 52);
                 EXPECT_EQ(read_byte(mfp_tcdr, 500 + 52 - 13), 1u);
                 EXPECT_EQ(read_byte(mfp_tcdr, 500 + 52), 0u);
             }},
        Case{"timers A and B and timers C and D run at slightly different rates for the same settings",
             [] {
                 // A data register of 0 counts 256 steps. Timer A's period is computed whole and
                 // rounded at the end, 3342, while timer C's step is rounded to 13 first and then
                 // multiplied, 3328.
                 write_byte(mfp_tadr, 0);
                 write_byte(mfp_tacr, 1);
                 write_byte(mfp_tcdr, 0);
                 write_byte(mfp_tcdcr, 0x10);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].period, 3342) << "256 x 4 x 8,021,247 / 2,457,600, rounded once";
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].period, 3328) << "256 steps of 13 cycles";
             }},
        Case{"writing timer A's running value again keeps its phase; timer B's restarts it",
             [] {
                 write_byte(mfp_tadr, 100);
                 write_byte(mfp_tacr, 2, 0);
                 const std::int32_t a_next = g_mfp.timer[mfp_timer_a].next;
                 // The second write comes at 500, well inside the first count of 100 steps, so a
                 // changed expiry time can come only from the write and not from an expiry.
                 write_byte(mfp_tacr, 2, 500);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].next, a_next);
                 write_byte(mfp_tbdr, 100);
                 write_byte(mfp_tbcr, 2, 0);
                 write_byte(mfp_tbcr, 2, 500);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_b].next, 500 + g_mfp.timer[mfp_timer_b].period);
             }},
        Case{"a data write restarts timer A from now and only stores timer B's",
             [] {
                 write_byte(mfp_tadr, 100);
                 write_byte(mfp_tacr, 1, 0);
                 write_byte(mfp_tadr, 50, 700);
                 // The new count runs from the time of the write: 200 x 3.2639 is 652.8, cut to
                 // 652, so the expiry is at 1352.
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].next, 700 + 652) << "50 x 4 x 8,021,247 / 2,457,600, rounded down";
                 write_byte(mfp_tbdr, 100);
                 write_byte(mfp_tbcr, 1, 0);
                 // A copy, not a reference, so that the comparison below sees the values from
                 // before the data write.
                 const MfpTimer before = g_mfp.timer[mfp_timer_b];
                 write_byte(mfp_tbdr, 50, 700);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_b].next, before.next);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_b].period, before.period);
             }},
        Case{"a control value of 0, event count or pulse width stops timer A",
             [] {
                 // The low four bits choose the mode: 8 is event count and 9 to 15 are pulse
                 // width. 0x10 and 0x20 have those bits at 0 and so stop the timer as 0 does.
                 for (std::uint32_t v : {0x00u, 0x08u, 0x09u, 0x0Fu, 0x10u, 0x20u}) {
                     SCOPED_TRACE(v);
                     // Each turn starts the timer again first, so that every value is seen to stop
                     // a running timer rather than one already stopped.
                     write_byte(mfp_tacr, 1, 0);
                     write_byte(mfp_tacr, v, 100);
                     EXPECT_EQ(g_mfp.timer[mfp_timer_a].period, 0);
                     EXPECT_EQ(g_mfp.timer[mfp_timer_a].tick, 1);
                     EXPECT_EQ(g_mfp.timer[mfp_timer_a].next, 0);
                 }
             }},
        Case{"event count mode loads timer B's line count and reads it back",
             [] {
                 write_byte(mfp_tbdr, 7);
                 write_byte(mfp_tbcr, 8, 300);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_b].event_count, 7);
                 // Setting the count by hand stands for four displayed lines having gone by. The
                 // read must return this live count and not the 7 in the data register.
                 g_mfp.timer[mfp_timer_b].event_count = 3;
                 EXPECT_EQ(read_byte(mfp_tbdr, 999), 3u);
                 write_byte(mfp_tbcr, 0);
                 EXPECT_EQ(read_byte(mfp_tbdr, 999), 7u) << "stopped, the data register itself";
             }},
        Case{"changing TCDCR from $51 to $52 restarts timer D only",
             [] {
                 write_byte(mfp_tcdr, 192);
                 write_byte(mfp_tddr, 2);
                 write_byte(mfp_tcdcr, 0x51, 0);
                 const std::int32_t c_next = g_mfp.timer[mfp_timer_c].next;
                 // The high half stays 5, so timer C keeps its expiry time. Timer D goes from
                 // prescaler 4 to 10, whose step is 32 cycles, and two steps from 1000 end at
                 // 1064.
                 write_byte(mfp_tcdcr, 0x52, 1000);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].next, c_next);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_d].next, 1000 + 2 * 32);
             }},
        Case{"a data write retimes a running timer C on its prescaler grid",
             [] {
                 write_byte(mfp_tcdr, 10);
                 write_byte(mfp_tcdcr, 0x50, 0); // 208 cycles a step: next at 2,080
                 write_byte(mfp_tcdr, 4, 1000);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].period, 4 * 208);
                 // At 1000 the old count has 1,080 cycles to go, and 1,080 % 208 is 40, so the
                 // expected time is 1000 + 832 - 40 = 1792.
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].next, 1000 + 4 * 208 - (2080 - 1000) % 208);
             }},
        Case{"enabling and disabling in IERB starts and stops timers C and D; their pending bits stay",
             [] {
                 write_byte(mfp_ierb, 0x00);
                 write_byte(mfp_tcdr, 8);
                 write_byte(mfp_tcdcr, 0x50, 0);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].period, 0) << "disabled, the control write does not start it";
                 // Bit 5 of IERB is timer C's channel. The earlier control write was stored though
                 // it started nothing, so enabling alone starts the timer, from 400 and not from
                 // 0.
                 write_byte(mfp_ierb, 0x20, 400);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].next, 400 + 8 * 208);
                 g_mfp.regs[mfp_iprb] = 0x20;
                 write_byte(mfp_ierb, 0x00, 500);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_c].period, 0);
                 EXPECT_EQ(g_mfp.regs[mfp_iprb], 0x20);
             }},
        Case{"disabling timer A or B in IERA drops its pending bit; enabling restarts it",
             [] {
                 write_byte(mfp_tadr, 10);
                 write_byte(mfp_tacr, 1, 0);
                 g_mfp.regs[mfp_ipra] = 0x21;
                 // Bit 5 of IERA is timer A and bit 0 is timer B. Only bit 5 goes off here, so
                 // 0x21 pending becomes 0x01. Enabling at 90 begins a full count of 130 cycles
                 // from there.
                 write_byte(mfp_iera, 0x01, 50);
                 EXPECT_EQ(g_mfp.regs[mfp_ipra], 0x01);
                 write_byte(mfp_iera, 0x21, 90);
                 EXPECT_EQ(g_mfp.timer[mfp_timer_a].next, 90 + 130);
             }},
        Case{"switching software end of interrupt off ends every interrupt in service",
             [] {
                 g_mfp.regs[mfp_isra] = 0x20;
                 g_mfp.regs[mfp_isrb] = 0x40;
                 // 0x48 and 0x40 differ only in bit 3, the software end of interrupt. With it set
                 // the in-service bits stay; clearing it empties both registers at once.
                 write_byte(mfp_vr, 0x48);
                 EXPECT_EQ(g_mfp.regs[mfp_isrb], 0x40);
                 write_byte(mfp_vr, 0x40);
                 EXPECT_EQ(g_mfp.regs[mfp_isra], 0);
                 EXPECT_EQ(g_mfp.regs[mfp_isrb], 0);
             }},
        Case{"the serial registers store a word's low byte; words above $FFFA2F go nowhere",
             [] {
                 write_word(0x26, 0x1234);
                 EXPECT_EQ(g_mfp.regs[mfp_scr], 0x34);
                 EXPECT_EQ(g_mfp.regs[0x26], 0xFF);
                 // The whole page is compared, so a word that strayed into any register, not just
                 // a neighbouring one, would show.
                 const IoShadowPage before = g_mfp.regs;
                 for (std::uint32_t offset = 0x30; offset <= 0x3E; offset += 2)
                     write_word(offset, 0x5555);
                 EXPECT_EQ(g_mfp.regs, before);
                 EXPECT_EQ(read_word(0x30, 0), 0xFFFFu);
             }},
        Case{"after the I/O reset every channel is enabled, so a control write starts its timer",
             [] {
                 EXPECT_EQ(read_byte(mfp_iera, 0), 0xFFu);
                 EXPECT_EQ(read_byte(mfp_ierb, 0), 0xFFu);
                 // The data register is still 0 here, which counts as 256, and no enable register
                 // was written, so the period can be above 0 only because of the reset's $FF.
                 write_byte(mfp_tacr, 3, 0);
                 EXPECT_GT(g_mfp.timer[mfp_timer_a].period, 0);
             }},
        Case{"a counter with a tick of 0 (from a snapshot) reads without dividing by it",
             [] {
                 write_byte(mfp_tacr, 1, 0);
                 // The results of the reads are not compared: an integer division by zero would
                 // end the test program, so getting past these calls is the check. The last write
                 // covers the retiming of timer C, which also works with the tick.
                 g_mfp.timer[mfp_timer_a].tick = 0;
                 read_byte(mfp_tadr, 10);
                 write_byte(mfp_tcdcr, 0x10, 0);
                 g_mfp.timer[mfp_timer_c].tick = 0;
                 read_byte(mfp_tcdr, 10);
                 write_byte(mfp_tcdr, 5, 20);
             }}),
    test_name);

} // namespace
