// The picture through Direct3D 8: the adapters and their modes, the device
// in the main window or full screen, and the two ways the renderer draws
// into it: straight into the 16-bit back buffer (the CPU path), or into an
// 800 x 300 texture that a quad stretches over the target (the texture
// path, the only one on a 32-bit desktop).
#include "host/win32/display.h"

#include <cstring>

#include "app/osd.h"
#include "app/settings.h"
#include "app/win32/main_window.h"
#include "host/display_device.h"
#include "host/host.h"
#include "machine/video.h"

// Holds just the adapters that passed try_mode, so an index here can differ from Direct3D's
// adapter number, which is kept in the record's adapter field.
AdapterInfo g_adapters[adapter_capacity] = {};
std::int32_t g_adapter_count = 0;
AdapterInfo* g_adapter = nullptr;
IDirect3DDevice8* g_d3d_device = nullptr;
// Kept after display_init because a reset of the device passes the same parameters again.
D3DPRESENT_PARAMETERS g_present_params = {};
std::uint8_t g_texture_ready = 0;
std::uint8_t g_gpu_capable = 0;
IDirect3DTexture8* g_screen_texture = nullptr;
// Used when the screen texture lies in system memory: the first takes the next copy, the second
// holds the previous frame. Both stay null with a dynamic screen texture.
IDirect3DTexture8* g_copy_textures[2] = {};
std::uint32_t g_texture_width = 0;
std::uint32_t g_texture_height = 0;
// Not null exactly while the back buffer is locked, so it also serves as the lock's flag.
IDirect3DSurface8* g_back_buffer = nullptr;

