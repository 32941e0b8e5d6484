// The STE's DMA sound and Microwire registers, $FF8900-$FF89FF. The
// dispatch lets only an STE reach them; a plain ST takes a bus error.
#pragma once

#include <cstdint>

#include "cpu/io.h"

// The page in ST byte order: $FF8901 control, $FF8903/05/07 frame start,
// $FF8909/0B/0D frame address counter, $FF890F/11/13 frame end, $FF8921
// mode, $FF8922/23 Microwire data, $FF8924/25 Microwire mask.
extern IoShadowPage g_dma_sound_regs;

extern const IoPageHandlers g_dma_sound_io;

// The shadow byte, the shadow word (high byte at the even address).
std::uint32_t dmasound_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t dmasound_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// The frame address counter: the byte, or as a word at the even address
// below it with $FF in the high byte.
std::uint32_t dmasound_read_counter(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// The Microwire data word reads 0: the interface is never busy.
std::uint32_t dmasound_read_microwire(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void dmasound_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                         std::int32_t cycle_time);
void dmasound_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                         std::int32_t cycle_time);

// The frame's DMA sound: begun at every frame start, run to the frame's end
// before the mix, added into the mix buffer, and reset with the machine.
void dmasound_begin_frame();
void dmasound_end_frame();
void dmasound_mix(std::int32_t* mix, std::int32_t n);
void dmasound_reset();
