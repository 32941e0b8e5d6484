// The settings kept in the registry, under HKEY_LOCAL_MACHINE: one subkey
// per section, numbers as REG_DWORD values, texts as REG_SZ values.
#pragma once

#include <windows.h>

#include "app/settings_store.h"

class RegistrySettingsStore : public SettingsStore {
public:
    ~RegistrySettingsStore() override;
    // Creates or opens the key; true also when it cannot be had (every
    // section then fails and every read gives its default).
    bool open(const char* name) override;
    void close() override;
    bool begin_section(const char* name, bool for_writing) override;
    void end_section() override;
    // The default for a missing value or one that is not a REG_DWORD.
    std::int32_t read_int(const char* key, std::int32_t default_value) override;
    // The default for a missing value, one that is not a REG_SZ or one the
    // buffer cannot hold; a text stored without its terminator is ended
    // after at most size - 1 characters.
    char* read_string(const char* key, char* buffer, std::int32_t size, const char* default_text) override;
    void write_int(const char* key, std::int32_t value) override;
    void write_string(const char* key, const char* text) override;

private:
    HKEY root_key = nullptr;
    HKEY section_key = nullptr;
};
