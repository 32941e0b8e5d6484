// The host's keyboard, mouse and first joystick through DirectInput 8, for
// the emulated keyboard processor. Mouse and keyboard are taken exclusively
// while the machine runs and given back to the GUI pages otherwise; the
// joystick stays taken from its set-up on. The keyboard is read as
// DirectInput's buffered data, every change in the order it came, so that
// a press between two polls is not lost (host/input.h).
#include <windows.h>

#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

#include "app/settings.h"
#include "app/win32/main_window.h"
#include "host/host.h"
#include "host/input.h"
#include "host/key_map.h"

// The callbacks of the device and axis enumeration: the first game
// controller that can be made, each of its axes from -1000 to 1000.
BOOL CALLBACK input_enum_joystick(const DIDEVICEINSTANCEA* instance, void* context);
BOOL CALLBACK input_enum_joystick_axis(const DIDEVICEOBJECTINSTANCEA* object, void* context);

namespace {

IDirectInput8A* g_dinput = nullptr;
IDirectInputDevice8A* g_mouse_device = nullptr;
IDirectInputDevice8A* g_keyboard_device = nullptr;
IDirectInputDevice8A* g_joystick_device = nullptr;
DIMOUSESTATE g_mouse_state = {};
DIMOUSESTATE g_previous_mouse_state = {};

// The changes DirectInput keeps for the keyboard between two polls: far
// more than a person types in a frame.
constexpr DWORD keyboard_buffer_size = 256;
// The keyboard's changes were not all had (its buffer overflowed, it lost
// its acquisition, or the key queue was full): the next poll that reads
// the keyboard queues the keys as they are held then.
bool g_keys_behind = false;

template <class T>
void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// What failed in making a system device: the device, its data format, its
// cooperative level; the codes are the mouse's 101 to 103 and the
// keyboard's 201 to 203.
enum DeviceStep { step_create = 1, step_format = 2, step_level = 3 };
constexpr int error_no_dinput = 100;
constexpr int mouse_errors = 100;
constexpr int keyboard_errors = 200;

const char* error_text(int code)
{
    static const char* const mouse[] = {"Could not create DirectX8 Mouse Device",
                                        "Unable to set the DirectX8 Mouse data format.",
                                        "Unable to set the DirectX8 Mouse cooperative level."};
    static const char* const keyboard[] = {"Could not create DirectX8 Keyboard Device",
                                           "Unable to set the DirectX8 Keyboard data format.",
                                           "Unable to set the DirectX8 Keyboard cooperative level."};
    if (code > keyboard_errors)
        return keyboard[code - keyboard_errors - 1];
    if (code > mouse_errors)
        return mouse[code - mouse_errors - 1];
    return "Could not create main DInput object";
}

// Everything made so far goes, so that the shut-down that follows releases
// nothing twice.
bool fail(int code)
{
    release(g_joystick_device);
    release(g_keyboard_device);
    release(g_mouse_device);
    release(g_dinput);
    MessageBoxA(g_main_window, error_text(code), "Input Error", MB_OK);
    return false;
}

void set_up_joystick()
{
    g_joystick_present = 0;
    if (FAILED(g_dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, input_enum_joystick, nullptr, DIEDFL_ATTACHEDONLY)) ||
        !g_joystick_device)
        return;
    if (FAILED(g_joystick_device->SetDataFormat(&c_dfDIJoystick2)) ||
        FAILED(g_joystick_device->EnumObjects(input_enum_joystick_axis, nullptr, DIDFT_AXIS)) ||
        FAILED(g_joystick_device->SetCooperativeLevel(g_main_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND)) ||
        FAILED(g_joystick_device->Acquire()))
        return;
    g_joystick_present = 1;
}