namespace {

// The member order is the one quad_format declares: position, colour, texture coordinates. The
// device reads these bytes directly, so a change here needs the same change in the format.
struct QuadVertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
// Four floats, a DWORD and two floats: 16 + 4 + 8 bytes, with no padding, as the vertex format
// expects.
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD quad_format = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Top-left, top-right, bottom-left, bottom-right.
QuadVertex g_screen_quad[4] = {};
// Two triangles that share the diagonal from top-left to bottom-right. Both run clockwise, since
// Direct3D culls counter-clockwise ones by default.
const WORD g_screen_quad_indices[6] = {0, 1, 3, 0, 3, 2};

struct TextureSize {
    UINT width, height;
};
// Tried in this order. The first fits the picture exactly but needs a device that takes sizes that
// are no powers of two; the others leave part of the texture unused.
const TextureSize g_texture_sizes[] = {{800, 300}, {1024, 512}, {1024, 1024}};

// The first mode that try_mode accepts is taken, so the 16-bit modes come before the 32-bit ones
// and 800 x 600 before 1024 x 768.
const D3DDISPLAYMODE g_fullscreen_modes[4] = {
    {800, 600, 0, D3DFMT_R5G6B5},
    {1024, 768, 0, D3DFMT_R5G6B5},
    {800, 600, 0, D3DFMT_X8R8G8B8},
    {1024, 768, 0, D3DFMT_X8R8G8B8},
};

// Set while the screen texture is locked for the renderer or the capture.
bool g_texture_locked = false;

// Locking and unlocking both choose their path by this test, so bUseTexture must not change
// between a lock and its unlock, or the wrong surface would be unlocked.
bool texture_path() { return g_texture_ready && bUseTexture; }

// The full-screen pacing of "ForceVBLSync": ends of vertical blank waited
// after each present.
std::int32_t vbl_waits() { return (bFullscreen && ForceVBLSync && FrameSkip > 0) ? FrameSkip : 0; }

// Clearing the pointer matters as much as the release: make_default_pool creates again just what
// it finds null.
void release(IDirect3DTexture8*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

// Takes the first size the device accepts and leaves the pointer null when it accepts none.
// store_size is set for the screen texture at set-up, whose size the lock and the quad's
// coordinates depend on.
bool make_texture(DWORD usage, D3DPOOL pool, IDirect3DTexture8** texture, bool store_size)
{
    for (const TextureSize& size : g_texture_sizes) {
        if (SUCCEEDED(g_d3d_device->CreateTexture(size.width, size.height, 1, usage, D3DFMT_R5G6B5, pool, texture))) {
            if (store_size) {
                g_texture_width = size.width;
                g_texture_height = size.height;
            }
            return true;
        }
        *texture = nullptr;
    }
    return false;
}

// The textures of the default pool, which a reset of the device destroys:
// the dynamic screen texture, or the two copies of a system-memory one.
bool make_default_pool()
{
    // Without the texture path there is nothing to create again, which counts as success.
    if (!g_texture_ready)
        return true;
    if (g_adapter->dynamic_textures)
        return g_screen_texture || make_texture(D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, &g_screen_texture, false);
    // The first copy is required. The second is optional: without it the quad shows the first one
    // directly.
    if (!g_copy_textures[0] && !make_texture(0, D3DPOOL_DEFAULT, &g_copy_textures[0], false))
        return false;
    if (!g_copy_textures[1])
        make_texture(0, D3DPOOL_DEFAULT, &g_copy_textures[1], false);
    return true;
}

void release_default_pool()
{
    if (!g_texture_ready)
        return;
    // A screen texture in system memory survives a reset and is kept. What lies in the default
    // pool has to go first, or Direct3D refuses the reset.
    if (g_adapter->dynamic_textures) {
        release(g_screen_texture);
    } else {
        release(g_copy_textures[0]);
        release(g_copy_textures[1]);
    }
}

void set_up_texture_path()
{
    bool done = false;
    if (g_adapter->dynamic_textures) {
        // A dynamic texture can be locked and drawn from directly, so it needs no copies.
        // Otherwise the renderer writes to system memory and display_end_frame copies the picture
        // into a default-pool texture.
        done = make_texture(D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, &g_screen_texture, true);
    } else if (make_texture(0, D3DPOOL_SYSTEMMEM, &g_screen_texture, true)) {
        make_texture(0, D3DPOOL_DEFAULT, &g_copy_textures[0], false);
        make_texture(0, D3DPOOL_DEFAULT, &g_copy_textures[1], false);
        done = g_copy_textures[0] != nullptr;
    }
    g_texture_ready = done;
    g_gpu_capable = 1;
}

// The device as the portable present, clear and reset logic sees it.
class D3dDisplayDevice : public DisplayDevice {
public:
    bool present() override { return SUCCEEDED(g_d3d_device->Present(nullptr, nullptr, nullptr, nullptr)); }

    // Clears the colour to black and nothing else, as the device is created without a depth
    // buffer.
    void clear() override { g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }

    Level level() override
    {
        switch (g_d3d_device->TestCooperativeLevel()) {
        case D3D_OK:
            return Level::ready;
        case D3DERR_DEVICENOTRESET:
            return Level::needs_reset;
        // Every other answer counts as lost, a plain failure included, so a reset is asked for
        // only when Direct3D says that one is possible.
        default:
            return Level::lost;
        }
    }

    // The leading :: picks the function above; without it the method would call itself without
    // end.
    void release_default_pool() override { ::release_default_pool(); }
    bool reset() override { return SUCCEEDED(g_d3d_device->Reset(&g_present_params)); }
    bool recreate_default_pool() override { return make_default_pool(); }

    int in_vertical_blank() override
    {
        D3DRASTER_STATUS status;
        // -1 tells a failed query apart from 0, a beam outside the vertical blank.
        if (FAILED(g_d3d_device->GetRasterStatus(&status)))
            return -1;
        return status.InVBlank ? 1 : 0;
    }

    void report(const char* text) override
    {
        OutputDebugStringA(text);
        osd_add(text, 5000, 0);
    }
};

D3dDisplayDevice g_device_ops;

// The set-up's failures, by their codes 100 to 103.
enum DisplayError { error_no_direct3d = 100, error_no_device = 101, error_no_r5g6b5 = 102, error_no_adapter = 103 };
// Indexed by the code minus 100, so the texts must keep the order of DisplayError.
const char* const g_error_texts[] = {
    "Unable to create a DirectX8.1 Interface. (Maybe not installed)",
    "Unable to create a D3DDevice8.\nCheck your DirectX8.1 install or your hardware video card support.",
    "Your hardware does not support R5G6B5 textures.\nPlease use fullscreen or set a 16bits windowed screen mode.",
    "Could not find any Video Adapter Korvo compatible.",
};

// Releases whatever display_init had created up to the failure, then shows the message. It returns
// false so that display_init can return its result directly.
bool fail(int code)
{
    display_shutdown();
    MessageBoxA(g_main_window, g_error_texts[code - error_no_direct3d], "Graphics Error", MB_OK);
    return false;
}

// The refresh rates of every mode of the adapter that has exactly `mode`'s
// size and format.
void collect_refresh_rates(IDirect3D8* d3d, AdapterInfo& info)
{
    info.refresh_count = 0;
    const UINT modes = d3d->GetAdapterModeCount(info.adapter);
    // Stops at 32 rates; further modes of the same size and format are ignored.
    for (UINT i = 0; i < modes && info.refresh_count < 32; ++i) {
        D3DDISPLAYMODE m;
        if (FAILED(d3d->EnumAdapterModes(info.adapter, i, &m)))
            continue;
        if (m.Width == info.mode.Width && m.Height == info.mode.Height && m.Format == info.mode.Format)
            info.refresh_rates[info.refresh_count++] = static_cast<std::int32_t>(m.RefreshRate);
    }
}

// One candidate mode of an adapter; true when the adapter can run in it.
bool try_mode(IDirect3D8* d3d, AdapterInfo& info, const D3DDISPLAYMODE& mode)
{
    // The picture is 800 x 600 and is centred in a larger mode: a smaller
    // one has no room for it.
    if (mode.Format == D3DFMT_UNKNOWN || mode.Width < 800 || mode.Height < 600)
        return false;
    // Each attempt sets these fields anew, so nothing of a refused candidate remains for the next
    // one.
    info.mode = mode;
    // The CPU path writes RGB565 pixels straight into the back buffer, which is why it needs a
    // mode of that format.
    info.cpu_mode_ok = mode.Format == D3DFMT_R5G6B5;
    info.gpu_mode_ok = 0;
    info.dynamic_textures = 0;
    const BOOL windowed = bFullscreen ? FALSE : TRUE;
    // Hardware is preferred and the reference rasterizer is the fallback. The windowed flag is
    // part of the question, as a device may support a format full screen but not in a window.
    if (SUCCEEDED(d3d->CheckDeviceType(info.adapter, D3DDEVTYPE_HAL, mode.Format, mode.Format, windowed)))
        info.device_type = D3DDEVTYPE_HAL;
    else if (SUCCEEDED(d3d->CheckDeviceType(info.adapter, D3DDEVTYPE_REF, mode.Format, mode.Format, windowed)))
        info.device_type = D3DDEVTYPE_REF;
    else
        return false;
    // The texture path is offered on hardware alone; with the reference rasterizer gpu_mode_ok
    // stays 0 and the adapter is usable just in a 16-bit mode.
    if (info.device_type == D3DDEVTYPE_HAL) {
        D3DCAPS8 caps;
        if (SUCCEEDED(d3d->CheckDeviceFormat(info.adapter, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE,
                                             D3DFMT_R5G6B5)) &&
            SUCCEEDED(d3d->GetDeviceCaps(info.adapter, D3DDEVTYPE_HAL, &caps))) {
            info.dynamic_textures = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) ? 1 : 0;
            // These limits admit the 1024 x 512 entry of g_texture_sizes, the smaller of its two
            // power-of-two sizes.
            info.gpu_mode_ok = caps.MaxTextureWidth >= 1024 && caps.MaxTextureHeight >= 512;
        }
    }
    collect_refresh_rates(d3d, info);
    // A mode for which the adapter lists no refresh rate is refused, so an accepted record holds
    // at least one.
    return info.refresh_count > 0;
}

// Needs the adapter chosen and the texture's size stored, since it divides by that size. Full
// screen the quad covers the whole mode; in a window it covers 800 x 600, two rows for each
// texture row.
void fill_quad()
{
    float width = 800.0f;
    float height = 600.0f;
    if (bFullscreen) {
        width = static_cast<float>(g_adapter->mode.Width);
        height = static_cast<float>(g_adapter->mode.Height);
    }
    // Half a texel, added because Direct3D 8 puts pixel centres at whole coordinates and texel
    // centres at halves. For a texture 1024 wide h is about 0.0005, and u runs from there to
    // 0.78125 + 0.0005.
    const float h = 0.5f / static_cast<float>(g_texture_width);
    const float u = 800.0f / static_cast<float>(g_texture_width) + h;
    const float v = 300.0f / static_cast<float>(g_texture_height) + h;
    g_screen_quad[0] = {0.0f, 0.0f, 0.5f, 0.5f, 0xFFFFFFFF, h, h};
    g_screen_quad[1] = {width, 0.0f, 0.5f, 0.5f, 0xFFFFFFFF, u, h};
    g_screen_quad[2] = {0.0f, height, 0.5f, 0.5f, 0xFFFFFFFF, h, v};
    g_screen_quad[3] = {width, height, 0.5f, 0.5f, 0xFFFFFFFF, u, v};
}

// Returns the first pixel of the picture, or null without a device, when the surface is locked
// already or when Direct3D refuses. A caller that gets a pointer must end with display_unlock or
// display_end_frame before it can lock again.
std::uint16_t* lock(std::int32_t* pitch, bool reading)
{
    if (!g_d3d_device)
        return nullptr;
    D3DLOCKED_RECT locked;
    if (texture_path()) {
        if (!g_screen_texture || g_texture_locked)
            return nullptr;
        // In a texture wider than the picture just the used corner is locked. Discarding gives up
        // the old contents of a dynamic texture, so drawing cannot count on the last frame's
        // pixels being there.
        const RECT area = {0, 0, 800, 300};
        const DWORD flags = reading ? D3DLOCK_READONLY : (g_adapter->dynamic_textures ? D3DLOCK_DISCARD : 0);
        if (FAILED(g_screen_texture->LockRect(0, &locked, g_texture_width == 800 ? nullptr : &area, flags)))
            return nullptr;
        g_texture_locked = true;
        // A texture row is one emulated line, which callers count as two host lines, so half the
        // row's bytes are reported. A row of 1,600 bytes gives 800, and two steps of 800 reach the
        // next row.
        if (pitch)
            *pitch = locked.Pitch / 2;
        return static_cast<std::uint16_t*>(locked.pBits);
    }
    if (g_back_buffer)
        return nullptr;
    // GetBackBuffer adds a reference, which is held for as long as the lock and given back by
    // unlock_back_buffer, or below when the lock fails.
    if (FAILED(g_d3d_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &g_back_buffer))) {
        g_back_buffer = nullptr;
        return nullptr;
    }
    if (FAILED(g_back_buffer->LockRect(&locked, nullptr, reading ? D3DLOCK_READONLY : 0))) {
        g_back_buffer->Release();
        g_back_buffer = nullptr;
        return nullptr;
    }
    if (pitch)
        *pitch = locked.Pitch;
    auto* bits = static_cast<std::uint8_t*>(locked.pBits);
    // In a window the back buffer is exactly the picture's size and needs no offset. Full screen
    // the picture may be smaller than the mode, and the offset in bytes depends on the pixel size.
    if (bFullscreen) {
        const std::uint32_t bytes_per_pixel = g_adapter->mode.Format == D3DFMT_R5G6B5 ? 2 : 4;
        bits += display_centre_offset(g_adapter->mode.Width, g_adapter->mode.Height,
                                      static_cast<std::uint32_t>(locked.Pitch), bytes_per_pixel);
    }
    return reinterpret_cast<std::uint16_t*>(bits);
}

