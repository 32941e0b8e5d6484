// The DMA chip and the WD1772 as a program sees them through $FF8604-
// $FF860D: every command's status while busy and when done, the head's
// track, the interrupt through the MFP at the time the drive's mechanics
// take, the sectors moved between the disk in drive A and RAM, the DMA
// address and count afterwards, and the controller's snapshot chunk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/osd.h"
#include "app/settings.h"
#include "app/shell_memory.h"
#include "cpu/cpu.h"
#include "floppy/disk.h"
#include "floppy/fdc.h"
#include "host/headless/headless.h"
#include "machine/acia.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/mfp.h"
#include "machine/sched.h"
#include "media/snapshot.h"
#include "sound/ym2149.h"
#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"
#include "tests/machine/saved_chips.h"

namespace {

using namespace fixture;

// 80 tracks of 2 sides of 9 sectors make 1,440 sectors, or 737,280 bytes. image_sector computes
// its offsets from these numbers, so k_flat must keep this shape.
constexpr Geometry k_geometry{80, 2, 9};
constexpr std::uint8_t k_side_0 = 0x05; // port A: side 0, drive A selected
constexpr std::uint8_t k_side_1 = 0x04;
// Times are in CPU cycles, 8,000 to the millisecond (a 3 ms step is 24,000): the spin-up takes
// 1,200 ms plus a random part of up to 500 ms, so tests that include it check a window instead of
// one time.
constexpr std::int64_t k_spin_up = 9600000, k_spin_up_jitter = 4000000;
// In milliseconds: 15 for the head to settle, 20 for one sector and 800 before a missing sector is
// reported.
constexpr std::int64_t k_settle = 120000, k_sector = 160000, k_not_found = 6400000;

// The DMA mode words that select each register behind $FF8604.
enum Select : std::uint32_t {
    // Bits 1 and 2 choose among the four controller registers; bit 4 turns $FF8604 into the DMA
    // sector count instead.
    select_command = 0x80,
    select_track = 0x82,
    select_sector = 0x84,
    select_data = 0x86,
    select_count = 0x90,
};

// RAM is held as 16-bit words with their two bytes swapped, so the byte a program sees at $10000
// lies at index $10001. Every byte access in these tests needs the same exclusive-or.
std::uint8_t peek(std::uint32_t address) { return g_ram_base[address ^ 1]; }

// Copies bytes in the order a program sees them, so the result compares directly with bytes of a
// disk image. Nothing checks the range: address + n must stay within RAM.
Bytes ram(std::uint32_t address, std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = peek(static_cast<std::uint32_t>(address + i));
    return b;
}

void poke(std::uint32_t address, const Bytes& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        g_ram_base[(address + i) ^ 1] = bytes[i];
}

Bytes image_sector(const Bytes& flat, int t, int h, int s)
{
    // Sectors count from 1, tracks and sides from 0, and both sides of a track lie together. Track
    // 2, side 0, sector 3 is sector (2 * 2 + 0) * 9 + 3 - 1 = 38 of the image, at byte 19,456.
    const auto at = flat.begin() + ((t * k_geometry.sides + h) * k_geometry.sectors + s - 1) * 512;
    return Bytes(at, at + 512);
}

// The constants further down that copy from this image rely on it being initialised first, which
// its place above them in the file ensures.
const Bytes k_flat = st_image(k_geometry);

// Drives the emulated chips without a CPU program: registers are reached through the g_dma_io
// handler tables, and run() lets time pass. Register accesses leave the odometer alone here, so a
// test can set up, issue a command and read the status at one moment.
class Controller : public DriveTest {
protected:
    void SetUp() override
    {
        // The global chip state is taken before anything below changes it and goes back last in
        // TearDown, so one test cannot disturb the next.
        saved_chips_ = SavedChips{};
        DriveTest::SetUp();
        saved_ym_ = g_ym;
        headless_reset();
        // With frames also 0, now() starts at 0. The scheduler's event times below belong to this
        // starting point and must be set along with it.
        g_cpu_context.odometer = 0;
        std::memset(g_cpu_context.irq_request, 0, sizeof g_cpu_context.irq_request);
        g_sched.vbl_next = 80;
        g_sched.hbl_next = 16;
        g_sched.line_event_next = 432;
        g_sched.line_counter = 0;
        g_acia.next = 10016;
        // Zeroed registers leave no interrupt pending for run() to mistake for a new one, and GPIP
        // bit 5 low, which line_asserted() reads as an asserted line.
        g_mfp.regs.fill(0);
        g_mfp.regs[mfp_ierb] = 0x80; // channel 7 enabled and masked: its interrupts wait in IPRB
        g_ym.psg_regs[14] = k_side_0;
        g_machine_config.fast_disk = 0;
        g_machine_config.floppy_a_protected = 0;
        // A fixed seed makes the random parts of the mechanics' times repeat from one run to the
        // next.
        fdc_seed_jitter(12345);
        for (OsdLine& line : g_osd_lines)
            line.active = 0;
        osd_add("", -1, 0); // status line 0, the floppy's notices, as the start-up takes it
        // The image is written afresh for each test, so sectors stored by a write command do not
        // reach later tests. A failed insert here is fatal in SetUp, and the test body then does
        // not run.
        write_file(path, image);
        ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    }

    void TearDown() override
    {
        // These two settings go back to 0, not to the values they had before SetUp.
        g_machine_config.fast_disk = 0;
        g_machine_config.floppy_a_protected = 0;
        g_ym = saved_ym_;
        DriveTest::TearDown();
        saved_chips_.put_back();
    }

private:
    SavedChips saved_chips_;

public:
    // The odometer counts within the current frame, so completed frames are added to give a time
    // that keeps growing. Times kept in g_fdc are on the odometer's scale and need converting
    // before they are compared with this one.
    std::int64_t now() const { return frames * frame_cycles + g_cpu_context.odometer; }

