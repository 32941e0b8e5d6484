#include "machine/mfp.h"

MfpTimer g_mfp_timer_a{0, 1, 0, 0};
MfpTimer g_mfp_timer_b{0, 1, 0, 0};
MfpTimer g_mfp_timer_c{0, 1, 0, 0};
MfpTimer g_mfp_timer_d{0, 1, 0, 0};

// At power-on the registers read 0 and everything around them all ones.
constinit IoShadowPage g_mfp_regs = [] {
    IoShadowPage page{};
    for (unsigned i = 0; i < page.size(); ++i)
        page[i] = (i <= mfp_udr && (i & 1)) ? 0x00 : 0xFF;
    return page;
}();

namespace {

constexpr unsigned register_offset(std::uint32_t address) { return (address & 0xFF) | 1; }

// A register's byte as the read gives it: at the odd address alone, at the
// even one below the low half of a word whose high half is the shadow byte.
std::uint32_t as_read(std::uint32_t address, std::uint32_t byte)
{
    if (address & 1)
        return byte;
    return static_cast<std::uint32_t>(g_mfp_regs[address & 0xFE]) << 8 | byte;
}

std::uint32_t stored(std::uint32_t address) { return as_read(address, g_mfp_regs[register_offset(address)]); }

void store(std::uint32_t address, std::uint32_t value)
{
    g_mfp_regs[register_offset(address)] = static_cast<std::uint8_t>(value);
}

} // namespace

std::uint32_t mfp_read_gpip(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return as_read(address, g_mfp_regs[mfp_gpip] | 0x80u); // bit 7 has no input and reads 1
}

std::uint32_t mfp_read_tadr(std::uint32_t address, const MemoryRegion*, std::int32_t) { return stored(address); }
std::uint32_t mfp_read_tbdr(std::uint32_t address, const MemoryRegion*, std::int32_t) { return stored(address); }
std::uint32_t mfp_read_tcdr(std::uint32_t address, const MemoryRegion*, std::int32_t) { return stored(address); }
std::uint32_t mfp_read_tddr(std::uint32_t address, const MemoryRegion*, std::int32_t) { return stored(address); }
std::uint32_t mfp_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t) { return stored(address); }

std::uint32_t mfp_read_word(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return io_shadow_word(g_mfp_regs, address);
}

void mfp_write_register(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    store(address, value);
}

// The pending and in-service registers: a 0 bit clears, a 1 bit leaves the
// bit as it was, so a program can only acknowledge.
void mfp_write_pending(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_mfp_regs[register_offset(address)] &= static_cast<std::uint8_t>(value);
}

void mfp_write_iera(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_ierb(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_vr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tacr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tbcr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tcdcr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tadr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tbdr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tcdr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }
void mfp_write_tddr(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t) { store(address, value); }

// Each register at its odd offset in the byte tables and in the word entry
// of the even offset below it; the even bytes and everything from $30 on
// are unmapped.
constexpr IoPageHandlers g_mfp_io = [] {
    struct Register {
        MfpRegister offset;
        IoReadHandler read_byte, read_word;
        IoWriteHandler write; // byte and word
    };
    constexpr Register registers[] = {
        {mfp_gpip, mfp_read_gpip, mfp_read_gpip, mfp_write_register},
        {mfp_aer, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_ddr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_iera, mfp_read_byte, mfp_read_word, mfp_write_iera},
        {mfp_ierb, mfp_read_byte, mfp_read_word, mfp_write_ierb},
        {mfp_ipra, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_iprb, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_isra, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_isrb, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_imra, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_imrb, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_vr, mfp_read_byte, mfp_read_word, mfp_write_vr},
        {mfp_tacr, mfp_read_byte, mfp_read_word, mfp_write_tacr},
        {mfp_tbcr, mfp_read_byte, mfp_read_word, mfp_write_tbcr},
        {mfp_tcdcr, mfp_read_byte, mfp_read_word, mfp_write_tcdcr},
        {mfp_tadr, mfp_read_tadr, mfp_read_tadr, mfp_write_tadr},
        {mfp_tbdr, mfp_read_tbdr, mfp_read_tbdr, mfp_write_tbdr},
        {mfp_tcdr, mfp_read_tcdr, mfp_read_tcdr, mfp_write_tcdr},
        {mfp_tddr, mfp_read_tddr, mfp_read_tddr, mfp_write_tddr},
        {mfp_scr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_ucr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_rsr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_tsr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_udr, mfp_read_byte, mfp_read_word, mfp_write_register},
    };
    IoPageHandlers page = io_unmapped_page();
    for (const Register& r : registers) {
        page.read_byte[r.offset] = r.read_byte;
        page.write_byte[r.offset] = r.write;
        page.read_word[r.offset >> 1] = r.read_word;
        page.write_word[r.offset >> 1] = r.write;
    }
    return page;
}();

void mfp_io_reset()
{
    for (MfpTimer* timer : {&g_mfp_timer_a, &g_mfp_timer_b, &g_mfp_timer_c, &g_mfp_timer_d})
        timer->next = -1;
    g_mfp_regs[mfp_iera] = 0xFF;
    g_mfp_regs[mfp_ierb] = 0xFF;
    for (const MfpRegister r : {mfp_ipra, mfp_iprb, mfp_isra, mfp_isrb, mfp_imra, mfp_imrb, mfp_tacr, mfp_tbcr,
                                mfp_tcdcr})
        g_mfp_regs[r] = 0;
    g_mfp_regs[mfp_vr] = 0x08;
}