void unlock_back_buffer()
{
    // Display_shutdown calls this whether or not a lock is held, so no lock is a normal case.
    if (!g_back_buffer)
        return;
    g_back_buffer->UnlockRect();
    g_back_buffer->Release();
    g_back_buffer = nullptr;
}

void unlock_texture()
{
    if (g_texture_locked && g_screen_texture)
        g_screen_texture->UnlockRect(0);
    g_texture_locked = false;
}

} // namespace

void d3d_enumerate_adapters(IDirect3D8* d3d)
{
    g_adapter_count = 0;
    const UINT count = d3d->GetAdapterCount();
    for (UINT n = 0; n < count && g_adapter_count < adapter_capacity; ++n) {
        // The slot is claimed only when g_adapter_count goes up; an adapter that fails leaves it
        // to be cleared and filled by the next.
        AdapterInfo& info = g_adapters[g_adapter_count];
        std::memset(&info, 0, sizeof info);
        info.adapter = n;
        // If the desktop mode cannot be read it stays all zero, which is the unknown format, and
        // try_mode refuses it.
        D3DDISPLAYMODE desktop = {};
        const bool desktop_known = SUCCEEDED(d3d->GetAdapterDisplayMode(n, &desktop));
        if (desktop_known) {
            info.desktop_width = desktop.Width;
            info.desktop_height = desktop.Height;
        }
        if (FAILED(d3d->GetAdapterIdentifier(n, D3DENUM_NO_WHQL_LEVEL, &info.identifier)))
            continue;
        for (const D3DDISPLAYMODE& candidate : g_fullscreen_modes) {
            // In a window, or with bForceDesktop, the desktop's mode stands in for every
            // candidate, so the rounds after a refusal ask about the same mode again.
            const D3DDISPLAYMODE& mode = (bFullscreen && !bForceDesktop) ? candidate : desktop;
            if (try_mode(d3d, info, mode)) {
                ++g_adapter_count;
                break;
            }
        }
    }
}

