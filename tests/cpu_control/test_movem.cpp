// MOVEM in both directions and sizes on the machine.
#include "m68k/movem_slots.h"
#include "status_movem_machine.h"

namespace {

// Register i of a MOVEM list: D0-D7, then A0-A7.
std::uint32_t& list_register(unsigned i) { return i < 8 ? g_cpu_context.d[i] : g_cpu_context.a[i - 8]; }
// Each register gets a value of its own that is never 0: D0 gets 0x01010101 and A6, register 14,
// gets 0x0F0F0F0F. A transfer in the wrong order or to the wrong place therefore shows.
constexpr std::uint32_t marked(unsigned i) { return 0x01010101u * (i + 1); }

class Movem : public SlotMachine {
protected:
    Movem() : SlotMachine({k_m68k_movem_slots, k_m68k_movem_slots_size}, k_m68k_movem_slots_org) {}
};

// Slots lie 32 bytes apart, so slot 3 starts 96 bytes after the origin. The numbers in the tables
// below are these indices and must follow the layout of the assembled program.
constexpr std::uint32_t slot(unsigned n) { return k_m68k_movem_slots_org + n * 32; }
CpuContext& ctx = g_cpu_context;

// After the name come the slot, the setup, the cycles charged, last_cycles, the credit and the
// check. The charge covers base and transfers, while last_cycles holds the base alone: 15 longs to
// -(A7) charge 8 + 15 * 8 = 128 and store 8. In the indexed form the base of 18 is charged as 20,
// and the two longs add 16.
const SlotCase k_transfers[] = {
    {"MOVEM.L D0-D7/A0-A6,-(A7) stores D0 lowest and A6 just below the old A7", 3,
     [] {
         // The loop stops at 14 because register 15 is A7, the stack pointer that the transfer
         // itself uses.
         for (unsigned i = 0; i < 15; ++i)
             list_register(i) = marked(i);
     },
     8 + 15 * 8, 8, Credit::cleared,
     [] {
         // D0 lies at ssp - 60 and A6 at ssp - 4, the order that the (A7)+ form reads back.
         for (unsigned i = 0; i < 15; ++i)
             EXPECT_EQ(long_at(ssp - 60 + 4 * i), marked(i)) << "register " << i;
         EXPECT_EQ(ctx.a[7], ssp - 60);
     }},
    {"MOVEM.L (A7)+,D0-D7/A0-A6 restores them and raises A7 by 60", 4,
     [] {
         for (unsigned i = 0; i < 15; ++i)
             put_long(ssp + 4 * i, marked(i));
     },
     12 + 15 * 8, 12, Credit::cleared,
     [] {
         for (unsigned i = 0; i < 15; ++i)
             EXPECT_EQ(list_register(i), marked(i)) << "register " << i;
         EXPECT_EQ(ctx.a[7], ssp + 60);
     }},
    {"MOVEM.L (A7)+ that loads A7 leaves A7 just past the list", 5,
     [] { put_long(ssp, 0x11111111), put_long(ssp + 4, 0x22222222); }, 12 + 16, 12, Credit::cleared,
     [] {
         EXPECT_EQ(ctx.d[0], 0x11111111u);
         // The long loaded for A7, 0x22222222, is lost, as the final address replaces it after two
         // longs.
         EXPECT_EQ(ctx.a[7], ssp + 8);
     }},
    {"MOVEM.W (A0)+ sign-extends a word into a data register as into an address register", 6,
     [] { ctx.a[0] = 0x3000, ctx.d[0] = 0x12345678, put_word(0x3000, 0x8000), put_word(0x3002, 1); },
     12 + 8, 12, Credit::cleared,
     [] {
         // The word 0x8000 becomes 0xFFFF8000, so nothing of the old 0x12345678 remains in the
         // upper half.
         EXPECT_EQ(ctx.d[0], 0xFFFF8000u);
         EXPECT_EQ(ctx.a[1], 1u);
         EXPECT_EQ(ctx.a[0], 0x3004u);
     }},
    {"MOVEM.L (A0)+,A0 discards the loaded long", 7, [] { ctx.a[0] = 0x3000, put_long(0x3000, 0xDEADBEEF); },
     12 + 8, 12, Credit::cleared, [] { EXPECT_EQ(ctx.a[0], 0x3004u); }},
    {"MOVEM.L A0,-(A0) stores the value A0 had at the start", 8, [] { ctx.a[0] = 0x3004; }, 8 + 8, 8,
     Credit::cleared,
     [] {
         // The stored value is 0x3004 although the long goes to 0x3000: the decrement reaches A0
         // only after the transfers.
         EXPECT_EQ(long_at(0x3000), 0x3004u);
         EXPECT_EQ(ctx.a[0], 0x3000u);
     }},
    {"an empty list makes no access and leaves An", 9, [] { ctx.a[0] = k_device; }, 12, 12,
     Credit::cleared,
     [] {
         // A0 points at the device, so even a stray read for the empty list would be recorded.
         EXPECT_EQ(ctx.a[0], k_device);
         EXPECT_TRUE(g_device.accesses.empty());
     }},
    {"MOVEM.L (d8,An,Xn) takes 18 plus 16, charged 36, and leaves the credit", 10,
     [] { ctx.a[0] = 0x3000, ctx.d[1] = 0x10, put_long(0x3018, 5), put_long(0x301C, 6); }, 20 + 16, 18,
     Credit::left,
     [] {
         // The address 0x3000 + 0x10 + 8 is 0x3018. D1 is both index and destination, so the
         // address must be settled before D1 receives its 6.
         EXPECT_EQ(ctx.d[0], 5u);
         EXPECT_EQ(ctx.d[1], 6u);
     }},
    {"MOVEM.L (d16,PC) reads from the displacement word's address plus the displacement", 11, nullptr,
     16 + 8, 16, Credit::cleared, [] { EXPECT_EQ(ctx.d[0], 0x13572468u); }},
    {"a bus error on the second write keeps the first, An and the cycles charged before it", 1,
     [] { ctx.a[0] = 0xFF8004, ctx.d[0] = 0x11112222, ctx.d[1] = 0x33334444; }, 8 + 8 + 56, k_unchanged,
     Credit::left,
     [] {
         EXPECT_EQ(ctx.pc, handler(2)) << "nothing takes a write below the I/O area";
         // D1 goes first, at 0xFF8000, as two words. D0 would then go to 0xFF7FFC, where the write
         // fails. The charge is the base of 8, 8 for D1 and 56 for the bus error.
         const std::vector<DeviceAccess> written = {{'w', 2, 0xFF8000, 0x3333, 8}, {'w', 2, 0xFF8002, 0x4444, 12}};
         EXPECT_EQ(g_device.accesses, written);
         // A0 is written back only when all transfers succeed, so here it keeps its starting
         // value.
         EXPECT_EQ(ctx.a[0], 0xFF8004u);
     }},
};

class MovemTransfers : public Movem, public ::testing::WithParamInterface<SlotCase> {};
TEST_P(MovemTransfers, CountBaseRegistersAndTimes) { run_slot_case(GetParam()); }
KORVO_CASES(MovemTransfers, k_transfers);

// The bus cases check when each word is transferred, and not only what arrives.
struct BusCase : Behaviour {
    unsigned program_slot;
    std::uint32_t a0;
    std::vector<DeviceAccess> accesses; // times from the instruction's start
};

constexpr std::uint32_t io = k_device;

// A long is two word accesses 4 cycles apart, high word first. The predecrement form takes the
// registers in reverse and starts 8 cycles in, so D1 is written at 8 and D0 at 16, although D0 has
// the lower address.
const BusCase k_bus_cases[] = {
    {"MOVEM.L D0-D1,(A0) writes D0 at the start and D1 8 cycles later", 0, io,
     {{'w', 2, io, 0x1111, 0},
      {'w', 2, io + 2, 0x2222, 4},
      {'w', 2, io + 4, 0x3333, 8},
      {'w', 2, io + 6, 0x4444, 12}}},
    {"MOVEM.L D0-D1,-(A0) writes D1 8 cycles after the start and D0 16 after it", 1, io + 8,
     {{'w', 2, io + 4, 0x3333, 8},
      {'w', 2, io + 6, 0x4444, 12},
      {'w', 2, io, 0x1111, 16},
      {'w', 2, io + 2, 0x2222, 20}}},
    {"MOVEM.W (A0)+,D0-D2 reads a word every 4 cycles from the start", 2, io,
     {{'r', 2, io, 0, 0}, {'r', 2, io + 2, 0, 4}, {'r', 2, io + 4, 0, 8}}},
};

class MovemRegisters : public Movem, public ::testing::WithParamInterface<BusCase> {};

TEST_P(MovemRegisters, ReachTheBusEachAtItsOwnTime)
{
    const BusCase& c = GetParam();
    g_cpu_context.a[0] = c.a0;
    g_cpu_context.d[0] = 0x11112222;
    g_cpu_context.d[1] = 0x33334444;
    // All three cases cost the same: 8 + 2 * 8 for two longs written, and 12 + 3 * 4 for three
    // words read.
    EXPECT_EQ(run_from(slot(c.program_slot), 4), 24) << "the base count comes after the transfers";
    EXPECT_EQ(g_device.accesses, c.accesses);
}
KORVO_CASES(MovemRegisters, k_bus_cases);

} // namespace
