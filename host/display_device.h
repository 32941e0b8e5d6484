// What the frame loop asks of the display device once the picture is drawn:
// presenting it, clearing the screen, waiting for vertical blanks, and
// getting a lost device back. Kept apart from Direct3D so that the paths a
// real card rarely takes (a lost device, a present that fails) run against a
// stand-in device too.
#pragma once

#include <cstddef>
#include <cstdint>

// How long one wait for the start or the end of a vertical blank lasts at
// most: a blank comes at least 50 times a second on any display.
inline constexpr std::uint32_t display_vbl_wait_limit_ms = 50;

class DisplayDevice {
public:
    virtual ~DisplayDevice() = default;
    // Shows the back buffer; false when the device refused.
    virtual bool present() = 0;
    // The whole target black.
    virtual void clear() = 0;
    enum class Level { ready, lost, needs_reset };
    // The device's cooperative level: lost while another program holds the
    // full screen, then ready to be reset.
    virtual Level level() = 0;
    // The resources that a reset destroys (the default pool), released
    // before the reset and made again after it.
    virtual void release_default_pool() = 0;
    virtual bool reset() = 0;
    virtual bool recreate_default_pool() = 0;
    // 1 in the vertical blank, 0 outside it, -1 when the raster status
    // cannot be read.
    virtual int in_vertical_blank() = 0;
    // A failure the user should know of (shown once, not every frame).
    virtual void report(const char* text) = 0;
};

// The number of presents made, modulo 2.
extern std::int32_t g_present_parity;

// Presents the frame; after it, waits for `vbl_waits` ends of vertical
// blank (the full-screen pacing of "ForceVBLSync"). A failed present leaves
// the parity as it was and is reported once until a present succeeds.
// False when the present failed.
bool display_present_on(DisplayDevice& device, std::int32_t vbl_waits);
// Presents until the parity is 0, so that the GUI is drawn over the buffer
// that was shown after an even number of flips; stops at a failed present.
void display_flush_presents_on(DisplayDevice& device, std::int32_t vbl_waits);
// Clears to black and presents, twice when asked.
void display_clear_on(DisplayDevice& device, bool twice, std::int32_t vbl_waits);
// Called from the message pump: a device that can be reset again is, with
// the default pool released before and made again after; a device still
// lost is left until it can be. A failed reset is tried again at the next
// call.
void display_restore_on(DisplayDevice& device);
// Forgets a released default pool and a reported failure (a new device).
void display_device_started();

// Where the 800 x 600 picture starts in a larger full-screen back buffer,
// in bytes from its first pixel: centred, for a mode of width x height
// pixels of the given size and a row pitch in bytes.
std::size_t display_centre_offset(std::uint32_t width, std::uint32_t height, std::uint32_t row_pitch,
                                  std::uint32_t bytes_per_pixel);
