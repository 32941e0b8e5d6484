#include "app/settings.h"

#include "cpu/memory.h"

std::int32_t ForceVBLSync = 0;
std::int32_t FrameSkip = 0;
std::int32_t VideoDevice = 0;
std::int32_t VideoAdapter = 0;
std::int32_t VideoRefresh = 0;
std::int32_t bFullscreen = 0;
std::int32_t bAskFullscreen = 1;
std::int32_t bConfirmQuit = 1;
std::int32_t bForceDesktop = 0;
std::int32_t nCurrentSlot = -1;

std::int32_t RAMSize = 2;
std::int32_t FastDisk = 0;
std::int32_t YMSound = 1;
std::int32_t bDacSound = 1;
std::int32_t bLowPass = 1;
std::int32_t bProfile = 0;
std::int32_t bSoundDebug = 0;
std::int32_t DiskSound = 1;
std::int32_t Machine = 0;
std::int32_t bDontShow = 0;
std::int32_t bSoundStickyFocus = 0;
std::int32_t bDefautMemRun = 1;
std::int32_t bUseJoystick = 0;
std::int32_t bArrowForJoystick = 1;
std::int32_t bUseTexture = 0;
std::int32_t bUseTextureFiltering = 0;
std::int32_t g_softwareMode = 1;

char DriveA[512] = "";
char DriveB[512] = "";
char Directory[512] = "";
std::int32_t AutoInsertDiskA = 1;
std::int32_t FloppyAProtected = 0;
std::int32_t AutoAskReset = 1;

std::uint32_t g_ram_size = 0x100000;
const std::uint32_t g_ram_sizes[4] = {0x80000, 0x100000, 0x200000, 0x400000};

// Until the settings store exists every setting keeps its default.
void settings_load() {}
void settings_save() {}

bool settings_apply_ram_size(std::int32_t code)
{
    if (code < 0 || code > 3)
        return false;
    g_ram_size = g_ram_sizes[code == 3 ? 2 : code];
    const std::uint32_t last = g_ram_size - 1;
    MachineMemoryMap& m = g_machine_memory_map;
    m.fetch_regions[memory_map_ram].high = last;
    m.read_byte_regions[memory_map_ram].high = last;
    m.read_word_regions[memory_map_ram].high = last;
    m.user_read_word_regions[memory_map_user_ram].high = last;
    return true;
}