// Keeps the caller's choice when it names a usable record. Otherwise it takes the first usable one
// and writes its index back; with none it returns null and leaves the index alone.
AdapterInfo* d3d_select_adapter(std::int32_t* video_adapter)
{
    const auto usable = [](const AdapterInfo& a) { return a.cpu_mode_ok || a.gpu_mode_ok; };
    if (*video_adapter >= 0 && *video_adapter < g_adapter_count && usable(g_adapters[*video_adapter]))
        return &g_adapters[*video_adapter];
    for (std::int32_t i = 0; i < g_adapter_count; ++i) {
        if (usable(g_adapters[i])) {
            *video_adapter = i;
            return &g_adapters[i];
        }
    }
    return nullptr;
}

// Falls back to the first listed rate: with 75 and 85 listed, a wish for 60 gives 75. An adapter
// without rates gives 0.
std::int32_t d3d_find_refresh(const AdapterInfo* adapter, std::int32_t wanted)
{
    for (std::int32_t i = 0; i < adapter->refresh_count; ++i)
        if (adapter->refresh_rates[i] == wanted)
            return wanted;
    return adapter->refresh_count > 0 ? adapter->refresh_rates[0] : 0;
}

// Takes a position in the list instead of a rate; one outside the list, such as -1, gives the
// first rate.
std::int32_t d3d_refresh_at(const AdapterInfo* adapter, std::int32_t index)
{
    if (index >= 0 && index < adapter->refresh_count)
        return adapter->refresh_rates[index];
    return adapter->refresh_count > 0 ? adapter->refresh_rates[0] : 0;
}

