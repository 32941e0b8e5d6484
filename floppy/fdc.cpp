#include "floppy/fdc.h"

FdcState g_fdc{};
std::int32_t g_pending_dma_address = -1;
std::int32_t g_fdc_selection = 0;
std::int32_t g_dma_not_floppy = 0;

namespace {
// $FF8609 holds bits 16-23, $FF860B bits 8-15, $FF860D bits 0-7.
unsigned address_shift(std::uint32_t address) { return (0x0D - ((address & 0xFF) | 1)) * 4; }
} // namespace

std::uint32_t fdc_read_register(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    const std::int32_t* const registers[] = {&g_fdc.status, &g_fdc.track, &g_fdc.sector, &g_fdc.data,
                                             &g_fdc.sector_count};
    return static_cast<std::uint32_t>(*registers[g_fdc_selection]) & 0xFFFF;
}

void fdc_write_register(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    if (g_dma_not_floppy)
        return; // no register of the controller is written
    const auto low_byte = [value](std::int32_t& reg) { reg = static_cast<std::int32_t>((reg & ~0xFF) | (value & 0xFF)); };
    switch (g_fdc_selection) {
    case 0: // a command: the WD1772's command set is not emulated yet
        break;
    case 1:
        low_byte(g_fdc.track);
        break;
    case 2:
        low_byte(g_fdc.sector);
        break;
    case 3:
        g_fdc.data = static_cast<std::int32_t>(value);
        break;
    default:
        g_fdc.sector_count = static_cast<std::int32_t>(value);
        break;
    }
}

std::uint32_t dma_read_status(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0xFFFF; }

// The floppy controller is selected exactly when bit 7 is set and bit 3
// clear; bit 4 selects the sector count, else bits 1-2 choose the
// controller's register.
void dma_write_mode(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_fdc.dma_off = (value >> 6) & 1;
    g_fdc.dma_to_disk = (value >> 8) & 1;
    g_dma_not_floppy = static_cast<std::int32_t>((value & 0x88) ^ 0x80);
    g_fdc_selection = (value & 0x10) ? 4 : static_cast<std::int32_t>((value >> 1) & 3);
}

std::uint32_t dma_read_address(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    const std::uint32_t byte = (static_cast<std::uint32_t>(g_fdc.dma_address) >> address_shift(address)) & 0xFF;
    return (address & 1) ? byte : 0xFF00 | byte;
}

void dma_write_address(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    const unsigned shift = address_shift(address);
    const std::uint32_t current = static_cast<std::uint32_t>(g_fdc.dma_address);
    g_fdc.dma_address = static_cast<std::int32_t>((current & ~(0xFFu << shift)) | (value & 0xFF) << shift);
    g_pending_dma_address = -1;
}

constexpr IoPageHandlers g_dma_io = [] {
    IoPageHandlers page = io_unmapped_page();
    page.read_word[0x04 >> 1] = fdc_read_register;
    page.write_word[0x04 >> 1] = fdc_write_register;
    page.read_word[0x06 >> 1] = dma_read_status;
    page.write_word[0x06 >> 1] = dma_write_mode;
    for (const unsigned offset : {0x09, 0x0B, 0x0D}) {
        page.read_byte[offset] = dma_read_address;
        page.write_byte[offset] = dma_write_address;
        page.read_word[offset >> 1] = dma_read_address;
        page.write_word[offset >> 1] = dma_write_address;
    }
    return page;
}();

// Until the controller reads sectors a multi-sector read ends here.
void fdc_read_next_sector(std::int32_t)
{
    g_fdc.pending_action = 0;
}