    void write_word(std::uint32_t address, std::uint32_t value)
    {
        // The tables have one entry per word, indexed by half the low address byte: $FF8606 gives
        // entry 3 and $FF8604 entry 2. The odometer tells the handler when the access happens.
        g_dma_io.write_word[(address & 0xFE) >> 1](address, value, nullptr, g_cpu_context.odometer);
    }
    std::uint32_t read_word(std::uint32_t address)
    {
        return g_dma_io.read_word[(address & 0xFE) >> 1](address, nullptr, g_cpu_context.odometer);
    }

    void set(Select which, std::uint32_t value)
    {
        // The mode word must go first, because it decides which register the following access to
        // $FF8604 reaches.
        write_word(0xFF8606, which);
        write_word(0xFF8604, value);
    }
    std::uint32_t get(Select which)
    {
        // Reading a register changes the mode word too. A test that needs another mode afterwards,
        // such as DMA off, has to write it again.
        write_word(0xFF8606, which);
        return read_word(0xFF8604);
    }
    void set_dma_address(std::uint32_t a)
    {
        // The shift is 16, 8 and 0 for the high, middle and low register: (0x0D - 0x09) * 4 = 16.
        // The value is not cut to a byte here, so $10600 passes $106 to the middle register's
        // handler.
        for (const std::uint32_t reg : {0xFF8609u, 0xFF860Bu, 0xFF860Du})
            g_dma_io.write_byte[reg & 0xFF](reg, a >> ((0x0D - (reg & 0xFF)) * 4), nullptr, 0);
    }
    std::uint32_t dma_address()
    {
        std::uint32_t a = 0;
        // High byte first: reading $01, $06 and $00 builds $10600.
        for (const std::uint32_t reg : {0xFF8609u, 0xFF860Bu, 0xFF860Du})
            a = a << 8 | g_dma_io.read_byte[reg & 0xFF](reg, nullptr, 0);
        return a;
    }

    // The command, written as a program does: the mode word, then the
    // command register; the time it was written.
    std::int64_t command(std::uint32_t value, std::uint32_t mode = select_command)
    {
        // A mode other than the default starts the command with the DMA off ($C0) or directed
        // towards the disk ($180).
        write_word(0xFF8606, mode);
        const std::int64_t t = now();
        write_word(0xFF8604, value);
        return t;
    }

    // The machine runs with its CPU idle (the scheduler's events, frame
    // after frame) for the given cycles, or up to the first interrupt; the
    // times of the controller's interrupts (MFP channel 7 pending).
    std::vector<std::int64_t> run(std::int64_t cycles, bool to_first_interrupt = false)
    {
        std::vector<std::int64_t> interrupts;
        // The end is a lower bound: the last step may carry the time past it, since the odometer
        // moves from event to event.
        const std::int64_t until = now() + cycles;
        // With to_first_interrupt the loop stops before the odometer moves on to the following
        // event, apart from that one step.
        while (now() < until && !(to_first_interrupt && !interrupts.empty())) {
            const std::int32_t e = sched_next_event();
            // Looked at after each scheduler call and before the odometer advances, so the
            // recorded time is that of the event itself. Channel 7 is masked, so the request stays
            // in IPRB until it is cleared here; without the clearing one interrupt would be
            // counted at every pass.
            if (g_mfp.regs[mfp_iprb] & 0x80) {
                interrupts.push_back(now());
                g_mfp.regs[mfp_iprb] &= 0x7F;
            }
            // -1 means the frame is over. Ending it and counting it go together, otherwise now()
            // would jump back by a frame.
            if (e == -1) {
                machine_end_frame({});
                ++frames;
            }
            else if (e != 0)
                g_cpu_context.odometer += std::max<std::int32_t>(e, 4);
        }
        return interrupts;
    }

    // The controller's line is bit 5 of GPIP and is active low.
    bool line_asserted() const { return (g_mfp.regs[mfp_gpip] & 0x20) == 0; }

