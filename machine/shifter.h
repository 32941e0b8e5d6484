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
// mark, so a full list takes no more events. The records are the frame's
// buffer, like its copy of screen memory; where the list stands is the
// shifter's (g_shifter.raster_event_cursor and raster_event_time).
inline constexpr int raster_event_capacity = 80136;
inline constexpr std::int32_t raster_event_end = 0x7FFFFFFF;
extern RasterEvent g_raster_events[raster_event_capacity + 1];

// The cycles within a 512-cycle line between which the shifter fetches
// screen data; one per line of the frame. Only the video address counter
// reads them.
struct LineWindow {
    std::int32_t start;
    std::int32_t end;
};
inline constexpr LineWindow normal_line_window{96, 416};

// Where the video address counter's walk through the frame stands after
// the last read: its time, the bytes fetched so far, its line, the
// frame's first and end display lines, and whether the next read walks
// from the frame start (after a reset of the line windows).
struct VideoCounterWalk {
    std::int32_t time = 0x7FFFFFFF;
    std::int32_t offset = 0;
    std::int32_t line = 0;
    std::int32_t first_line = 63;
    std::int32_t end_line = 263;
    std::int32_t line_windows_fresh = 1;
};

// At power-on the base and counter bytes, the sync mode, the STE's base low
// byte and line offset, the palette, the resolution and $FF8264-$FF8265
// read 0; the rest of the page all ones.
constexpr IoShadowPage shifter_power_on_page()
{
    IoShadowPage page{};
    page.fill(0xFF);
    for (unsigned i = 0x01; i <= 0x09; i += 2)
        page[i] = 0x00; // the base and counter bytes
    for (const unsigned i : {0x0A, 0x0D, 0x0F, 0x60, 0x64, 0x65})
        page[i] = 0x00;
    for (unsigned i = 0x40; i < 0x60; ++i)
        page[i] = 0x00; // the palette
    return page;
}

constexpr std::array<LineWindow, frame_lines> normal_line_windows()
{
    std::array<LineWindow, frame_lines> lines{};
    lines.fill(normal_line_window);
    return lines;
}

// The chip and the state of the display it drives, which the renderer
// replays the frame's events into:
//   regs: the page in ST byte order, the byte at $FF82xx element xx;
//   video_base: the video base register (bits 16-23 from $FF8201, 8-15
//     from $FF8203, 0-7 from the STE's $FF820D); video_frame_base: the
//     address where the current frame started (latched from the base at
//     every frame start; the STE's counter writes replace its bytes); the
//     I/O reset clears both;
//   video_counter: the video address counter at the last read, and
//     counter_walk, where that read's walk through the line windows stands;
//   line_windows: every line's fetch window ({96, 416} for a normal line);
//   the frame's display and border flags, cleared at every frame start:
//     lines are displayed (the frame driver also sets it at line 64), the
//     top and the bottom border were opened in this frame;
//   host_palette: the current ST palette as pixel pairs (RGB565 x
//     $10001), and host_palette_first, the copy that serves the first pixel
//     of every group: it catches up (palette_changed) only after it has
//     served one, so a colour change shows from the group's second pixel;
//   shift_mode: bit 0 set draws medium resolution, clear low (high
//     resolution is drawn as low); ste_line_offset: the STE's line offset
//     in words, added at every display line end (0 on a plain ST);
//   sync_at_frame_start: the 50 Hz bit of the sync mode as the frame
//     started; frame_is_50hz: 2 for a 50 Hz frame, 0 for 60 Hz (1 at
//     program start), what the frame end takes as the frame's sample count
//     (882 or 735).
struct Shifter {
    IoShadowPage regs = shifter_power_on_page();
    std::uint32_t video_base = 0;
    std::uint32_t video_frame_base = 0;
    std::uint32_t video_counter = 0;
    VideoCounterWalk counter_walk = {};
    std::array<LineWindow, frame_lines> line_windows = normal_line_windows();
    RasterEvent* raster_event_cursor = g_raster_events;
    std::int32_t raster_event_time = 0;
    std::int32_t display_active = 0;
    std::int32_t top_border_open = 0;
    std::int32_t bottom_border_open = 0;
    std::uint32_t host_palette[16] = {};
    std::uint32_t host_palette_first[16] = {};
    std::int32_t palette_changed = 1;
    std::int32_t shift_mode = 0;
    std::int32_t ste_line_offset = 0;
    std::uint8_t sync_at_frame_start = 0;
    std::int32_t frame_is_50hz = 1;
};

extern Shifter g_shifter;

// The video address counter at a cycle time of the frame (also kept in
// g_shifter.video_counter). It walks the line windows from the previous
// read on, or from the frame start after a reset of the windows or a read
// that is not later than the previous one.
std::uint32_t video_update_counter(std::int32_t cycle_time);

// Every line's fetch window back to {96, 416}, and the counter's next walk
// from the frame start; at every frame start and by the display set-up.
void video_reset_line_windows();

// The I/O reset: the video base and the frame's start 0, low resolution, no
// line offset, the renderer's shift mode low.
void shifter_io_reset();

// The "SHFT" snapshot chunk: the video addresses, the renderer's palette,
// the register page and the shift mode (since version 2; an older chunk
// leaves it as it is). What the file does not hold is the frame's: the
// counter, the windows, the event list and the flags go on as they are.
template <class Io> void shifter_fields(Io& io, Shifter& shifter)
{
    io.version(2);
    io.i32(shifter.video_frame_base);
    io.i32(shifter.video_base);
    io.each(shifter.host_palette, [](Io& each_io, std::uint32_t& pair) { each_io.i32(pair); });
    io.bytes(shifter.regs);
    if (io.since(2))
        io.i32(shifter.shift_mode);
    else
        io.skip(shifter.shift_mode);
    io.skip(shifter.video_counter);
    io.skip(shifter.counter_walk);
    io.skip(shifter.line_windows);
    io.skip(shifter.raster_event_cursor);
    io.skip(shifter.raster_event_time);
    io.skip(shifter.display_active);
    io.skip(shifter.top_border_open);
    io.skip(shifter.bottom_border_open);
    io.skip(shifter.host_palette_first); // the loaded palette, which the load copies here
    io.skip(shifter.palette_changed);    // 0 after a load
    io.skip(shifter.ste_line_offset);    // from its register on load
    io.skip(shifter.sync_at_frame_start);
    io.skip(shifter.frame_is_50hz);
}

struct SnapshotFile;
bool shifter_save_chunk(SnapshotFile& file);
bool shifter_load_chunk(SnapshotFile& file);
