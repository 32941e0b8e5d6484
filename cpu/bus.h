// The six bus routines: every data access of the emulated 68000.
//
// The address is the full 32-bit effective address; its low 24 bits choose
// the region (first match for reads, every match for writes, in list order)
// and reach a handler, all 32 bits are recorded as the fault address. A word
// or long at an odd address raises the address error, a write that no region
// takes or a handler's cpu_signal_bus_error the bus error; the fault unwinds
// to the execute loop. Unmapped reads give all ones. Only inside cpu_execute.
#pragma once

#include <cstdint>

std::uint32_t bus_read_byte(std::uint32_t address);
std::uint32_t bus_read_word(std::uint32_t address);
std::uint32_t bus_read_long(std::uint32_t address);
void bus_write_byte(std::uint32_t address, std::uint32_t value);
void bus_write_word(std::uint32_t address, std::uint32_t value);
void bus_write_long(std::uint32_t address, std::uint32_t value);
