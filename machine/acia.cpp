#include "machine/acia.h"

#include "machine/ikbd.h"
#include "machine/mfp.h"

constinit Acia g_acia{};

namespace {

// Status bits of a 6850.
constexpr std::uint8_t receive_register_full = 0x01;
constexpr std::uint8_t transmit_register_empty = 0x02;
constexpr std::uint8_t interrupt_request = 0x80;

// A byte of the keyboard processor arrives.
bool receive(const SchedPass& pass, std::uint8_t byte)
{
    g_acia.regs[0] |= receive_register_full | interrupt_request;
    g_acia.regs[2] = byte;
    g_mfp.regs[mfp_gpip] &= static_cast<std::uint8_t>(~0x10);
    return mfp_raise_input(pass, mfp_channel_acia, event_acia);
}

} // namespace

bool acia_keyboard_tick(const SchedPass& pass)
{
    g_acia.next += acia_keyboard_tick_cycles;
    ikbd_run_clock(acia_keyboard_tick_cycles);
    ikbd_scan_input();
    return ikbd_has_byte() && receive(pass, ikbd_pop_byte());
}

std::uint32_t acia_read_keyboard_status(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return g_acia.regs[0] | transmit_register_empty;
}

std::uint32_t acia_read_keyboard_data(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    g_acia.regs[0] = 0;
    g_mfp.regs[mfp_gpip] |= 0x10; // the line goes high again: no interrupt pending
    g_cpu_core.callback_remaining -= 8;
    return g_acia.regs[2];
}

std::uint32_t acia_read_midi_status(std::uint32_t, const MemoryRegion*, std::int32_t) { return transmit_register_empty; }

std::uint32_t acia_read_midi_data(std::uint32_t, const MemoryRegion*, std::int32_t) { return g_acia.regs[6]; }

void acia_write_control(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_acia.regs[address & 0xFF] = static_cast<std::uint8_t>(value);
}

void acia_write_midi_data(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t) {}

// The keyboard processor's command interpreter. Any byte resumes its output;
// a byte that no command waits for is a command, the others are the
// parameters of the command in progress.
void acia_write_keyboard_data(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    const auto b = static_cast<std::uint8_t>(value);
    g_ikbd.modes.output_paused = 0;
    if (g_ikbd.bytes_pending <= 0)
        g_ikbd.command = b;
    g_ikbd_command_table[g_ikbd.command](b);
}

constexpr IoPageHandlers g_acia_io = [] {
    IoPageHandlers page = io_unmapped_page();
    page.read_byte[0x00] = acia_read_keyboard_status;
    page.read_byte[0x02] = acia_read_keyboard_data;
    page.read_byte[0x04] = acia_read_midi_status;
    page.read_byte[0x06] = acia_read_midi_data;
    page.write_byte[0x00] = acia_write_control;
    page.write_byte[0x02] = acia_write_keyboard_data;
    page.write_byte[0x04] = acia_write_control;
    page.write_byte[0x06] = acia_write_midi_data;
    return page;
}();
