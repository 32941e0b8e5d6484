#include "app/settings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/romlist.h"
#include "app/settings_store.h"
#include "host/host.h"
#include "machine/memory.h"

// The values the program starts with are also what a missing key gives.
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


namespace {

const char* const ini_path = "Korvo.ini";
const char* const registry_key = "SOFTWARE\\Korvo";

enum class Kind : std::uint8_t {
    number,
    flag, // any value but 0 is read as 1
    text, // a 512-byte buffer
};

struct Setting {
    const char* section;
    const char* key;
    Kind kind;
    std::int32_t* number;
    char* text;
};

constexpr Setting number(const char* section, const char* key, std::int32_t* value)
{
    return {section, key, Kind::number, value, nullptr};
}
constexpr Setting flag(const char* section, const char* key, std::int32_t* value)
{
    return {section, key, Kind::flag, value, nullptr};
}
constexpr Setting text(const char* section, const char* key, char* value)
{
    return {section, key, Kind::text, nullptr, value};
}

// Every key in the order the file holds it. Older versions wrote the DMA
// sound's key as "bDacSound": keys match without regard to case, so such a
// file is read as it is and written back as "bDACSound".
const Setting g_settings[] = {
    number("Graphics", "ForceVBLSync", &ForceVBLSync),
    number("Graphics", "FrameSkip", &FrameSkip),
    number("Graphics", "VideoDevice", &VideoDevice),
    number("Graphics", "VideoAdapter", &VideoAdapter),
    number("Graphics", "VideoRefresh", &VideoRefresh),
    flag("Graphics", "bFullscreen", &bFullscreen),
    flag("Graphics", "bAskFullscreen", &bAskFullscreen),
    number("Graphics", "bConfirmQuit", &bConfirmQuit),
    number("Graphics", "nCurrentSlot", &nCurrentSlot),
    number("Graphics", "bForceDesktop", &bForceDesktop),
    number("Machine", "RAMSize", &RAMSize),
    number("Machine", "FastDisk", &FastDisk),
    number("Machine", "YMSound", &YMSound),
    number("Machine", "bDACSound", &bDacSound),
    number("Machine", "bLowPass", &bLowPass),
    number("Machine", "bProfile", &bProfile),
    number("Machine", "bSoundDebug", &bSoundDebug),
    number("Machine", "bUseJoystick", &bUseJoystick),
    number("Machine", "bArrowForJoystick", &bArrowForJoystick),
    flag("Machine", "bUseTexture", &bUseTexture),
    flag("Machine", "bUseTextureFiltering", &bUseTextureFiltering),
    number("Machine", "g_softwareMode", &g_softwareMode),
    number("Machine", "bDontShow", &bDontShow),
    number("Machine", "bSoundStickyFocus", &bSoundStickyFocus),
    number("Machine", "DiskSound", &DiskSound),
    number("Machine", "Machine", &Machine),
    number("Machine", "bDefautMemRun", &bDefautMemRun),
    text("Disks", "DriveA", DriveA),
    text("Disks", "DriveB", DriveB),
    text("Disks", "Directory", Directory),
    number("Disks", "AutoInsertDiskA", &AutoInsertDiskA),
    number("Disks", "FloppyAProtected", &FloppyAProtected),
    number("Disks", "AutoAskReset", &AutoAskReset),
};
constexpr std::size_t text_size = sizeof DriveA;

// The value each setting starts the program with: what a missing key gives.
struct Default {
    std::int32_t number;
    std::string text;
};
const std::vector<Default> g_defaults = [] {
    std::vector<Default> defaults;
    for (const Setting& s : g_settings)
        defaults.push_back(s.number ? Default{*s.number, {}} : Default{0, s.text});
    return defaults;
}();

// A "Count" beyond any list a user keeps is taken as this many entries.
constexpr std::int32_t rom_list_capacity = 1024;
// A listed path is read into a buffer wider than an entry's, so that one too
// long for the list is refused whole, never cut to another file's name.
constexpr std::size_t rom_path_read_size = 512;

void read_rom_list(SettingsStore& store)
{
    store.begin_section("ROMS", false);
    const std::int32_t count = std::clamp(store.read_int("Count", 0), 0, rom_list_capacity);
    // Each entry added goes to the head: from the last to the first, the
    // list comes back in the saved order.
    for (std::int32_t i = count - 1; i >= 0; --i) {
        char key[24];
        char path[rom_path_read_size];
        std::snprintf(key, sizeof key, "ROM%d", static_cast<int>(i));
        const std::int32_t id = romlist_add(store.read_string(key, path, sizeof path, nullptr));
        std::snprintf(key, sizeof key, "Active%d", static_cast<int>(i));
        if (store.read_int(key, 0) != 0)
            romlist_toggle(id);
    }
    store.end_section();
}

void write_rom_list(SettingsStore& store)
{
    store.begin_section("ROMS", true);
    const std::int32_t count = romlist_count();
    store.write_int("Count", count);
    for (std::int32_t i = count - 1; i >= 0; --i) {
        const std::int32_t id = romlist_id_at(i);
        if (id < 0)
            continue;
        char key[24];
        std::snprintf(key, sizeof key, "ROM%d", static_cast<int>(i));
        store.write_string(key, romlist_path(id));
        std::snprintf(key, sizeof key, "Active%d", static_cast<int>(i));
        store.write_int(key, romlist_is_active(id));
    }
    store.end_section();
}

// Runs f on every setting, section by section, each section begun before its
// first key and ended after its last.
template <typename F>
void for_each_section(SettingsStore& store, bool for_writing, F f)
{
    const char* open_section = nullptr;
    for (std::size_t i = 0; i < std::size(g_settings); ++i) {
        const Setting& s = g_settings[i];
        if (!open_section || std::string(open_section) != s.section) {
            if (open_section)
                store.end_section();
            store.begin_section(s.section, for_writing);
            open_section = s.section;
        }
        f(s, g_defaults[i]);
    }
    if (open_section)
        store.end_section();
}

} // namespace

void settings_read_all(SettingsStore& store)
{
    read_rom_list(store);
    for_each_section(store, false, [&](const Setting& s, const Default& d) {
        switch (s.kind) {
        case Kind::number:
            *s.number = store.read_int(s.key, d.number);
            break;
        case Kind::flag:
            *s.number = store.read_int(s.key, d.number) != 0;
            break;
        case Kind::text:
            store.read_string(s.key, s.text, text_size, d.text.c_str());
            break;
        }
    });
    RAMSize &= 3;
    // The snapshot slot is chosen anew in every run.
    nCurrentSlot = -1;
}

void settings_write_all(SettingsStore& store)
{
    write_rom_list(store);
    for_each_section(store, true, [&](const Setting& s, const Default&) {
        if (s.text)
            store.write_string(s.key, s.text);
        else
            store.write_int(s.key, *s.number);
    });
}

void settings_load()
{
    std::unique_ptr<SettingsStore> store;
    if (std::FILE* file = std::fopen(ini_path, "r")) {
        std::fclose(file);
        store = std::make_unique<IniSettingsStore>();
        store->open(ini_path);
    } else {
        store = host_registry_settings_store();
        store->open(registry_key);
    }
    settings_read_all(*store);
    store->close();
}

void settings_save()
{
    IniSettingsStore file;
    file.open(ini_path);
    settings_write_all(file);
    file.close();

    const std::unique_ptr<SettingsStore> registry = host_registry_settings_store();
    registry->open(registry_key);
    settings_write_all(*registry);
    registry->close();
}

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