// A system device (mouse or keyboard), exclusive while the window is in the
// foreground; 0, or the step that failed.
int make_device(REFGUID guid, const DIDATAFORMAT* format, IDirectInputDevice8A** device)
{
    if (FAILED(g_dinput->CreateDevice(guid, device, nullptr))) {
        *device = nullptr;
        return step_create;
    }
    if (FAILED((*device)->SetDataFormat(format)))
        return step_format;
    if (FAILED((*device)->SetCooperativeLevel(g_main_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
        return step_level;
    return 0;
}

bool button_down(BYTE button) { return (button & 0x80) != 0; }

// The keyboard buffers its changes for GetDeviceData; a keyboard without
// the buffer is read by its state alone, as held at each poll.
void buffer_keyboard()
{
    DIPROPDWORD size = {};
    size.diph.dwSize = sizeof size;
    size.diph.dwHeaderSize = sizeof size.diph;
    size.diph.dwHow = DIPH_DEVICE;
    size.dwData = keyboard_buffer_size;
    g_keyboard_device->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
}

// Every change the keyboard buffered, into the key queue; false when the
// keyboard could not be read (it is then acquired again).
bool read_key_changes()
{
    for (;;) {
        DIDEVICEOBJECTDATA data[32];
        DWORD count = sizeof data / sizeof data[0];
        const HRESULT read = g_keyboard_device->GetDeviceData(sizeof data[0], data, &count, 0);
        if (read == static_cast<HRESULT>(DIERR_NOTBUFFERED)) {
            g_keys_behind = true;
            return true;
        }
        if (FAILED(read)) {
            g_keyboard_device->Acquire();
            g_keys_behind = true;
            return false;
        }
        if (read == DI_BUFFEROVERFLOW)
            g_keys_behind = true;
        for (DWORD i = 0; i < count; ++i)
            if (!input_queue_key_change(static_cast<int>(data[i].dwOfs), (data[i].dwData & 0x80) != 0))
                g_keys_behind = true;
        if (count < sizeof data / sizeof data[0])
            return true;
    }
}

// The keys as held now, for whatever changes were missed.
void catch_up_keys()
{
    std::uint8_t state[256];
    if (SUCCEEDED(g_keyboard_device->GetDeviceState(sizeof state, state))) {
        input_queue_key_state(state);
        g_keys_behind = false;
    }
}

} // namespace

BOOL CALLBACK input_enum_joystick(const DIDEVICEINSTANCEA* instance, void*)
{
    if (SUCCEEDED(g_dinput->CreateDevice(instance->guidInstance, &g_joystick_device, nullptr)))
        return DIENUM_STOP;
    g_joystick_device = nullptr;
    return DIENUM_CONTINUE;
}

BOOL CALLBACK input_enum_joystick_axis(const DIDEVICEOBJECTINSTANCEA* object, void*)
{
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -1000;
    range.lMax = 1000;
    return FAILED(g_joystick_device->SetProperty(DIPROP_RANGE, &range.diph)) ? DIENUM_STOP : DIENUM_CONTINUE;
}

bool input_init()
{
    if (FAILED(DirectInput8Create(g_instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&g_dinput), nullptr))) {
        g_dinput = nullptr;
        return fail(error_no_dinput);
    }
    if (const int step = make_device(GUID_SysMouse, &c_dfDIMouse, &g_mouse_device))
        return fail(mouse_errors + step);
    if (const int step = make_device(GUID_SysKeyboard, &c_dfDIKeyboard, &g_keyboard_device))
        return fail(keyboard_errors + step);
    buffer_keyboard();
    set_up_joystick();
    input_fill_key_map();
    input_clear_keys();
    return true;
}

void input_shutdown()
{
    if (g_input_acquired)
        input_unacquire();
    release(g_mouse_device);
    release(g_keyboard_device);
    release(g_joystick_device);
    release(g_dinput);
    g_joystick_present = 0;
}

// The keys start from none held: what the keyboard buffered before is
// dropped, and the keys held now are pressed at the next poll.
void input_acquire()
{
    input_clear_keys();
    if (g_mouse_device) {
        g_mouse_device->Acquire();
        g_keyboard_device->Acquire();
        DWORD all = INFINITE;
        g_keyboard_device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &all, 0);
        g_keys_behind = true;
    }
    g_input_acquired = 1;
}

void input_unacquire()
{
    if (g_mouse_device) {
        g_mouse_device->Unacquire();
        g_keyboard_device->Unacquire();
    }
    g_input_acquired = 0;
}

// A keyboard that lost its acquisition (the window lost the foreground) is
// taken again; this poll then sees nothing new, and a later one the keys
// as they are held by then, so that none stays down on the ST that was let
// go meanwhile.
void input_poll_keyboard()
{
    if (g_keyboard_device && read_key_changes() && g_keys_behind)
        catch_up_keys();
    input_apply_key_changes();
}

void input_poll_mouse(MouseReport* report)
{
    *report = MouseReport{};
    g_previous_mouse_state = g_mouse_state;
    if (!g_mouse_device)
        return;
    if (FAILED(g_mouse_device->GetDeviceState(sizeof g_mouse_state, &g_mouse_state))) {
        g_mouse_device->Acquire();
        return;
    }
    report->dx = g_mouse_state.lX;
    report->dy = g_mouse_state.lY;
    report->left = button_down(g_mouse_state.rgbButtons[0]);
    report->right = button_down(g_mouse_state.rgbButtons[1]);
    report->left_changed = report->left != button_down(g_previous_mouse_state.rgbButtons[0]);
    report->right_changed = report->right != button_down(g_previous_mouse_state.rgbButtons[1]);
}

void input_poll_joystick()
{
    g_joystick_bits = 0;
    if (!g_joystick_present || !bUseJoystick)
        return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HRESULT polled = g_joystick_device->Poll();
        if (polled != DI_OK && polled != DI_NOEFFECT) {
            g_joystick_device->Acquire();
            continue;
        }
        DIJOYSTATE2 state;
        if (FAILED(g_joystick_device->GetDeviceState(sizeof state, &state)))
            continue;
        g_joystick_bits = input_joystick_bits_from(state.lX, state.lY, state.rgbButtons[0]);
        return;
    }
}
