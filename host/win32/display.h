// korvo.exe's display over Direct3D 8: the adapters found at start-up with
// their modes and refresh rates (the options page lists them), the device
// and the textures the picture is drawn into, and what the message pump
// does for a lost device.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <cstdint>

// One usable adapter as the enumeration found it.
struct AdapterInfo {
    UINT adapter;          // Direct3D's adapter number
    INT device_type;       // D3DDEVTYPE_HAL or D3DDEVTYPE_REF
    D3DDISPLAYMODE mode;   // the mode to use (its refresh rate is not)
    UINT desktop_width;
    UINT desktop_height;
    D3DADAPTER_IDENTIFIER8 identifier; // its description names the adapter
    std::int32_t refresh_count;
    std::int32_t refresh_rates[32];    // offered for `mode`
    std::uint8_t cpu_mode_ok;          // R5G6B5: the renderer draws into the back buffer
    std::uint8_t gpu_mode_ok;          // R5G6B5 textures of 1024 x 512 and more
    std::uint8_t dynamic_textures;
};

inline constexpr int adapter_capacity = 8;
extern AdapterInfo g_adapters[adapter_capacity];
extern std::int32_t g_adapter_count;
extern AdapterInfo* g_adapter; // the one in use

extern IDirect3DDevice8* g_d3d_device; // null when there is none
extern D3DPRESENT_PARAMETERS g_present_params;
extern std::uint8_t g_texture_ready; // the texture path was set up
extern std::uint8_t g_gpu_capable;   // the adapter passed the texture checks
extern IDirect3DTexture8* g_screen_texture;
// Default-pool copies of a system-memory screen texture, used in turn;
// both null when the screen texture is a dynamic one drawn into directly.
extern IDirect3DTexture8* g_copy_textures[2];
extern std::uint32_t g_texture_width;
extern std::uint32_t g_texture_height;
extern IDirect3DSurface8* g_back_buffer; // held from a back-buffer lock to its unlock

// Lists the usable adapters (at most adapter_capacity), each with the mode
// it would run in; modes smaller than 800 x 600 are not offered.
void d3d_enumerate_adapters(IDirect3D8* d3d);
// The record numbered *video_adapter when it is usable, else the first
// usable one, whose number is then stored in *video_adapter; null when none
// is.
AdapterInfo* d3d_select_adapter(std::int32_t* video_adapter);
// The wanted refresh rate when the adapter offers it, else its first (0
// when it offers none).
std::int32_t d3d_find_refresh(const AdapterInfo* adapter, std::int32_t wanted);
// The rate at an index of the adapter's list, the first outside it.
std::int32_t d3d_refresh_at(const AdapterInfo* adapter, std::int32_t index);

// The textured quad that shows the screen texture over the whole target.
void display_draw_quad();
// The message pump's part: a device that can be reset again is, with its
// default-pool textures released before and made again after.
void display_restore_device();
