// The bus routines over the machine's region lists, the screen window and
// the debugger's peek and poke.
#include <utility>
#include <vector>

#include "machine/shifter.h"
#include "machine_fixture.h"
#include "recording_device.h"

namespace {

// The screen window's own handler, recorded.
void recording_screen_write(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t time)
{
    // Recorded first, then passed on with the same arguments, so the screen still gets its write.
    device_write<2>(address, value, region, time);
    shifter_screen_write_word(address, value, region, time);
}

class Bus : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // g_device is one object for the whole program: without this, the accesses, the wait or
        // the on_read hook of an earlier test would act on the next. start is 0 again too, so the
        // recorded times are plain odometer times.
        g_device = RecordingDevice{};
    }

    // Runs `what` as one instruction; false when it raised a bus or address
    // error, whose vector and fault address are then kept, and the machine
    // put back as it was before the fault.
    bool run(std::function<void()> what)
    {
        const BodyRun r = run_body([&] {
            what();
            // Copied inside the body, right after the access, to keep what the access itself left
            // in the flag.
            io_touched = g_cpu_core.io_touched;
        });
        fault_vector = r.vector;
        fault_address = r.fault_address;
        return r.vector == 0;
    }

    std::uint32_t io_touched = 0;
    int fault_vector = 0;
    std::uint32_t fault_address = 0;
};

TEST_F(Bus, ReadsUseTheFirstRegionThatHoldsTheAddressOrGiveAllOnes)
{
    put_word(0x3000, 0x1234);
    // RAM holds a value here even when only 1 MB is set, so a read that gives $FFFF shows that the
    // region's end hid it, not that the memory was empty.
    put_word(0x100000, 0x5678);
    put_word(0x180000, 0x9ABC);
    put_word(0x000A, 0x0BAD);
    // Fills the last two words of the first megabyte. A long read at $0FFFFE gets $2468 from the
    // second of them and, with 1 MB, $FFFF in place of the $5678 just beyond: $2468FFFF.
    put_long(0x0FFFFC, 0x13572468);
    struct Case {
        const char* behaviour;
        int size;
        std::uint32_t address;
        bool user;
        std::int32_t ram_code;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"an unmapped byte reads $FF", 1, 0x500000, false, 1, 0xFF},
        {"an unmapped word reads $FFFF", 2, 0x500000, false, 1, 0xFFFF},
        {"an unmapped long reads $FFFFFFFF", 4, 0x500000, false, 1, 0xFFFFFFFF},
        {"an address with an upper byte reads as its 24-bit address", 2, 0xFF003000, false, 1, 0x1234},
        {"a byte at an odd address reads without a fault", 1, 0x3001, false, 1, 0x34},
        {"with 1 MB a word at $100000 reads all ones", 2, 0x100000, false, 1, 0xFFFF},
        {"also in user mode", 2, 0x100000, true, 1, 0xFFFF},
        {"with 2 MB a user-mode word at $180000 is RAM", 2, 0x180000, true, 2, 0x9ABC},
        {"a user-mode byte read of $00000A is the RAM byte", 1, 0x00000A, true, 1, 0x0B},
        {"a supervisor word read of $00000A is the RAM word", 2, 0x00000A, false, 1, 0x0BAD},
        {"a long just inside the end of 1 MB of RAM is RAM", 4, 0x0FFFFC, false, 1, 0x13572468},
        {"a long at the last word of 1 MB takes its lower word from $100000", 4, 0x0FFFFE, false, 1, 0x2468FFFF},
        {"the same in user mode", 4, 0x0FFFFE, true, 1, 0x2468FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Set anew for each row, since the 2 MB row would otherwise change what the rows after it
        // read. A failure ends the test, because the expected values depend on the size.
        ASSERT_TRUE(settings_apply_ram_size(c.ram_code));
        if (c.user)
            cpu_switch_mode(false);
        std::uint32_t value = 0;
        EXPECT_TRUE(run([&] {
            value = c.size == 1 ? bus_read_byte(c.address) : c.size == 2 ? bus_read_word(c.address)
                                                                          : bus_read_long(c.address);
        }));
        EXPECT_EQ(value, c.value);
        if (c.user)
            cpu_switch_mode(true);
    }
}

