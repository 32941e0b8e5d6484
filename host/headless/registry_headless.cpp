// The headless host's registry: the settings store of the registry over a
// map kept for the run, with the registry's rules: a section is a subkey
// that reading needs to exist, a number is read only from a number value,
// a text only from a text value that fits the buffer.
#include <algorithm>
#include <cstring>

#include "app/settings_store.h"
#include "host/headless/headless.h"
#include "host/host.h"

// Keys are full paths such as root, backslash, section, so a section is found with one lookup, and
// names that differ only in the case of A-Z are the same key.
std::map<std::string, HeadlessRegistryKey, HeadlessNoCase> g_headless_registry;
// While this is true, open leaves the root empty and every begin_section fails, for reading and
// for writing.
bool g_headless_registry_fails = false;

bool HeadlessNoCase::operator()(const std::string& a, const std::string& b) const
{
    // Folds A-Z alone, whatever the locale; other bytes compare as they are.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

namespace {

class HeadlessRegistryStore : public SettingsStore {
public:
    bool open(const char* name) override
    {
        root.clear();
        section_key = nullptr;
        if (!g_headless_registry_fails) {
            root = name;
            // Indexing creates the key when it is missing and keeps its values when an earlier
            // store of the run wrote them.
            g_headless_registry[root];
        }
        // A refused open is not reported here; it shows when begin_section finds the root empty.
        return true;
    }

    void close() override
    {
        end_section();
        root.clear();
    }

    bool begin_section(const char* name, bool for_writing) override
    {
        // Drops the previous section first, so that a failed begin leaves none selected: reads
        // then give defaults and writes are ignored.
        end_section();
        if (root.empty())
            return false;
        const std::string path = root + "\\" + name;
        if (for_writing) {
            // The pointer stays valid while other sections are added, because a std::map does not
            // move its elements.
            section_key = &g_headless_registry[path];
        } else {
            const auto found = g_headless_registry.find(path);
            section_key = found == g_headless_registry.end() ? nullptr : &found->second;
        }
        return section_key != nullptr;
    }

    void end_section() override { section_key = nullptr; }

    std::int32_t read_int(const char* key, std::int32_t default_value) override
    {
        const HeadlessRegistryValue* value = find(key);
        return value && value->is_number ? value->number : default_value;
    }

    char* read_string(const char* key, char* buffer, std::int32_t size, const char* default_text) override
    {
        if (!buffer || size <= 0)
            return buffer;
        const HeadlessRegistryValue* value = find(key);
        // The size must be strictly smaller to leave room for the terminator: with size 4, "abc"
        // is returned but "abcd" gives the default, which is itself cut to 3 characters.
        const char* text = value && !value->is_number && value->text.size() < static_cast<std::size_t>(size)
                               ? value->text.c_str()
                           : default_text ? default_text
                                          : "";
        const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
        return buffer;
    }

    void write_int(const char* key, std::int32_t value) override
    {
        if (section_key)
            (*section_key)[key] = {true, value, {}};
    }

    void write_string(const char* key, const char* text) override
    {
        // A null text is stored as an empty text value, not left out.
        if (section_key)
            (*section_key)[key] = {false, 0, text ? text : ""};
    }

private:
    const HeadlessRegistryValue* find(const char* key) const
    {
        if (!section_key)
            return nullptr;
        const auto found = section_key->find(key);
        return found == section_key->end() ? nullptr : &found->second;
    }

    std::string root;
    HeadlessRegistryKey* section_key = nullptr;
};

} // namespace

std::unique_ptr<SettingsStore> host_registry_settings_store() { return std::make_unique<HeadlessRegistryStore>(); }
