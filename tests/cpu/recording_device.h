// A device that records each access that reaches it: read or write, byte
// or word, the address, the value written and the cycle time, counted from
// g_device.start. A read answers $A5 over the low byte of its address; it
// can make the access wait, or act as a chip would (raise an interrupt,
// flag a bus error), before it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cpu/core.h"
#include "machine/memory.h"

struct DeviceAccess {
    char kind; // 'r' or 'w'
    int size;  // 1 or 2: a long reaches a device as two words
    std::uint32_t address;
    std::uint32_t value; // written; 0 for a read
    std::int32_t time;
    bool operator==(const DeviceAccess&) const = default;
};

struct RecordingDevice {
    std::vector<DeviceAccess> accesses;
    std::int32_t start = 0;        // the cycle time that the access times count from
    std::int32_t read_wait = 0;    // wait cycles that each read adds
    std::function<void()> on_read; // what else a read does
};

inline RecordingDevice g_device;

template <int Size>
std::uint32_t device_read(std::uint32_t address, const MemoryRegion*, std::int32_t time)
{
    g_device.accesses.push_back({'r', Size, address, 0, time - g_device.start});
    g_cpu_core.callback_remaining -= g_device.read_wait;
    if (g_device.on_read)
        g_device.on_read();
    return 0xA500 | (address & 0xFF);
}

template <int Size>
void device_write(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t time)
{
    g_device.accesses.push_back({'w', Size, address, value, time - g_device.start});
}

// A fresh device in place of the chips of the I/O area, for bytes and words.
inline void attach_device()
{
    g_device = RecordingDevice{};
    MachineMemoryMap& m = g_machine_memory_map;
    m.read_byte_regions[3].handler.read = device_read<1>;
    m.read_word_regions[3].handler.read = device_read<2>;
    m.write_byte_regions[2].handler.write = device_write<1>;
    m.write_word_regions[2].handler.write = device_write<2>;
}