bool display_init()
{
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d)
        return fail(error_no_direct3d);
    d3d_enumerate_adapters(d3d);
    g_adapter = d3d_select_adapter(&VideoAdapter);
    if (!g_adapter) {
        d3d->Release();
        return fail(error_no_adapter);
    }
    // The setting is overwritten with the rate found, so what goes into the present parameters is
    // one the adapter lists.
    VideoRefresh = d3d_find_refresh(g_adapter, VideoRefresh);

    std::memset(&g_present_params, 0, sizeof g_present_params);
    g_present_params.BackBufferCount = 1;
    g_present_params.MultiSampleType = D3DMULTISAMPLE_NONE;
    // Without this flag Direct3D refuses to lock the back buffer, which the CPU path does for each
    // frame.
    g_present_params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    g_present_params.BackBufferFormat = g_adapter->mode.Format;
    if (bFullscreen) {
        g_present_params.BackBufferWidth = g_adapter->mode.Width;
        g_present_params.BackBufferHeight = g_adapter->mode.Height;
        g_present_params.hDeviceWindow = g_main_window;
        g_present_params.Windowed = FALSE;
        g_present_params.FullScreen_RefreshRateInHz = static_cast<UINT>(VideoRefresh);
        g_present_params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        g_present_params.SwapEffect = D3DSWAPEFFECT_FLIP;
    } else {
        // The picture's own size, whatever the client area came out as: the
        // renderer writes 600 rows of 800 pixels.
        g_present_params.BackBufferWidth = 800;
        g_present_params.BackBufferHeight = 600;
        g_present_params.Windowed = TRUE;
        g_present_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    }
    const HRESULT created =
        d3d->CreateDevice(g_adapter->adapter, static_cast<D3DDEVTYPE>(g_adapter->device_type), g_main_window,
                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &g_present_params, &g_d3d_device);
    // The device holds its own reference to the interface, so this one can go whether or not the
    // creation succeeded.
    d3d->Release();
    if (FAILED(created)) {
        g_d3d_device = nullptr;
        return fail(error_no_device);
    }
    display_device_started();
    g_present_parity = 0;

    g_texture_ready = 0;
    g_gpu_capable = 0;
    // Has to come before the tests below, which settle bUseTexture by whether the textures could
    // be created.
    if (g_adapter->gpu_mode_ok)
        set_up_texture_path();
    // Changes the setting itself, so that texture_path and other readers of bUseTexture agree on
    // the CPU path.
    if (bUseTexture && !g_texture_ready)
        bUseTexture = 0;
    if (g_adapter->mode.Format != D3DFMT_R5G6B5) {
        // Only the texture path can draw into a surface of another format.
        if (!g_texture_ready)
            return fail(error_no_r5g6b5);
        // Overrides a setting that is off: on a 32-bit mode the CPU path would write 16-bit pixels
        // into 32-bit ones.
        bUseTexture = 1;
    }
    if (g_texture_ready)
        fill_quad();
    display_clear(true);
    video_init();
    return true;
}