    // Another disk in drive A in place of the fixture's; a read-only file
    // is made so after it was written.
    void insert(const std::string& name, const Bytes& bytes, const std::string& member = "", bool read_only = false)
    {
        const std::string file = folder.file(name);
        write_file(file, bytes);
        if (read_only)
            std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
        // A member of an archive is named as if the archive were a folder: d.zip and A.ST give
        // d.zip/A.ST.
        const std::string disk = member.empty() ? file : file + "/" + member;
        // A fatal failure leaves this function but not its caller, so a test goes on with whatever
        // drive A then holds.
        ASSERT_TRUE(disk_insert(g_drive_a, disk.c_str())) << disk;
    }

protected:
    // Must stay declared before path, whose initialiser asks it for a file name; members are
    // initialised in order of declaration.
    TempFolder folder{"fdc"};
    const std::string path = folder.file("a.st");
    const Bytes& image = k_flat;
    // Advanced by run() alone. A test that ended a frame any other way would have to count it
    // here.
    std::int64_t frames = 0;
    Ym2149 saved_ym_; // port A selects the side
};

// What a command shows and leaves. The interrupt comes within
// [earliest, latest] cycles after the command (the scheduler sees it at
// the next multiple of 4 cycles).
struct CommandCase {
    // Also gives the test its name, from its letters and digits alone, so two cases must differ in
    // more than spaces and punctuation.
    const char* behaviour;
    std::function<void(Controller&)> prepare;
    // The low 16 bits are the command; the upper 16 may carry a mode word, put there by with_mode.
    std::uint32_t command;
    std::uint32_t status_at_once;
    bool releases_line; // at once, until the interrupt asserts it
    std::int64_t earliest, latest;
    std::uint32_t final_status;
    // The head's track and the sector register at the end. A multi-sector read leaves the register
    // one past the last sector: three sectors from sector 1 end at 4.
    std::int32_t track, sector;
    std::uint32_t dma_address; // once the interrupt came
    std::function<void(Controller&)> check = nullptr;
};

// The state before a command. The defaults are track 0, sector 1, one sector to $10000, motor off
// and side 0, and a case names just what differs. Being callable, it serves directly as a case's
// prepare step or is wrapped by the with_ functions.
struct Setup {
    std::int32_t track = 0, sector = 1, data = 0, count = 1;
    std::uint32_t dma = 0x10000;
    bool motor_on = false;
    std::uint8_t port_a = k_side_0;
    std::int32_t fast_disk = 0, protect = 0;
    void operator()(Controller& c) const;
};

class ControllerCommands : public Controller, public ::testing::WithParamInterface<CommandCase> {};

void Setup::operator()(Controller& c) const
{
    // Writing the track register is also what places the head: a Restore after this write takes as
    // many steps as the number written.
    c.set(select_track, static_cast<std::uint32_t>(track));
    c.set(select_sector, static_cast<std::uint32_t>(sector));
    c.set(select_data, static_cast<std::uint32_t>(data));
    c.set(select_count, static_cast<std::uint32_t>(count));
    if (track < 0)
        g_fdc.track = track; // where only steps out can bring the head
    c.set_dma_address(dma);
    // Set directly, so a case can begin with a turning motor without running the spin-up first.
    g_fdc.motor_on = motor_on;
    g_ym.psg_regs[14] = port_a;
    g_machine_config.fast_disk = fast_disk;
    g_machine_config.floppy_a_protected = protect;
}

// Runs one row of the table: prepare, issue the command, look at the status and line before any
// time passes, then run past the latest end and compare everything left behind.
TEST_P(ControllerCommands, StatusTrackInterruptAndTransfer)
{
    const CommandCase& c = GetParam();
    c.prepare(*this);
    // Read back before the command so that the comparison at the end is with what the register
    // itself returns.
    const std::uint32_t count = get(select_count);
    const std::uint32_t mode = c.command >> 16 ? c.command >> 16 : select_command;
    // Starting with the line asserted makes a release visible. A command that leaves the line
    // alone still shows it asserted below.
    g_mfp.regs[mfp_gpip] = 0x00; // the line asserted by an earlier command
    const std::int64_t t = command(c.command & 0xFFFF, mode);
    // The command may have used a mode of its own, so the plain one is selected again before the
    // status is read. The line is checked after that read, so the untouched cases also show that
    // reading the status does not release it.
    write_word(0xFF8606, select_command);
    EXPECT_EQ(read_word(0xFF8604), c.status_at_once);
    EXPECT_EQ(line_asserted(), !c.releases_line);

    // The run goes to the end of the window even when the interrupt comes early, so a second one
    // would be caught too. The 8 extra cycles leave room for an interrupt seen just after the
    // latest time.
    const std::vector<std::int64_t> interrupts = run(c.latest + 8);
    ASSERT_EQ(interrupts.size(), 1u);
    EXPECT_GE(interrupts[0] - t, c.earliest);
    // Rounding up to a multiple of 4 adds at most 3 cycles.
    EXPECT_LE(interrupts[0] - t, c.latest + 3);
    EXPECT_TRUE(line_asserted());
    EXPECT_EQ(get(select_command), c.final_status);
    EXPECT_EQ(g_fdc.track, c.track);
    EXPECT_EQ(get(select_sector), static_cast<std::uint32_t>(c.sector));
    EXPECT_EQ(dma_address(), c.dma_address);
    EXPECT_EQ(get(select_count), count) << "the DMA sector count keeps what was written";
    if (c.check)
        c.check(*this);
}

// The sectors are given as track, side and sector in the order they were read; number k is
// expected 512 * k bytes on, so three from $10000 lie at $10000, $10200 and $10400.
std::function<void(Controller&)> sectors_at(std::uint32_t address, std::vector<std::tuple<int, int, int>> sectors)
{
    return [=](Controller&) {
        const Bytes& flat = k_flat;
        for (std::size_t k = 0; k < sectors.size(); ++k) {
            const auto [t, h, s] = sectors[k];
            EXPECT_EQ(ram(address + static_cast<std::uint32_t>(k * 512), 512), image_sector(flat, t, h, s)) << k;
        }
    };
}

// The expected bytes are copied into the returned function, because the table's temporaries are
// gone when the check runs.
std::function<void(Controller&)> ram_is(std::uint32_t address, Bytes expected)
{
    return [=](Controller&) { EXPECT_EQ(ram(address, expected.size()), expected); };
}

const Bytes k_written = sector_bytes(200, 3, 77);
// Fills addresses 0-7, which a disk read must leave alone.
const Bytes k_ram_guard(8, 0xEE);

std::function<void(Controller&)> with_written_data(Setup s)
{
    return [s](Controller& c) {
        // The address is fixed, so a case using this must set dma to 0x20000 for the controller to
        // find the data.
        poke(0x20000, k_written);
        s(c);
    };
}

std::function<void(Controller&)> with_guard(Setup s)
{
    return [s](Controller& c) {
        poke(0, k_ram_guard);
        s(c);
    };
}

// The sector of the disk in drive A as the next read gives it.
std::function<void(Controller&)> disk_sector_is(int t, int s, const Bytes& expected)
{
    // Goes to the drive itself and not through the controller, so the check neither needs a
    // command nor changes the DMA registers. It looks at side 0 only.
    return [=](Controller&) {
        ASSERT_TRUE(disk_read_sector(g_drive_a, t, 0, s));
        Bytes b(g_drive_a.sector_buffer, g_drive_a.sector_buffer + 512);
        // The sector buffer holds swapped words like RAM, so each pair is turned round to get the
        // disk's byte order.
        for (std::size_t i = 0; i < b.size(); i += 2)
            std::swap(b[i], b[i + 1]);
        EXPECT_EQ(b, expected);
    };
}

// Takes a second check because a case has room for one; left out, it does nothing.
std::function<void(Controller&)> status_line_is(const char* text,
                                               std::function<void(Controller&)> also = [](Controller&) {})
{
    return [=](Controller& c) {
        EXPECT_STREQ(g_osd_lines[0].text, text);
        also(c);
    };
}

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With the 8 guard bytes in front, the tail from byte 8 makes 512 bytes in all, and the tail from
// byte 4 makes 516, addresses 0-515.
Bytes sector_tail(const Bytes& sector, std::size_t from) { return Bytes(sector.begin() + static_cast<std::ptrdiff_t>(from), sector.end()); }

// A formatted track of nine sectors for Write Track, in RAM at $30000.
std::function<void(Controller&)> with_formatted_track(Setup s)
{
    return [s](Controller& c) {
        // In Write Track data $F5 writes a sync byte, $FE starts an address field, $F7 writes the
        // checksum and $FB starts the data. $4E fills the gaps.
        Bytes t(40, 0x4E);
        for (int n = 1; n <= 9; ++n) {
            // The address field names track 4, side 0, sector n and size code 2 for 512 bytes, so
            // cases using this must stand on track 4.
            t.insert(t.end(), {0xF5, 0xF5, 0xF5, 0xFE, 4, 0, std::uint8_t(n), 2, 0xF7});
            t.insert(t.end(), 30, 0x4E);
            t.insert(t.end(), {0xF5, 0xF5, 0xF5, 0xFB});
            // Each sector gets its own fill byte, so a mix-up shows: sector 9 holds $69.
            t.insert(t.end(), 512, std::uint8_t(0x60 + n));
            t.insert(t.end(), 40, 0x4E);
        }
        // The gaps and nine sectors come to 40 + 9 * 595 = 5,395 bytes; gap bytes fill the rest up
        // to the length the controller takes for a track.
        t.resize(disk_written_track_size, 0x4E);
        poke(0x30000, t);
        s(c);
    };
}

// Mode $C0 with command $88 gives $C00088. A mode of 0 cannot be passed this way, since the test
// takes an empty upper half to mean the usual $80.
constexpr std::uint32_t with_mode(std::uint32_t mode, std::uint32_t command) { return mode << 16 | command; }

// The interrupt line: released at once by the type I commands, the reads
// and the writes, left as it was by the others.
constexpr bool released = true, untouched = false;

// A disk that takes no writes in drive A, then the setup.
std::function<void(Controller&)> on_disk(std::function<void(Controller&)> insert, std::function<void(Controller&)> s)
{
    // The disk goes in first, so the registers and settings the case asks for are the last thing
    // done before the command.
    return [=](Controller& c) {
        insert(c);
        s(c);
    };
}

// This and the two disks below hold the same sectors as k_flat, so a refused write can be checked
// against k_flat on each of them.
void insert_dim(Controller& c) { c.insert("a.dim", dim_file(k_flat, k_geometry)); }
void insert_zip_member(Controller& c)
{
    c.insert("d.zip", zip_archive({deflated_member("A.ST", k_flat, deflate_fixed(k_flat))}), "A.ST");
}
void insert_read_only(Controller& c) { c.insert("read_only.st", k_flat, "", true); }

const Bytes k_first_sector = image_sector(k_flat, 0, 0, 1);

// Status bits: $80 motor on, $40 write protect, $20 spun up (type I), $10 record not found, $04
// track 0, $01 busy. The first case ends at 9,600,000 + 5 * 24,000 + 120,000 = 9,840,000 cycles at
// the earliest; the latest adds 4,000,000 for the spin-up and 4,000 for the command's own
// variation, 13,844,000.
const CommandCase k_command_cases[] = {
    // Type I.
    {"Restore from track 5 spins the motor up, steps five times at 3 ms and settles", Setup{.track = 5}, 0x03,
     0x81, released, k_spin_up + 5 * 24000 + k_settle, k_spin_up + k_spin_up_jitter + 5 * 24000 + 4000 + k_settle,
     0xA4, 0, 1, 0x10000},
    {"Restore with the motor running shows it spun up while busy", Setup{.track = 5, .motor_on = true}, 0x03, 0xA1,
     released, 5 * 24000 + k_settle, 5 * 24000 + 4000 + k_settle, 0xA4, 0, 1, 0x10000},
    {"Restore at track 0 without spin-up shows track 0 at once", Setup{}, 0x08, 0x85, released, k_settle,
     4000 + k_settle, 0xA4, 0, 1, 0x10000},
    {"Seek to track 10 at 6 ms a step", Setup{.data = 10}, 0x18, 0x85, released, 10 * 48000 + k_settle,
     10 * 48000 + 4000 + k_settle, 0xA0, 10, 1, 0x10000},
    {"Seek to track 0 ends at track 0", Setup{.track = 3, .data = 0}, 0x1A, 0x81, released, 3 * 16000 + k_settle,
     3 * 16000 + 4000 + k_settle, 0xA4, 0, 1, 0x10000},
    {"Step-in moves one track in, without settling", Setup{.track = 3}, 0x49, 0x81, released, 96000, 96000 + 4000,
     0xA0, 4, 1, 0x10000},
    {"Step-out at track 0 takes the head to track -1", Setup{}, 0x68, 0x85, released, 48000, 48000 + 4000, 0xA0, -1,
     1, 0x10000},
    {"Step repeats the direction of the last step",
     [](Controller& c) {
         Setup{.track = 5}(c);
         // Set after the Setup; 0 stands for outwards, so the Step goes from track 5 to 4.
         g_fdc.step_direction = 0;
     },
     0x28, 0x81, released, 48000, 52000, 0xA0, 4, 1, 0x10000},
    // Type II reads.
    {"Read Sector moves the sector to RAM at once; the DMA address moves on when it ends", Setup{.sector = 3},
     0x88, 0x81, released, k_sector, k_sector + 8000, 0x80, 0, 3, 0x10200, sectors_at(0x10000, {{0, 0, 3}})},
    {"Read Sector with the motor off spins it up", Setup{.track = 2, .sector = 9}, 0x80, 0x81, released,
     k_spin_up + k_sector, k_spin_up + k_spin_up_jitter + k_sector + 8000, 0x80, 2, 9, 0x10200,
     sectors_at(0x10000, {{2, 0, 9}})},
    {"Read Sector with E waits for the head to settle", Setup{}, 0x8C, 0x81, released, k_settle + k_sector,
     k_settle + k_sector + 8000, 0x80, 0, 1, 0x10200},
    {"Read Sector reads side 1 when port A bit 0 is clear", Setup{.track = 7, .sector = 2, .port_a = k_side_1}, 0x88,
     0x81, released, k_sector, k_sector + 8000, 0x80, 7, 2, 0x10200, sectors_at(0x10000, {{7, 1, 2}})},
    {"Read Sector of a sector the track does not have: record not found", Setup{.sector = 10}, 0x88, 0x81, released,
     k_not_found, k_not_found, 0x90, 0, 10, 0x10000},
    {"Read Sector after the head stepped out to track -1: record not found", Setup{.track = -1}, 0x88, 0x81,
     released, k_not_found, k_not_found, 0x90, -1, 1, 0x10000},
    {"Read Sector with m and a count of 3 reads three sectors with one interrupt", Setup{.sector = 1, .count = 3},
     0x98, 0x81, released, 3 * k_sector, 3 * (k_sector + 8000), 0x80, 0, 4, 0x10600,
     sectors_at(0x10000, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}})},
    {"Read Sector with m and a count of 0 reads one sector", Setup{.sector = 5, .count = 0}, 0x98, 0x81, released,
     k_sector, k_sector + 8000, 0x80, 0, 5, 0x10200, sectors_at(0x10000, {{0, 0, 5}})},
    {"A read at DMA address 0 leaves the first 8 bytes of RAM", with_guard(Setup{.dma = 0}), 0x88, 0x81, released,
     k_sector, k_sector + 8000, 0x80, 0, 1, 0x200, ram_is(0, cat(k_ram_guard, sector_tail(k_first_sector, 8)))},
    {"A read at DMA address 4 puts sector bytes 4-511 at 8-515", with_guard(Setup{.dma = 4}), 0x88, 0x81, released,
     k_sector, k_sector + 8000, 0x80, 0, 1, 0x204, ram_is(0, cat(k_ram_guard, sector_tail(k_first_sector, 4)))},
    {"A read at the last 256 bytes of RAM stops at its end", Setup{.dma = 0x100000 - 256}, 0x88, 0x81, released,
     k_sector, k_sector + 8000, 0x80, 0, 1, 0x100000,
     ram_is(0x100000 - 256, Bytes(k_first_sector.begin(), k_first_sector.begin() + 256))},
    {"A read with the DMA off completes but moves nothing", Setup{}, with_mode(0xC0, 0x88), 0x81, released, k_sector,
     k_sector + 8000, 0x80, 0, 1, 0x10000, ram_is(0x10000, Bytes(512, 0))},
    {"A read with the DMA set towards the disk moves nothing", Setup{}, with_mode(0x180, 0x88), 0x81, released,
     k_sector, k_sector + 8000, 0x80, 0, 1, 0x10000, ram_is(0x10000, Bytes(512, 0))},
    // Type II writes.
    {"Write Sector stores 512 bytes of RAM and ends with an interrupt",
     with_written_data(Setup{.track = 2, .sector = 3, .dma = 0x20000}), 0xA0, 0x81, released, 1024 + k_sector,
     1024 + k_sector + 8000, 0x80, 2, 3, 0x20200, disk_sector_is(2, 3, k_written)},
    {"Write Sector to a sector that does not exist: record not found",
     with_written_data(Setup{.track = 2, .sector = 12, .dma = 0x20000}), 0xA0, 0x81, released, 1024 + k_not_found,
     1024 + k_not_found, 0x90, 2, 12, 0x20000},
    {"Write Sector to a protected disk: write protect, nothing stored",
     with_written_data(Setup{.track = 2, .sector = 3, .dma = 0x20000, .protect = 1}), 0xA0, 0x81, released,
     1024 + k_not_found, 1024 + k_not_found, 0xC0, 2, 3, 0x20000, disk_sector_is(2, 3, image_sector(k_flat, 2, 0, 3))},
    {"Write Sector to a DIM image: write protect, nothing stored",
     on_disk(insert_dim, with_written_data(Setup{.track = 2, .sector = 3, .dma = 0x20000})), 0xA0, 0x81, released,
     1024 + k_not_found, 1024 + k_not_found, 0xC0, 2, 3, 0x20000, disk_sector_is(2, 3, image_sector(k_flat, 2, 0, 3))},
    {"Write Sector to a member of a zip archive: write protect, nothing stored",
     on_disk(insert_zip_member, with_written_data(Setup{.track = 2, .sector = 3, .dma = 0x20000})), 0xA0, 0x81,
     released, 1024 + k_not_found, 1024 + k_not_found, 0xC0, 2, 3, 0x20000,
     disk_sector_is(2, 3, image_sector(k_flat, 2, 0, 3))},
    {"Write Sector to a read-only image file: write protect, nothing stored",
     on_disk(insert_read_only, with_written_data(Setup{.track = 2, .sector = 3, .dma = 0x20000})), 0xA0, 0x81,
     released, 1024 + k_not_found, 1024 + k_not_found, 0xC0, 2, 3, 0x20000,
     disk_sector_is(2, 3, image_sector(k_flat, 2, 0, 3))},
    // Type III.
    {"Read Address ends at once and transfers nothing", Setup{}, 0xC0, 0xA0, untouched, 1024, 1024, 0xA0, 0, 1,
     0x10000, ram_is(0x10000, Bytes(6, 0))},
    {"Read Track ends at once, transfers nothing and says so on status line 0", Setup{}, 0xE0, 0xA0, untouched, 1024,
     1024, 0xA0, 0, 1, 0x10000, status_line_is("FDC READ TRACK !", ram_is(0x10000, Bytes(512, 0)))},
    {"Write Track formats the track from RAM and takes its time even with FastDisk",
     with_formatted_track(Setup{.track = 4, .dma = 0x30000, .fast_disk = 1}), 0xF0, 0x81, released, 1441024,
     1441024, 0xA0, 4, 1, 0x30000, status_line_is("FDC WRITE TRACK", disk_sector_is(4, 9, Bytes(512, 0x69)))},
    {"Write Track on a protected disk: write protect",
     with_formatted_track(Setup{.track = 4, .dma = 0x30000, .protect = 1}), 0xF0, 0x81, released,
     1024 + k_not_found, 1024 + k_not_found, 0xC0, 4, 1, 0x30000, disk_sector_is(4, 9, image_sector(k_flat, 4, 0, 9))},
    {"Write Track on a read-only image file: write protect",
     on_disk(insert_read_only, with_formatted_track(Setup{.track = 4, .dma = 0x30000})), 0xF0, 0x81, released,
     1024 + k_not_found, 1024 + k_not_found, 0xC0, 4, 1, 0x30000, disk_sector_is(4, 9, image_sector(k_flat, 4, 0, 9))},
    // Type IV.
    {"Force Interrupt at once ($D8) ends through the scheduler in the same cycle", Setup{}, 0xD8, 0x00, untouched,
     0, 0, 0xA0, 0, 1, 0x10000},
    // FastDisk.
    {"FastDisk: a Restore that would spin the motor up ends after 1,024 cycles", Setup{.track = 40, .fast_disk = 1},
     0x03, 0x81, released, 1024, 1024, 0xA4, 0, 1, 0x10000},
    {"FastDisk: a multi-sector read takes 1,024 cycles a sector", Setup{.sector = 7, .count = 3, .fast_disk = 1},
     0x90, 0x81, released, 3 * 1024, 3 * 1024, 0x80, 0, 10, 0x10600,
     sectors_at(0x10000, {{0, 0, 7}, {0, 0, 8}, {0, 0, 9}})},
    {"FastDisk: a sector not found ends after 1,024 cycles", Setup{.sector = 11, .fast_disk = 1}, 0x88, 0x81,
     released, 1024, 1024, 0x90, 0, 11, 0x10000},
};