TEST_F(Bus, TheFirstOfTwoOverlappingReadRegionsAnswers)
{
    // The cartridge record made to cover RAM as well: RAM comes first.
    g_machine_memory_map.read_word_regions[2].low = 0x3000;
    put_word(0x3000, 0x1111);
    std::uint32_t value = 0;
    EXPECT_TRUE(run([&] { value = bus_read_word(0x3000); }));
    EXPECT_EQ(value, 0x1111u);
}

TEST_F(Bus, WritesReachEveryRegionThatHoldsTheAddress)
{
    g_machine_memory_map.write_word_regions[memory_map_screen].handler.write = recording_screen_write;
    EXPECT_TRUE(run([] { bus_write_word(0x4000, 0xBEEF); }));
    EXPECT_EQ(word_at(0x4000), 0xBEEF);
    EXPECT_EQ(g_device.accesses, (std::vector<DeviceAccess>{{'w', 2, 0x4000, 0xBEEF, 0}}))
        << "the screen window saw the write";
    // io_touched tells a write that the window's handler saw from one that went to plain RAM: 1
    // here and 0 for the write to $20000 below, so the flag doesn't carry over from one run to the
    // next.
    EXPECT_EQ(io_touched, 1u);

    g_device.accesses.clear();
    EXPECT_TRUE(run([] { bus_write_word(0x20000, 0xCAFE); }));
    EXPECT_EQ(word_at(0x20000), 0xCAFE);
    EXPECT_TRUE(g_device.accesses.empty()) << "outside the window only RAM";
    EXPECT_EQ(io_touched, 0u);

    EXPECT_TRUE(run([] { bus_write_word(0x100000, 0x0F0F); })) << "writes below 4 MB reach RAM whatever its size";
    EXPECT_EQ(word_at(0x100000), 0x0F0F);
}

void recording_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                                 std::int32_t time)
{
    device_write<1>(address, value, region, time);
    shifter_screen_write_byte(address, value, region, time);
}

TEST_F(Bus, WritesFollowTheScreenWindowWhenItMovesOverRamWrittenBefore)
{
    // Plain RAM writes are served from a stretch of RAM kept between
    // writes; a window moved over it must see the next write there.
    struct Case {
        const char* behaviour;
        int size;
        std::uint32_t address;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> seen; // address, value
    };
    const Case cases[] = {
        {"a byte", 1, 0x30001, {{0x30001, 0x5A}}},
        {"a word", 2, 0x30000, {{0x30000, 0x5A5A}}},
        {"a long", 4, 0x30000, {{0x30000, 0x5A5A}, {0x30002, 0x5A5A}}},
    };
    // Byte and word writes search separate lists, and each has its own window record. A long needs
    // no third one: it goes through the word handler, as two words.
    g_machine_memory_map.write_byte_regions[memory_map_screen].handler.write = recording_screen_write_byte;
    g_machine_memory_map.write_word_regions[memory_map_screen].handler.write = recording_screen_write;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const auto write = [&c] {
            if (c.size == 1)
                bus_write_byte(c.address, 0x5A);
            else if (c.size == 2)
                bus_write_word(c.address, 0x5A5A);
            else
                bus_write_long(c.address, 0x5A5A5A5A);
        };
        // With video address 0 the window ends at $00FFFF, so the first write is plain RAM and
        // sets up the kept stretch. The second move then puts $30000 inside the window. Without
        // the first write the test would not cover a stretch that has gone out of date.
        bus_move_screen_window(0);
        EXPECT_TRUE(run(write));
        bus_move_screen_window(0x30000);
        g_device.accesses.clear();
        EXPECT_TRUE(run(write));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
        for (const DeviceAccess& access : g_device.accesses)
            seen.emplace_back(access.address, access.value);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(c.size == 1 ? byte_at(c.address) : word_at(c.address), c.size == 1 ? 0x5Au : 0x5A5Au);
    }
}

