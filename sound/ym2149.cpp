#include "sound/ym2149.h"

std::int32_t g_psg_selected = 0;
std::array<std::uint8_t, 16> g_psg_regs{};
Ym2149 g_ym;

namespace {
bool g_r13_written = false;
}

namespace {
std::uint32_t selected_value()
{
    return g_psg_selected >= 0 && g_psg_selected <= 15 ? g_psg_regs[g_psg_selected] : 0xFFu;
}
} // namespace

void ym_port_select(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_psg_selected = static_cast<std::int32_t>(value & 0xFF);
}

std::uint32_t ym_port_read_data(std::uint32_t, const MemoryRegion*, std::int32_t) { return selected_value(); }

std::uint32_t ym_port_read_data_word(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return selected_value() << 8 | 0xFF;
}

void ym_port_write(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    if (g_psg_selected >= 0 && g_psg_selected <= 15)
        g_psg_regs[g_psg_selected] = static_cast<std::uint8_t>(value);
    if (g_psg_selected == 13)
        g_r13_written = true;
}

void ym_read_registers(std::uint8_t* destination, bool* r13_written)
{
    for (int r = 0; r < 14; ++r)
        destination[r] = g_psg_regs[r];
    if (r13_written)
        *r13_written = g_r13_written;
    g_r13_written = false;
}

std::uint32_t ym_port_read_select(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return static_cast<std::uint32_t>(g_psg_selected) & 0xFF;
}

std::uint32_t ym_port_read_select_word(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return (static_cast<std::uint32_t>(g_psg_selected) & 0xFF) << 8 | 0xFF;
}

constexpr IoPageHandlers g_psg_io = [] {
    IoPageHandlers page = io_unmapped_page();
    for (unsigned select = 0; select < 256; select += 4) {
        const unsigned data = select + 2;
        page.read_byte[select] = ym_port_read_data;
        page.write_byte[select] = ym_port_select;
        page.read_word[select >> 1] = ym_port_read_data_word;
        page.write_word[select >> 1] = io_word_high_byte<ym_port_select>;
        page.read_byte[data] = ym_port_read_select;
        page.write_byte[data] = ym_port_write;
        page.read_word[data >> 1] = ym_port_read_select_word;
        page.write_word[data >> 1] = io_word_high_byte<ym_port_write>;
    }
    return page;
}();

PsgEvent g_psg_events[psg_event_capacity + 1] = {};
PsgEvent* g_psg_event_cursor = g_psg_events;
std::int32_t g_psg_event_time = 0;

// Until the sound chip is rendered it is silent.
void ym_render(const PsgEvent*, std::int32_t* output, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = 0;
}

void ym_request_reset() {}

void ym_io_reset()
{
    g_psg_regs[7] = 0xFF;
    g_psg_regs[8] = 0;
    g_psg_regs[9] = 0;
    g_psg_regs[10] = 0;
}