// The test framework accepts only letters, digits and underscores in a name, so the rest is
// dropped: "Seek to track 0 ends at track 0" becomes Seektotrack0endsattrack0.
INSTANTIATE_TEST_SUITE_P(Commands, ControllerCommands, ::testing::ValuesIn(k_command_cases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             std::string name;
                             for (const char* p = info.param.behaviour; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST_F(Controller, ForceInterruptWithoutConditionAssertsTheLineAtOnceAndStopsTheMotorLater)
{
    set(select_track, 5);
    command(0x03);
    // Far less than the 9,600,000 cycles of the spin-up, so the Restore is still busy when $D0
    // interrupts it.
    run(100000);
    EXPECT_FALSE(line_asserted()) << "the restore released the line";
    const std::int64_t t = command(0xD0);
    EXPECT_TRUE(line_asserted());
    EXPECT_EQ(get(select_command), 0xA0u);
    EXPECT_EQ(g_fdc.action, FdcAction::motor_off);
    // The completion time is on the odometer's scale, so the completed frames are taken off t
    // first. The motor stops 14,400,000 cycles (1.8 seconds) later, plus a variation of less than
    // 160,000.
    EXPECT_GE(g_fdc.completion_time - (t - frames * frame_cycles), 14400000);
    EXPECT_LT(g_fdc.completion_time - (t - frames * frame_cycles), 14400000 + 160000);
    EXPECT_TRUE(run(14400000 + 160000 + 8).empty()) << "no interrupt, neither at once nor later";
    EXPECT_EQ(g_fdc.action, FdcAction::none);
    EXPECT_FALSE(g_fdc.motor_on);
    EXPECT_EQ(get(select_command), 0u) << "the motor is off";
}

TEST_F(Controller, TheMotorRunsOnAfterACommandAndANewCommandFindsItRunning)
{
    const std::int64_t t = command(0x00); // Restore at track 0, spin-up
    // The limit of 13,800,000 cycles covers the longest spin-up, the settling and the variation.
    // The run stops at the interrupt so that the next one measures from the command's end.
    const std::vector<std::int64_t> first = run(k_spin_up + k_spin_up_jitter + 200000, true);
    ASSERT_EQ(first.size(), 1u);
    // Stops 400,000 cycles short of the motor's switch-off, so the second command arrives while it
    // still turns.
    run(14000000);
    EXPECT_TRUE(g_fdc.motor_on) << "the motor runs on for 14,400,000 cycles after the end";
    const std::int64_t again = command(0x00);
    // $A5 is motor on, spun up, track 0 and busy together.
    EXPECT_EQ(get(select_command), 0xA5u) << "spun up and at track 0";
    const std::vector<std::int64_t> second = run(200000);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_LT(second[0] - again, k_settle + 4000 + 4) << "no second spin-up";
    run(14400000 + 8);
    EXPECT_FALSE(g_fdc.motor_on);
    EXPECT_EQ(get(select_command), 0u);
    EXPECT_GT(first[0] - t, k_spin_up);
}

TEST_F(Controller, ABusyControllerTakesOnlySeekAndForceInterrupt)
{
    set(select_track, 10);
    set(select_sector, 1);
    command(0x80); // spins up, busy for over a second
    EXPECT_EQ(get(select_command) & 1, 1u);
    set(select_data, 20);
    const std::int64_t seek = command(0x1B); // Seek replaces the read
    // The track already shows the target although the seek is still busy: it is set when the
    // command is written and the steps only take time.
    EXPECT_EQ(g_fdc.track, 20);
    // Had it been accepted, the track would be 0 at once.
    command(0x0B); // Restore while busy: dropped
    EXPECT_EQ(g_fdc.track, 20);
    const std::vector<std::int64_t> interrupts = run(k_spin_up + k_spin_up_jitter + 1000000);
    // One interrupt for three commands: the replaced read and the dropped Restore give none.
    ASSERT_EQ(interrupts.size(), 1u);
    EXPECT_EQ(get(select_command), 0xA0u) << "the seek's status";
    // At most 364,004 cycles, where a new spin-up alone would take 9,600,000.
    EXPECT_LT(interrupts[0] - seek, 10 * 24000 + k_settle + 4000 + 4) << "the seek's time, the motor already on";
}

TEST_F(Controller, AWordToTheControllerOutsideTheFloppyModeClearsRamByTheSectorCount)
{
    struct Case {
        const char* behaviour;
        std::uint32_t dma, count;
        // An empty range, 0 to 0, means no byte may change.
        std::uint32_t cleared_from, cleared_to; // [from, to)
    };
    const Case cases[] = {
        {"two sectors at $20000", 0x20000, 2, 0x20000, 0x20400},
        {"at the last 512 bytes of RAM only those", 0x100000 - 512, 2, 0x100000 - 512, 0x100000},
        {"never below address 8", 0, 1, 8, 512},
        {"at or above the end of RAM nothing", 0x100000, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // A fill other than 0 over the whole megabyte makes cleared bytes stand out from untouched
        // ones.
        std::memset(g_ram_base, 0x55, 0x100000);
        set(select_count, c.count);
        // Count and address must be in place before the $1234 write below starts the clearing;
        // that write's value does not matter, as RAM becomes 0.
        set_dma_address(c.dma);
        write_word(0xFF8606, 0x88); // bit 3: not the floppy controller
        write_word(0xFF8604, 0x1234);
        // The addresses lie on both sides of each case's borders, such as $1FFFF and $20000 at the
        // start and $203FF and $20400 at the end, so a range wrong by one byte fails.
        for (const std::uint32_t a : {0u, 7u, 8u, 0x1FFFFu, 0x20000u, 0x203FFu, 0x20400u, 0xFFDFFu, 0xFFE00u, 0xFFFFFu}) {
            const bool cleared = a >= c.cleared_from && a < c.cleared_to;
            EXPECT_EQ(peek(a), cleared ? 0 : 0x55) << std::hex << a;
        }
        EXPECT_EQ(dma_address(), c.dma) << "the address does not move";
        EXPECT_EQ(g_fdc.action, FdcAction::none) << "no register is written";
    }
}

TEST_F(Controller, FloppiesWithoutABootSectorGiveEverySectorFromItsOwnPlace)
{
    // Keeps two whole disks quick: a track side takes 9 * 1,024 = 9,216 cycles, well inside the
    // 100,000 allowed below.
    g_machine_config.fast_disk = 1;
    // The sizes come to 360 and 720 KB. Without a boot sector to describe the disk, its layout has
    // to be found another way, and a wrong number of sides would give sectors from other places.
    for (const Geometry& g : {Geometry{80, 1, 9}, Geometry{80, 2, 9}}) {
        SCOPED_TRACE(std::to_string(g.size() / 1024) + " KB formatted by mtools");
        const Bytes image = mtools_disk_without_bpb(KORVO_MTOOLS_DISK_DIR, g);
        if (image.empty())
            GTEST_SKIP() << "mtools is not installed (scripts/setup.sh installs it)";
        insert("bare.st", image);
        // Track by track as TOS reads a disk: seek, then the whole track of
        // each side in one multi-sector read.
        for (int t = 0; t < g.tracks; ++t) {
            set(select_data, static_cast<std::uint32_t>(t));
            // Seek takes its target from the data register, set just before.
            command(0x10);
            ASSERT_EQ(run(100000, true).size(), 1u);
            for (int h = 0; h < g.sides; ++h) {
                // The side is chosen by port A, not by the command, so it must be set before the
                // read starts.
                g_ym.psg_regs[14] = h ? k_side_1 : k_side_0;
                set(select_sector, 1);
                set(select_count, static_cast<std::uint32_t>(g.sectors));
                // Set again for each side, since the previous read moved the address on by nine
                // sectors.
                set_dma_address(0x10000);
                command(0x90);
                ASSERT_EQ(run(100000, true).size(), 1u) << t << "/" << h;
                // Motor on and no error bit. This comes before the data check, which would
                // otherwise look at RAM left by an earlier read.
                ASSERT_EQ(get(select_command), 0x80u) << t << "/" << h;
                for (int s = 1; s <= g.sectors; ++s) {
                    const Bytes sector = ram(0x10000 + static_cast<std::uint32_t>(s - 1) * 512, 512);
                    // Each sector carries its own track, side and number, so data from the wrong
                    // place is caught even when the read succeeds.
                    ASSERT_TRUE(has_tag(sector.data(), t, h, s)) << t << "/" << h << "/" << s;
                }
            }
        }
    }
}

// The result points into the payload without copying it, so the payload must outlive it and must
// not grow meanwhile.
SnapshotFile reading(const std::vector<std::uint8_t>& payload)
{
    SnapshotFile in;
    in.data = payload.data();
    in.end = payload.size();
    return in;
}

// The fields of the chunk, to compare two controller states.
auto chunk_fields(const Fdc& s)
{
    // The pending DMA address is not among these; the test compares it separately.
    return std::make_tuple(s.completion_time, s.action, s.motor_on, s.track, s.sector, s.data, s.status,
                           s.final_status, s.step_direction, s.dma_address, s.dma_to_disk, s.dma_off,
                           s.sector_count, s.sectors_left);
}

TEST_F(Controller, ASnapshotChunkRestoresAPendingMultiSectorRead)
{
    set(select_sector, 2);
    set(select_count, 2);
    set_dma_address(0x10000);
    g_ym.psg_regs[14] = k_side_1;
    command(0x98);
    // Half a sector in: the first sector's data has moved, but its end, and with it the address
    // advance, is still to come.
    run(k_sector / 2);
    std::vector<std::uint8_t> payload;
    SnapshotFile out;
    out.out = &payload;
    ASSERT_TRUE(fdc_save_chunk(out));
    EXPECT_EQ(payload.size(), 17u * 4) << "the version, 15 fields and port A";
    const Fdc saved = g_fdc;
    ASSERT_EQ(g_fdc.pending_dma_address, 0x10200) << "the first sector's advance is still pending";

    // Controller and port A are wiped so that what is found after loading can come from the chunk
    // alone. The scheduler and odometer stay as they are, which keeps the saved completion time
    // meaningful.
    g_fdc = Fdc{};
    g_ym.psg_regs[14] = k_side_0;
    SnapshotFile in = reading(payload);
    ASSERT_TRUE(fdc_load_chunk(in));
    EXPECT_EQ(in.left(), 0u);
    EXPECT_EQ(chunk_fields(g_fdc), chunk_fields(saved));
    EXPECT_EQ(g_fdc.pending_dma_address, 0x10200);
    EXPECT_EQ(g_ym.psg_regs[14], k_side_1) << "port A comes back with the version 2 chunk";
    // 336,000 cycles cover both sectors at their slowest, and a single interrupt shows the read
    // was not started twice.
    EXPECT_EQ(run(2 * (k_sector + 8000)).size(), 1u) << "the read goes on and ends with its interrupt";
    EXPECT_EQ(dma_address(), 0x10400u);
    // The second sector is read after loading, so finding side 1 here shows that the restored port
    // A is really used.
    EXPECT_EQ(ram(0x10200, 512), image_sector(k_flat, 0, 1, 3));

    struct Case {
        const char* behaviour;
        std::int32_t version, action;
        // Version, completion time and action come first, so 14 more make the 17 values of version
        // 2 and 13 make version 1, which lacks port A. With 10 the payload ends early.
        int fields; // after the action
        bool accepted;
    };
    const Case cases[] = {
        {"a version 1 chunk ends after the sectors left and leaves port A", 1, 1, 13, true},
        {"a pending action of 4 is refused", 2, 4, 14, false},
        {"a pending action of -1 is refused", 2, -1, 14, false},
        {"a payload cut short is refused", 2, 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_fdc = Fdc{};
        // Differs from the $21 used as filler below, so a load that wrongly wrote port A would
        // show.
        g_ym.psg_regs[14] = 0x33;
        std::vector<std::uint8_t> bytes;
        SnapshotFile w;
        w.out = &bytes;
        snapshot_write_int(w, c.version);
        snapshot_write_int(w, 777); // completion time
        snapshot_write_int(w, c.action);
        for (int i = 0; i < c.fields; ++i)
            snapshot_write_int(w, 0x21);
        SnapshotFile r = reading(bytes);
        EXPECT_EQ(fdc_load_chunk(r), c.accepted);
        // A refused chunk leaves the controller untouched: the completion time is still 0 even
        // though 777 came before the value that caused the refusal.
        EXPECT_EQ(g_fdc.completion_time, c.accepted ? 777 : 0);
        EXPECT_EQ(g_ym.psg_regs[14], 0x33);
    }
}

} // namespace