TEST_F(Bus, WritesThatNoRegionTakesAndOddAddressesFault)
{
    struct Case {
        const char* behaviour;
        std::function<void()> access;
        int vector;
        // The address as the access gave it, upper byte included: $FF003003 is reported whole,
        // though a read of memory uses only the low 24 bits.
        std::uint32_t fault_address;
    };
    const Case cases[] = {
        {"a byte write to the reset vectors", [] { bus_write_byte(0x000004, 1); }, 2, 0x000004},
        {"a word write to ROM", [] { bus_write_word(0xFC0000, 1); }, 2, 0xFC0000},
        {"a byte write to the cartridge", [] { bus_write_byte(0xFA0001, 1); }, 2, 0xFA0001},
        {"a write above 4 MB", [] { bus_write_word(0x400000, 1); }, 2, 0x400000},
        {"a word write at an odd address", [] { bus_write_word(0x3001, 1); }, 3, 0x3001},
        {"a long read at an odd address", [] { bus_read_long(0xFF003003); }, 3, 0xFF003003},
        {"a long write at $FFFFFE: page $FFFF has no chip", [] { bus_write_long(0xFFFFFE, 1); }, 2, 0xFFFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        fault_vector = 0;
        EXPECT_FALSE(run(c.access));
        EXPECT_EQ(fault_vector, c.vector);
        EXPECT_EQ(fault_address, c.fault_address);
    }
    EXPECT_EQ(long_at(0), ssp) << "nothing reached the reset vectors";
    std::uint32_t byte = 0;
    EXPECT_TRUE(run([&] { byte = bus_read_byte(0x000007); })) << "they can be read";
    // The long at 4 is the initial PC, stored high byte first, so byte 7 is the low byte of
    // `code`.
    EXPECT_EQ(byte, code & 0xFF);
}

TEST_F(Bus, LongsThroughAHandlerAreTwoWordCallsFourCyclesApart)
{
    g_machine_memory_map.read_word_regions[3].handler.read = device_read<2>;
    g_machine_memory_map.write_word_regions[2].handler.write = device_write<2>;
    g_cpu_context.odometer = 100;
    std::uint32_t value = 0;
    EXPECT_TRUE(run([&] { value = bus_read_long(0xFF8800); }));
    EXPECT_EQ(value, 0xA500A502u) << "the device's answers to the two words";
    EXPECT_EQ(g_device.accesses,
              (std::vector<DeviceAccess>{{'r', 2, 0xFF8800, 0, 100}, {'r', 2, 0xFF8802, 0, 104}}));

    g_device.accesses.clear();
    EXPECT_TRUE(run([] { bus_write_long(0xFF8800, 0x11112222); }));
    // The write starts at 104, not 100: the 4 cycles between the two words of the read stay on the
    // odometer after its run.
    EXPECT_EQ(g_device.accesses,
              (std::vector<DeviceAccess>{{'w', 2, 0xFF8800, 0x1111, 104}, {'w', 2, 0xFF8802, 0x2222, 108}}));
}

TEST_F(Bus, ALongThatCrossesARegionsEndGoesOnAtTheNextAddress)
{
    // The array is indexed by words: $FA0000 + 2 * $FFFF = $FBFFFE, the last word before the ROM
    // at $FC0000.
    g_memory_block->cartridge[0xFFFF] = 0xCA27;
    g_memory_block->rom[0] = 0x0D00;
    std::uint32_t value = 0;
    EXPECT_TRUE(run([&] { value = bus_read_long(0xFBFFFE); }));
    EXPECT_EQ(value, 0xCA270D00u) << "the lower word from the ROM's first word";

    g_machine_memory_map.write_word_regions[memory_map_screen].handler.write = recording_screen_write;
    EXPECT_TRUE(run([] { bus_write_long(0xFFFE, 0xAAAABBBB); }));
    EXPECT_EQ(long_at(0xFFFE), 0xAAAABBBBu) << "RAM holds the whole long";
    // The window ends at $00FFFF, so $BBBB at $010000 goes to RAM alone. The time is 4 because the
    // long read before it moved the odometer on.
    EXPECT_EQ(g_device.accesses, (std::vector<DeviceAccess>{{'w', 2, 0xFFFE, 0xAAAA, 4}}))
        << "the window saw only its first word";

    g_device.accesses.clear();
    g_machine_memory_map.read_word_regions[3].handler.read = device_read<2>;
    g_machine_memory_map.write_word_regions[2].handler.write = device_write<2>;
    // The device's region starts at $FF8000, so the first word, at $FF7FFE, belongs to no region
    // while the second does. Compare the long write at $FFFFFE in the fault test, which does raise
    // a bus error.
    EXPECT_TRUE(run([] { bus_write_long(0xFF7FFE, 0x33334444); }))
        << "a long whose first word has no region writes its second, without a fault";
    EXPECT_EQ(g_device.accesses, (std::vector<DeviceAccess>{{'w', 2, 0xFF8000, 0x4444, 8}}));
    g_device.accesses.clear();
    // Reads differ from writes here: the second word, at $FF8000, has a handler, yet with no
    // region for the first word the whole long is all ones.
    EXPECT_TRUE(run([&] { value = bus_read_long(0xFF7FFE); }));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_TRUE(g_device.accesses.empty()) << "and a long read there calls no handler";

    // $3FFFFE + 2 = $400000, the first address above RAM. Here it is the second word that has no
    // region, and the word that was taken keeps the long from faulting.
    EXPECT_TRUE(run([] { bus_write_long(0x3FFFFE, 0x5555CCCC); }))
        << "a long at the last word of RAM writes its first word there, and its second nowhere, without a fault";
    EXPECT_EQ(word_at(0x3FFFFE), 0x5555);
    EXPECT_EQ(g_memory_block->rom[0], 0x0D00) << "nothing spilled past the RAM area";
}

TEST_F(Bus, TheScreenWindowIsClampedToWritableRam)
{
    struct Case {
        std::uint32_t video_address, low, high;
    };
    // The window is 64 KB from the video address, clamped to $000008..$3FFFFF. Its end is worked
    // out from the unclamped start: 4 + $FFFF = $010003, though low becomes 8. $3F8000 + $FFFF =
    // $407FFF is cut to $3FFFFF. The address wraps at 4 MB before that: $FFF80000 & $3FFFFF =
    // $380000.
    const Case cases[] = {
        {0x000000, 0x000008, 0x00FFFF}, {0x000004, 0x000008, 0x010003}, {0x1F8000, 0x1F8000, 0x207FFF},
        {0x3F8000, 0x3F8000, 0x3FFFFF}, {0xFFF80000, 0x380000, 0x38FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "video address $" << std::hex << c.video_address);
        bus_move_screen_window(c.video_address);
        for (const MemoryRegion* list : {g_machine_memory_map.write_byte_regions, g_machine_memory_map.write_word_regions}) {
            EXPECT_EQ(list[memory_map_screen].low, c.low);
            EXPECT_EQ(list[memory_map_screen].high, c.high);
        }
    }
}

TEST_F(Bus, PeekAndPokeReachOneRegionAndLeaveNoFaultOrWaitBehind)
{
    put_word(0x3000, 0x1234);
    EXPECT_EQ(cpu_peek_word(0x3000), 0x1234);
    EXPECT_EQ(cpu_peek_word(0x3001), 0x1234) << "an odd address reads the word below";
    EXPECT_EQ(cpu_peek_word(0xFF003000), 0x1234);
    EXPECT_EQ(cpu_peek_word(0x500000), -1);

    // A device that flags a bus error and charges wait cycles.
    g_machine_memory_map.read_word_regions[3].handler.read = device_read<2>;
    // device_read calls this in the middle of the peek and also takes 8 from callback_remaining.
    // Both must be back at 0 afterwards, or the program being debugged would feel the debugger's
    // read.
    g_device.on_read = cpu_signal_bus_error;
    g_device.read_wait = 8;
    EXPECT_EQ(cpu_peek_word(0xFF8800), 0xA500);
    EXPECT_EQ(g_cpu_core.bus_error_pending, 0);
    EXPECT_EQ(g_cpu_core.callback_remaining, 0);

    // 0 means that a region took the byte, -1 that none did. The odd address is the low half of
    // the word, so $1234 becomes $1299.
    EXPECT_EQ(cpu_poke_byte(0x3001, 0x99), 0);
    EXPECT_EQ(word_at(0x3000), 0x1299);
    EXPECT_EQ(cpu_poke_byte(0xFC0000, 0x99), -1) << "ROM takes no poke";
    EXPECT_EQ(g_memory_block->rom[0], 0xFFFF);

    // This handler records and stores nothing, unlike recording_screen_write_byte, so a byte found
    // in RAM would have come through RAM's own region. A poke stops at the first region, where a
    // bus write goes on to every one that holds the address.
    g_machine_memory_map.write_byte_regions[memory_map_screen].handler.write = device_write<1>;
    g_device.accesses.clear();
    g_cpu_context.odometer = 40;
    EXPECT_EQ(cpu_poke_byte(0x4001, 0x77), 0);
    EXPECT_EQ(g_device.accesses, (std::vector<DeviceAccess>{{'w', 1, 0x4001, 0x77, 40}}));
    EXPECT_EQ(byte_at(0x4001), 0) << "only the window, the first region, received it";
}

} // namespace
