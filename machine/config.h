// The machine's configuration and the few services it takes from outside.
// The shell (app/shell.cpp) hands the configuration over from the settings
// before the machine runs, again at every main-loop pass and at the frame
// end once the display is locked (so that a page's change reaches the chips
// before they run on), and when a snapshot brings back its machine; the
// chips read it at every access that depends on it.
#pragma once

#include <cstdint>

struct MachineConfig {
    std::int32_t machine = 0;           // "Machine": bit 0 set selects the STE
    bool fast_disk = false;             // "FastDisk": the floppy's commands end almost at once
    bool floppy_a_protected = false;    // "FloppyAProtected": drive A's write-protect tab
    bool arrow_keys_as_joystick = true; // "bArrowForJoystick": the cursor keys drive joystick 1
    // The frame's mix: the sources added up, and the filter.
    bool ym_sound = true;               // "YMSound"
    bool drive_noise = true;            // "DiskSound", not with FastDisk
    bool dma_sound = true;              // "bDacSound"
    bool low_pass = true;               // "bLowPass"
    // The frame's picture: the renderer's line output and the sound scope.
    std::int32_t render_mode = 1;       // "RenderMode"
    bool texture = false;               // "bUseTexture"
    bool sound_scope = false;           // "bSoundDebug"
};

extern MachineConfig g_machine_config;

inline bool machine_is_ste() { return (g_machine_config.machine & 1) != 0; }

// A notice on a status line of the picture (0: the floppy's), or nothing
// while the shell has set none.
extern void (*g_machine_notice)(std::int32_t line, const char* text);
void machine_notice(std::int32_t line, const char* text);
