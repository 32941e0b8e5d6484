/*
 * Presents frames, paces them by vertical blanks and brings a lost device back, all through the
 * DisplayDevice it is given. Each successful present flips g_present_parity, and the flush
 * presents again until that is 0. The flags below outlast a call: they keep a repeated failure
 * from being reported again, and they let display_restore_on take up an unfinished reset where it
 * stopped. They belong to one device, so display_device_started must clear them when a new one
 * takes over.
 */
#include "host/display_device.h"

#include "host/host.h"

std::int32_t g_present_parity = 0;

namespace {

bool g_present_failure_reported = false;
bool g_pool_released = false;
bool g_pool_failure_reported = false;

// Polls the raster status until the display is in (1) or out of (0) its
// vertical blank; false when it cannot be read or the blank does not come.
bool wait_for_blank(DisplayDevice& device, int wanted)
{
    // Unsigned subtraction keeps the elapsed time right when the counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ms.
    const std::uint32_t start = host_milliseconds();
    for (;;) {
        const int blank = device.in_vertical_blank();
        if (blank < 0)
            return false;
        if (blank == wanted)
            return true;
        if (host_milliseconds() - start >= display_vbl_wait_limit_ms)
            return false;
    }
}

// On failure g_pool_released stays true, which is what makes display_restore_on try again once the
// device is ready.
void recreate_pool(DisplayDevice& device)
{
    if (device.recreate_default_pool()) {
        g_pool_released = false;
        g_pool_failure_reported = false;
    } else if (!g_pool_failure_reported) {
        g_pool_failure_reported = true;
        device.report("Korvo could not remake its screen texture after the display was reset.");
    }
}

} // namespace

bool display_present_on(DisplayDevice& device, std::int32_t vbl_waits)
{
    if (!device.present()) {
        if (!g_present_failure_reported) {
            g_present_failure_reported = true;
            device.report("The display refused to show the picture; Korvo runs on and tries again.");
        }
        return false;
    }
    g_present_failure_reported = false;
    g_present_parity = (g_present_parity + 1) % 2;
    for (std::int32_t i = 0; i < vbl_waits; ++i) {
        // Waiting for the blank and then for its end makes one round finish as a blank ends, even
        // when it began inside one. A wait that fails gives up the remaining rounds too, but the
        // present still counts as made.
        if (!wait_for_blank(device, 1) || !wait_for_blank(device, 0))
            break;
    }
    return true;
}

void display_flush_presents_on(DisplayDevice& device, std::int32_t vbl_waits)
{
    while (g_present_parity != 0) {
        if (!display_present_on(device, vbl_waits))
            return;
    }
}

void display_clear_on(DisplayDevice& device, bool twice, std::int32_t vbl_waits)
{
    device.clear();
    display_present_on(device, vbl_waits);
    if (twice) {
        device.clear();
        display_present_on(device, vbl_waits);
    }
}

void display_restore_on(DisplayDevice& device)
{
    switch (device.level()) {
    case DisplayDevice::Level::ready:
        // A reset that worked but could not make the texture again.
        if (g_pool_released)
            recreate_pool(device);
        break;
    case DisplayDevice::Level::lost:
        break;
    case DisplayDevice::Level::needs_reset:
        // The flag keeps a reset that fails call after call from releasing the pool a second time.
        if (!g_pool_released) {
            device.release_default_pool();
            g_pool_released = true;
        }
        if (device.reset())
            recreate_pool(device);
        break;
    }
}

void display_device_started()
{
    g_present_failure_reported = false;
    g_pool_released = false;
    g_pool_failure_reported = false;
}

// For 1024 x 768 at 2 bytes a pixel and a pitch of 2048, 112 columns and 84 rows are skipped: 224
// + 172,032 = 172,256 bytes. A side no larger than the picture gives 0, as the unsigned
// subtraction would wrap below it.
std::size_t display_centre_offset(std::uint32_t width, std::uint32_t height, std::uint32_t row_pitch,
                                  std::uint32_t bytes_per_pixel)
{
    const std::size_t columns = width > 800 ? (width - 800) / 2 : 0;
    const std::size_t rows = height > 600 ? (height - 600) / 2 : 0;
    return bytes_per_pixel * columns + static_cast<std::size_t>(row_pitch) * rows;
}
