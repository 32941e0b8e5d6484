// The video shifter: its register page $FF8200-$FF82FF, the video base and
// the video address counter, the border-removal tricks recognised by the
// cycle position of sync and resolution writes, the per-line fetch windows,
// the frame's raster-event log that the renderer replays, and the handlers
// of the 64 KB screen window. The page charges no wait states and never
// raises a bus error; on a plain ST (Machine bit 0 clear) the STE's
// registers read all ones and ignore writes.
#pragma once

#include <array>
#include <cstdint>

#include "machine/clock.h"
#include "machine/io_page.h"

// The page in ST byte order: the byte at $FF82xx is element xx.
extern IoShadowPage g_shifter_regs;

// The video base register (bits 16-23 from $FF8201, 8-15 from $FF8203,
// 0-7 from the STE's $FF820D) and the address where the current frame
// started (latched from the base at every frame start; the STE's counter
// writes replace its bytes); the I/O reset clears both.
extern std::uint32_t g_video_base;
extern std::uint32_t g_video_frame_base;

extern const IoPageHandlers g_shifter_io;

// Reads: the shadow byte, or the shadow word (high byte at the even
// address); the STE forms give $FF / $FFFF on a plain ST. The video address
// counter ($FF8205, $FF8207, $FF8209; as words at the even address below
// with $FF in the high byte) is computed for the cycle of the read.
std::uint32_t shifter_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_ste_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_ste_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t shifter_read_counter(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// Writes of the byte registers at odd addresses: the byte, or the low byte
// of a word written at the even address below. The counter writes and the
// base's low byte exist on an STE only; the line offset is kept (and
// logged) on an ST too, which draws none.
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
// Where they fall in the frame and in the line, they open borders and
// change the length of a line.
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
// $3FFFFF) in the memory block's word order and logged for the renderer.
void shifter_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
void shifter_screen_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);

// What a raster event records; the renderer's handler of a code is its
// entry code / 2 of the replay table.
enum RasterEventKind : std::uint32_t {
    raster_palette = 0x00,       // + 2 x entry; value: the entry as a host-order colour word
    raster_video_counter = 0x20, // value: the new frame base AND $3FFFFF
    raster_shift_mode = 0x22,    // value: the resolution, 0-3
    raster_right_border = 0x24,
    raster_left_border = 0x26,
    raster_line_stop = 0x28,
    raster_line_short = 0x2A,
    raster_line_offset = 0x2C,   // data: the byte written
    raster_screen_byte = 0x2E,   // data: the byte; value: the address AND $3FFFFF
    raster_screen_word = 0x30,   // data: the word; value: the address AND $3FFFFF
};
inline constexpr int raster_event_kinds = 25;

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
// record whose delta is raster_event_end; the last record is kept for that
// mark, so a full list takes no more events.
inline constexpr int raster_event_capacity = 80136;
inline constexpr std::int32_t raster_event_end = 0x7FFFFFFF;
extern RasterEvent g_raster_events[raster_event_capacity + 1];
extern RasterEvent* g_raster_event_cursor;
extern std::int32_t g_raster_event_time;

// The frame's display and border flags, cleared at every frame start:
// lines are displayed (the frame driver also sets it at line 64), the top
// and the bottom border were opened in this frame.
extern std::int32_t g_display_active;
extern std::int32_t g_top_border_open;
extern std::int32_t g_bottom_border_open;

// The cycles within a 512-cycle line between which the shifter fetches
// screen data; one per line of the frame. Only the video address counter
// reads them.
struct LineWindow {
    std::int32_t start;
    std::int32_t end;
};
extern std::array<LineWindow, frame_lines> g_line_windows;

// The video address counter at a cycle time of the frame (also kept in
// g_video_counter). It walks the line windows from the previous read on,
// or from the frame start after a reset of the windows or a read that is
// not later than the previous one.
std::uint32_t video_update_counter(std::int32_t cycle_time);
extern std::uint32_t g_video_counter;

// Every line's fetch window back to {96, 416}, and the counter's next walk
// from the frame start; at every frame start and by the display set-up.
void video_reset_line_windows();

// The I/O reset: the video base and the frame's start 0, low resolution, no
// line offset, the renderer's shift mode low.
void shifter_io_reset();

// The "SHFT" snapshot chunk: the video addresses, the renderer's palette,
// the register page and the shift mode.
struct SnapshotFile;
bool shifter_save_chunk(SnapshotFile& file);
bool shifter_load_chunk(SnapshotFile& file);
