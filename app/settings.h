// The settings: one global per key, named as the key, with the value a new
// installation starts from; and what applies them to the machine.
#pragma once

#include <cstdint>

// "Graphics"
extern std::int32_t ForceVBLSync;   // full screen paced by the display's vertical blank
extern std::int32_t FrameSkip;      // vertical blanks waited after each present
extern std::int32_t VideoDevice;    // kept, nothing else
extern std::int32_t VideoAdapter;   // the Direct3D adapter
extern std::int32_t VideoRefresh;   // full-screen refresh rate in Hz
extern std::int32_t bFullscreen;
extern std::int32_t bAskFullscreen; // ask at start-up
extern std::int32_t bConfirmQuit;
extern std::int32_t bForceDesktop;  // full screen in the desktop's mode
extern std::int32_t nCurrentSlot;   // the slot selected on the snapshots page, -1 for none

// "Machine"
extern std::int32_t RAMSize;        // 0-3: 512 KB, 1 MB, 2 MB (3 is taken as 2)
extern std::int32_t FastDisk;       // 0 real time, 1 ultra fast
extern std::int32_t YMSound;        // the sound chip is mixed
extern std::int32_t bDacSound;      // the STE's DMA sound is mixed
extern std::int32_t bLowPass;
extern std::int32_t bProfile;       // status lines and the profiling line drawn
extern std::int32_t bSoundDebug;    // the sound output drawn over the picture
extern std::int32_t DiskSound;      // the drive noises are mixed
// "Machine": the machine flags; bit 0 set selects the STE (blitter, DMA
// sound, the STE's video registers), clear a plain ST. Read at every access
// that depends on it.
extern std::int32_t Machine;
extern std::int32_t bDontShow;          // kept, nothing else
extern std::int32_t bSoundStickyFocus;  // sound goes on without the focus
extern std::int32_t bDefautMemRun;      // run at once after the default snapshot loaded
extern std::int32_t bUseJoystick;
extern std::int32_t bArrowForJoystick;  // the cursor keys drive joystick 1
extern std::int32_t bUseTexture;
extern std::int32_t bUseTextureFiltering;
extern std::int32_t g_softwareMode;     // the renderer's line output (RenderMode)

// "Disks"
extern char DriveA[512];
extern char DriveB[512];
extern char Directory[512];
extern std::int32_t AutoInsertDiskA;
extern std::int32_t FloppyAProtected;
extern std::int32_t AutoAskReset;

// The machine's RAM size in bytes and the sizes of the "RAMSize" codes 0-3
// are in machine/memory.h.

class SettingsStore;

// Loads every setting once at start-up: from Korvo.ini in the current folder
// when that file exists, else from the registry key "SOFTWARE\Korvo". A
// missing key gives its default.
void settings_load();
// Writes every setting once at a normal shut-down: to Korvo.ini, then to the
// registry. A store that cannot be written is passed over without a word.
void settings_save();
// Every section and key through one open store: "ROMS" (the ROM list),
// "Graphics", "Machine", "Disks". Reading adds the listed ROM images to the
// ROM list in their saved order and gives every missing key its default.
void settings_write_all(SettingsStore& store);
void settings_read_all(SettingsStore& store);

// Applies a "RAMSize" code: the RAM record of the fetch list, the byte-read
// list and both word-read lists ends at the size - 1 (the write lists keep
// $3FFFFF). Code 3 gives 2 MB, as the options page never offers 4 MB. A
// code outside 0-3 is refused (false) and changes nothing.
bool settings_apply_ram_size(std::int32_t code);
