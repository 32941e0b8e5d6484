/*
 * Keeps settings through two nested registry handles, the root key and the current section below
 * it. The expected order is open, begin_section, reads or writes, end_section, close. Opening or
 * beginning anew first closes what was open, so at most one section is held. A null handle stands
 * for an unavailable key: reads then give their defaults and writes do nothing.
 */
#include "app/win32/registry_store.h"

#include <algorithm>
#include <cstring>

RegistrySettingsStore::~RegistrySettingsStore() { close(); }

bool RegistrySettingsStore::open(const char* name)
{
    close();
    // Windows may refuse an ordinary account write access under HKEY_LOCAL_MACHINE, so a failure
    // here is an expected case.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &root_key, nullptr) != ERROR_SUCCESS)
        root_key = nullptr;
    return true;
}

void RegistrySettingsStore::close()
{
    end_section();
    if (root_key)
        RegCloseKey(root_key);
    root_key = nullptr;
}

bool RegistrySettingsStore::begin_section(const char* name, bool for_writing)
{
    end_section();
    if (!root_key)
        return false;
    // Writing creates a missing section, whereas reading only opens one and fails if it is absent.
    // The read form asks for no write access.
    const LONG result = for_writing ? RegCreateKeyExA(root_key, name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                      KEY_READ | KEY_WRITE, nullptr, &section_key, nullptr)
                                    : RegOpenKeyExA(root_key, name, 0, KEY_READ, &section_key);
    if (result != ERROR_SUCCESS)
        section_key = nullptr;
    return section_key != nullptr;
}

void RegistrySettingsStore::end_section()
{
    if (section_key)
        RegCloseKey(section_key);
    section_key = nullptr;
}

std::int32_t RegistrySettingsStore::read_int(const char* key, std::int32_t default_value)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type and size are both checked, so four bytes of another type still give the default.
    if (!section_key ||
        RegQueryValueExA(section_key, key, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return default_value;
    // The bits are kept as they are: -1 is stored as 0xFFFFFFFF and comes back as -1.
    return static_cast<std::int32_t>(value);
}

char* RegistrySettingsStore::read_string(const char* key, char* buffer, std::int32_t size, const char* default_text)
{
    // Without room for even a terminator, nothing is written.
    if (!buffer || size <= 0)
        return buffer;
    // A stored text need not end with its terminator: at most size - 1
    // characters are taken and the terminator put after them here.
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(size);
    if (section_key &&
        RegQueryValueExA(section_key, key, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // With size 8, an unterminated text of 8 bytes has its last character replaced at index 7,
        // while "abc" stored in 4 bytes gets a harmless extra zero at index 4.
        buffer[std::min(bytes, static_cast<DWORD>(size - 1))] = '\0';
        return buffer;
    }
    const char* text = default_text ? default_text : "";
    // A long default is cut to fit: "KORVO" with size 4 becomes "KOR".
    const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
}

void RegistrySettingsStore::write_int(const char* key, std::int32_t value)
{
    if (!section_key)
        return;
    const DWORD dword = static_cast<DWORD>(value);
    RegSetValueExA(section_key, key, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof dword);
}

void RegistrySettingsStore::write_string(const char* key, const char* text)
{
    if (!section_key)
        return;
    // Null is stored as an empty text. The byte count includes the terminator, so "abc" takes 4.
    const char* value = text ? text : "";
    RegSetValueExA(section_key, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
}
