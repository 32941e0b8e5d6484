// Where the settings are kept: a profile file (Korvo.ini) or the registry.
// One store object serves one load or one save and is deleted at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool open(const char* name) = 0;
    virtual void close() = 0;
    // Sections and keys are matched without regard to case.
    virtual bool begin_section(const char* name, bool for_writing) = 0;
    virtual void end_section() = 0;
    virtual std::int32_t read_int(const char* key, std::int32_t default_value) = 0;
    // At most size - 1 characters and a terminator; the default (empty when
    // there is none) when the key is missing.
    virtual char* read_string(const char* key, char* buffer, std::int32_t size, const char* default_text) = 0;
    virtual void write_int(const char* key, std::int32_t value) = 0;
    virtual void write_string(const char* key, const char* text) = 0;
};

// A private profile file, read and written the way the Windows profile
// functions do it: "[section]" lines, "key=value" lines, blanks around names
// and values ignored, the first of two equal keys the one that counts, a
// value in matching quotes taken without them, numbers read as the system
// reads them ("0x10" is 16, "12abc" 12, "+7" 7, "abc" 0). The file is read
// when the store opens and written when it closes after a change; sections
// and keys that the settings do not write stay as they were.
class IniSettingsStore : public SettingsStore {
public:
    bool open(const char* name) override;
    void close() override;
    // For writing, the section's old content is deleted first.
    bool begin_section(const char* name, bool for_writing) override;
    void end_section() override;
    std::int32_t read_int(const char* key, std::int32_t default_value) override;
    char* read_string(const char* key, char* buffer, std::int32_t size, const char* default_text) override;
    void write_int(const char* key, std::int32_t value) override;
    void write_string(const char* key, const char* text) override;

private:
    struct Key {
        std::string name;
        std::string value;
        bool has_value; // a line without "=" has a name only
    };
    struct Section {
        std::string name; // the keys before the first section line have none
        std::vector<Key> keys;
    };

    const Key* find(const char* key) const;
    void set(const char* key, const char* value);
    void save() const;

    std::string path;
    std::string section = "Main";
    std::vector<Section> sections;
    bool utf8_marker = false;
    bool changed = false;
};
