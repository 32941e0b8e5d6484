// The video shifter: its register page $FF8200-$FF82FF, the video base,
// and the handlers of the 64 KB screen window. The page charges no wait
// states and never raises a bus error; on a plain ST (Machine bit 0 clear)
// the STE's registers read all ones and ignore writes.
#pragma once

#include <cstdint>

#include "cpu/io.h"

// The page in ST byte order: the byte at $FF82xx is element xx.
extern IoShadowPage g_shifter_regs;

// The video base register (bits 16-23 from $FF8201, 8-15 from $FF8203,
// 0-7 from the STE's $FF820D) and the address where the current frame
// started; the I/O reset clears both.
extern std::uint32_t g_video_base;
extern std::uint32_t g_video_frame_base;

// The renderer's shift mode: bit 0 set medium resolution, clear low.
extern std::int32_t g_shift_mode;

extern const IoPageHandlers g_shifter_io;

// Reads: the shadow byte, or the shadow word (high byte at the even
// address); the STE forms give $FF / $FFFF on a plain ST. The video address
// counter ($FF8205, $FF8207, $FF8209; as words at the even address below
// with $FF in the high byte) stands at the start of the frame.
std::uint32_t shifter_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_ste_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_ste_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_counter(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// Writes of the byte registers at odd addresses: the byte, or the low byte
// of a word written at the even address below. The counter writes and the
// base's low byte exist on an STE only.
void shifter_write_base_high(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                             std::int32_t cycle_time);
void shifter_write_base_mid(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                            std::int32_t cycle_time);
void shifter_write_base_low(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                            std::int32_t cycle_time);
void shifter_write_counter_high(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                                std::int32_t cycle_time);
void shifter_write_counter_mid(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
void shifter_write_counter_low(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
void shifter_write_line_offset(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
// The sync mode $FF820A and the resolution $FF8260, at even addresses: the
// byte (a word write's high byte reaches them through io_word_high_byte).
void shifter_write_sync(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                        std::int32_t cycle_time);
void shifter_write_resolution(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                              std::int32_t cycle_time);
// The palette $FF8240-$FF825F, by byte and by word.
void shifter_write_palette_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                                std::int32_t cycle_time);
void shifter_write_palette_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                                std::int32_t cycle_time);

// The handlers of the 64 KB screen window, the first record of the byte-
// and word-write lists: the value is stored into RAM at (address AND
// $3FFFFF) in the memory block's word order (and, once the renderer exists,
// recorded for it).
void shifter_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
void shifter_screen_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);

// One timed record of the frame's raster events: delta is the cycles since
// the previous record (the first counts from cycle 0 of the frame), kind the
// event code in the low 16 bits and its data in the high 16, then a value.
struct RasterEvent {
    std::int32_t delta;
    std::uint32_t kind;
    std::uint32_t value;
};

// The frame's raster events. The frame driver rewinds the cursor and the
// time at every frame start and ends the list at the frame end with a
// record whose delta is 0x7FFFFFFF.
inline constexpr int raster_event_capacity = 80136;
extern RasterEvent g_raster_events[raster_event_capacity + 1];
extern RasterEvent* g_raster_event_cursor;
extern std::int32_t g_raster_event_time;

// The frame's display and border flags, cleared at every frame start:
// lines are displayed from line 64 on (the frame driver sets it), the top
// and the bottom border were opened in this frame.
extern std::int32_t g_display_active;
extern std::int32_t g_top_border_open;
extern std::int32_t g_bottom_border_open;

// Every line's fetch window back to {96, 416}; at every frame start.
void video_reset_line_windows();

// The I/O reset: the video base and the frame's start 0, low resolution, no
// line offset, the renderer's shift mode low.
void shifter_io_reset();