std::uint16_t* display_lock_for_drawing(std::int32_t* pitch) { return lock(pitch, false); }

std::uint16_t* display_lock_for_reading(std::int32_t* pitch) { return lock(pitch, true); }

// Gives the surface back without showing anything; display_end_frame is the one that also brings a
// drawn texture to the back buffer.
void display_unlock()
{
    if (texture_path())
        unlock_texture();
    else
        unlock_back_buffer();
}

void display_end_frame()
{
    if (!g_d3d_device)
        return;
    // On the CPU path the picture is in the back buffer already, so unlocking it finishes the
    // frame.
    if (!texture_path()) {
        unlock_back_buffer();
        return;
    }
    // Must come before the copy and the drawing, as Direct3D does not copy from a locked surface.
    unlock_texture();
    // Skipped for a dynamic screen texture, which has no copies and is drawn from directly.
    if (g_copy_textures[0] && g_screen_texture) {
        IDirect3DSurface8* from = nullptr;
        IDirect3DSurface8* to = nullptr;
        if (SUCCEEDED(g_screen_texture->GetSurfaceLevel(0, &from)) &&
            SUCCEEDED(g_copy_textures[0]->GetSurfaceLevel(0, &to))) {
            const RECT area = {0, 0, 800, 300};
            const POINT origin = {0, 0};
            g_d3d_device->CopyRects(from, &area, 1, to, &origin);
        }
        // GetSurfaceLevel adds a reference to each surface. They are tested one by one because the
        // second call may have failed after the first succeeded.
        if (from)
            from->Release();
        if (to)
            to->Release();
    }
    g_d3d_device->BeginScene();
    g_d3d_device->SetVertexShader(quad_format);
    const DWORD filter = (bUseTextureFiltering && g_gpu_capable) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    g_d3d_device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    g_d3d_device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    display_draw_quad();
    g_d3d_device->EndScene();
    // The quad showed the copy made a frame ago; the next frame is copied
    // into the other one.
    if (g_copy_textures[1]) {
        // With textures A and B, one frame copies into A and shows B, the next copies into B and
        // shows A. The picture is thus one frame late, but the device never draws from the texture
        // just copied into.
        IDirect3DTexture8* first = g_copy_textures[0];
        g_copy_textures[0] = g_copy_textures[1];
        g_copy_textures[1] = first;
    }
}

// Draws the previous frame's copy when there are two, else the single copy, else the dynamic
// screen texture. It opens no scene itself, so the caller has to call it between BeginScene and
// EndScene.
void display_draw_quad()
{
    IDirect3DTexture8* texture = g_copy_textures[1] ? g_copy_textures[1]
                                 : g_copy_textures[0] ? g_copy_textures[0]
                                                      : g_screen_texture;
    if (!texture)
        return;
    g_d3d_device->SetTexture(0, texture);
    // Four vertices and two triangles, read from program memory at the call, so there is no vertex
    // buffer to create again after a reset.
    g_d3d_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, g_screen_quad_indices, D3DFMT_INDEX16,
                                         g_screen_quad, sizeof(QuadVertex));
    // The device keeps a reference to a bound texture; unbinding drops it, so that a later release
    // really frees the texture before a reset.
    g_d3d_device->SetTexture(0, nullptr);
}

void display_present()
{
    if (g_d3d_device)
        display_present_on(g_device_ops, vbl_waits());
}

void display_flush_presents()
{
    if (g_d3d_device)
        display_flush_presents_on(g_device_ops, vbl_waits());
}

void display_clear(bool twice)
{
    if (g_d3d_device)
        display_clear_on(g_device_ops, twice, vbl_waits());
}

void display_restore_device()
{
    if (g_d3d_device)
        display_restore_on(g_device_ops);
}

// Works from any stage of the set-up, as each step tests its pointer, and a second call finds
// nothing left to do. Locks end first, then the textures go, and the device that made them goes
// last.
void display_shutdown()
{
    unlock_texture();
    unlock_back_buffer();
    release(g_screen_texture);
    release(g_copy_textures[0]);
    release(g_copy_textures[1]);
    g_texture_ready = 0;
    if (g_d3d_device)
        g_d3d_device->Release();
    g_d3d_device = nullptr;
}
