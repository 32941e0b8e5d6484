#include "machine/acia.h"

#include "machine/mfp.h"

constinit IoShadowPage g_acia_regs{};
std::int32_t g_ikbd_mouse_enabled = 1;

std::uint32_t acia_read_keyboard_status(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return g_acia_regs[0] | 0x02u;
}

std::uint32_t acia_read_keyboard_data(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    g_acia_regs[0] = 0;
    g_mfp_regs[mfp_gpip] |= 0x10; // the line goes high again: no interrupt pending
    g_cpu_core.callback_remaining -= 8;
    return g_acia_regs[2];
}

std::uint32_t acia_read_midi(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return g_acia_regs[address & 0xFF];
}

void acia_write_control(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_acia_regs[address & 0xFF] = static_cast<std::uint8_t>(value);
}

// The keyboard processor's command set has no interpreter yet: the byte is
// taken and nothing answers.
void acia_write_keyboard_data(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t) {}

constexpr IoPageHandlers g_acia_io = [] {
    IoPageHandlers page = io_unmapped_page();
    page.read_byte[0x00] = acia_read_keyboard_status;
    page.read_byte[0x02] = acia_read_keyboard_data;
    page.read_byte[0x04] = acia_read_midi;
    page.read_byte[0x06] = acia_read_midi;
    page.write_byte[0x00] = acia_write_control;
    page.write_byte[0x02] = acia_write_keyboard_data;
    page.write_byte[0x04] = acia_write_control;
    page.write_byte[0x06] = acia_write_control;
    return page;
}();

// Until the keyboard processor exists it sends nothing.
void ikbd_scan_input() {}
bool ikbd_has_byte() { return false; }
std::uint8_t ikbd_pop_byte() { return 0; }

void ikbd_io_reset() { g_ikbd_mouse_enabled = 1; }
