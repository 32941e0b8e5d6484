#include "app/chunks.h"

#include <algorithm>
#include <cstdio>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/version.h"
#include "cpu/cpu.h"
#include "debugger/run_control.h"
#include "floppy/disk.h"
#include "machine/memory.h"
#include "machine/sched.h"
#include "media/snapshot.h"
#include "sound/ym2149.h"

bool machine_save_main_chunk(SnapshotFile& file)
{
    snapshot_write_int(file, 2);
    snapshot_write_int(file, Machine);
    snapshot_write_string(file, g_version_text);
    snapshot_write_string(file, DriveA);
    snapshot_write_int(file, romlist_find_active(0));
    snapshot_write_string(file, g_rom_path);
    return true;
}

// The machine's type, its disk and (from version 2) its TOS ROM come back
// before the CPU, the chips and the RAM are restored.
bool machine_load_main_chunk(SnapshotFile& file)
{
    const std::int32_t version = snapshot_read_int(file);
    if (version > 2)
        return false;
    const std::int32_t machine = snapshot_read_int(file);
    snapshot_read_string(file, nullptr, 0);
    char drive[sizeof DriveA];
    snapshot_read_string(file, drive, sizeof drive);
    char rom[260] = "";
    std::int32_t rom_id = -1;
    if (version == 2) {
        rom_id = snapshot_read_int(file); // the ROM list's entry for the ROM named below
        snapshot_read_string(file, rom, sizeof rom);
    }
    if (file.failed)
        return false;
    Machine = machine;
    shell_hand_over_settings(); // the chips that come next are this machine's
    std::snprintf(DriveA, sizeof DriveA, "%s", drive);
    disk_insert(g_drive_a, DriveA);
    if (version == 2) {
        if (rom_id != -1)
            romlist_toggle(rom_id);
        romlist_load_tos(rom);
    }
    return true;
}

bool machine_save_cpu_chunk(SnapshotFile& file)
{
    const CpuContext& c = g_cpu_context;
    snapshot_write_int(file, 2);
    for (int i = 0; i < 8; ++i) {
        snapshot_write_int(file, static_cast<std::int32_t>(c.d[i]));
        snapshot_write_int(file, static_cast<std::int32_t>(c.a[i]));
        snapshot_write_int(file, c.irq_request[i]);
    }
    snapshot_write_int(file, static_cast<std::int32_t>(c.asp));
    snapshot_write_int(file, static_cast<std::int32_t>(c.pc));
    snapshot_write_int(file, c.odometer);
    snapshot_write_int(file, c.sr);
    snapshot_write_int(file, g_breakpoint_count);
    for (std::int32_t i = 0; i < g_breakpoint_count; ++i)
        snapshot_write_int(file, static_cast<std::int32_t>(g_breakpoints[i]));
    return true;
}

// The registers come back with the memory map of the saved mode; A7 is
// the stack pointer of that mode already. An odometer that does not lie
// within a frame, or more breakpoints than the list holds, refuse the
// chunk.
bool machine_load_cpu_chunk(SnapshotFile& file)
{
    const std::int32_t version = snapshot_read_int(file);
    CpuContext c;
    cpu_get_context(&c);
    for (int i = 0; i < 8; ++i) {
        c.d[i] = static_cast<std::uint32_t>(snapshot_read_int(file));
        c.a[i] = static_cast<std::uint32_t>(snapshot_read_int(file));
        c.irq_request[i] = static_cast<std::uint8_t>(snapshot_read_int(file));
    }
    c.asp = static_cast<std::uint32_t>(snapshot_read_int(file));
    c.pc = static_cast<std::uint32_t>(snapshot_read_int(file));
    c.odometer = snapshot_read_int(file);
    c.sr = static_cast<std::uint16_t>(snapshot_read_int(file));
    std::int32_t count = 0;
    std::uint32_t breakpoints[breakpoint_capacity] = {};
    if (version >= 2) {
        count = snapshot_read_int(file);
        if (count < 0 || count > breakpoint_capacity)
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            breakpoints[i] = static_cast<std::uint32_t>(snapshot_read_int(file));
    }
    if (file.failed || c.odometer < 0 || c.odometer >= frame_cycles)
        return false;
    c.current_map = (c.sr & 0x2000) ? c.supervisor_map : c.user_map;
    cpu_set_context(&c);
    g_breakpoint_count = count;
    std::copy(breakpoints, breakpoints + count, g_breakpoints);
    return true;
}

bool machine_save_sound_chunk(SnapshotFile& file)
{
    snapshot_write_int(file, 1);
    return ym_save_state(file);
}

bool machine_load_sound_chunk(SnapshotFile& file)
{
    snapshot_read_int(file);
    return ym_load_state(file);
}

bool machine_save_ram_chunk(SnapshotFile& file)
{
    snapshot_write_int(file, 1);
    snapshot_write_int(file, RAMSize);
    snapshot_write_block(file, g_ram_base, g_ram_size);
    return true;
}

// The RAM size comes first, then the contents, which must fill it exactly.
bool machine_load_ram_chunk(SnapshotFile& file)
{
    snapshot_read_int(file);
    const std::int32_t code = snapshot_read_int(file);
    if (file.failed || code < 0 || code > 3)
        return false;
    RAMSize = code;
    settings_apply_ram_size(code);
    if (!snapshot_read_block(file, g_ram_base, g_ram_size))
        return false;
    sched_copy_screen(); // the frame that comes next starts from this RAM
    return true;
}
