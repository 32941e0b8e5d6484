#include "app/settings_store.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The blanks that the profile functions strip around names and values: the
// C white space, and the end-of-file mark Ctrl-Z of old editors.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// A value as the profile read hands it to a buffer of `size` characters: a
// value enclosed in a matching pair of quotes loses them, and it is cut to
// size - 1 characters. When the cut falls on the closing quote or the last
// character before it, the system drops one more character; so does this.
std::string copy_entry(std::string_view value, std::size_t size)
{
    bool quoted = false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        quoted = true;
        value.remove_prefix(1);
    }
    std::string out(value.substr(0, size - 1));
    if (quoted && size >= value.size() && !out.empty())
        out.pop_back();
    return out;
}

// A number as the system's profile-integer read takes it: blanks and control
// characters skipped, one sign, then "0x", "0o" or "0b" for hexadecimal,
// octal or binary, else decimal; digits up to the first that does not
// belong, modulo 2^32.
std::uint32_t parse_number(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        minus = text[i++] == '-';
    std::uint32_t base = 10;
    if (text.size() - i >= 2 && text[i] == '0') {
        const char prefix = text[i + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10)
            i += 2;
    }
    std::uint32_t total = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                          : c >= 'a' && c <= 'z' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0 || static_cast<std::uint32_t>(digit) >= base)
            break;
        total = total * base + static_cast<std::uint32_t>(digit);
    }
    return minus ? 0u - total : total;
}

void copy_to(char* buffer, std::int32_t size, std::string_view text)
{
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

const char utf8_marker_bytes[] = "\xEF\xBB\xBF";

} // namespace

bool IniSettingsStore::open(const char* name)
{
    path = name;
    section = "Main";
    sections.assign(1, Section{});
    utf8_marker = false;
    changed = false;

    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            text.append(chunk, n);
        std::fclose(file);
    }
    std::string_view rest = text;
    if (rest.starts_with(utf8_marker_bytes)) {
        utf8_marker = true;
        rest.remove_prefix(3);
    }
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty())
            continue;
        // "[name]" up to the last "]" of the line opens a section; a line
        // that opens a bracket and never closes it is read as a key.
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                sections.push_back(Section{std::string(line.substr(1, close - 1)), {}});
                continue;
            }
        }
        const std::size_t equals = line.find('=');
        Key key;
        key.name = trim(line.substr(0, equals));
        key.has_value = equals != std::string_view::npos;
        if (key.has_value)
            key.value = trim(line.substr(equals + 1));
        // The system keeps one of several unnamed lines in a row.
        std::vector<Key>& keys = sections.back().keys;
        if (!key.name.empty() || keys.empty() || !keys.back().name.empty())
            keys.push_back(std::move(key));
    }
    return true;
}

void IniSettingsStore::close()
{
    if (changed)
        save();
    changed = false;
}

bool IniSettingsStore::begin_section(const char* name, bool for_writing)
{
    section = name;
    if (for_writing) {
        std::erase_if(sections, [&](const Section& s) { return !s.name.empty() && same_name(s.name, section); });
        changed = true;
    }
    return true;
}

void IniSettingsStore::end_section() {}

// Only the first section of the name is searched, as the system does.
const IniSettingsStore::Key* IniSettingsStore::find(const char* key) const
{
    const std::string_view section_name = trim(section);
    const std::string_view key_name = trim(key);
    for (const Section& s : sections) {
        if (s.name.empty() || !same_name(s.name, section_name))
            continue;
        for (const Key& k : s.keys)
            if (same_name(k.name, key_name))
                return &k;
        return nullptr;
    }
    return nullptr;
}

std::int32_t IniSettingsStore::read_int(const char* key, std::int32_t default_value)
{
    // The system reads the number through a buffer of 30 characters.
    const Key* k = find(key);
    const std::string text = copy_entry(k && k->has_value ? std::string_view(k->value) : std::string_view(), 30);
    if (text.empty())
        return default_value;
    return static_cast<std::int32_t>(parse_number(text));
}

char* IniSettingsStore::read_string(const char* key, char* buffer, std::int32_t size, const char* default_text)
{
    if (!buffer || size <= 0)
        return buffer;
    const Key* k = find(key);
    std::string_view value;
    if (k && k->has_value) {
        value = k->value;
    } else if (default_text) {
        // Trailing spaces of a default are dropped (a default of spaces only
        // keeps its first).
        value = default_text;
        while (value.size() > 1 && value.back() == ' ')
            value.remove_suffix(1);
    }
    copy_to(buffer, size, copy_entry(value, static_cast<std::size_t>(size)));
    return buffer;
}

void IniSettingsStore::write_int(const char* key, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    set(key, text);
}

void IniSettingsStore::write_string(const char* key, const char* text) { set(key, text ? text : ""); }

void IniSettingsStore::set(const char* key, const char* value)
{
    // The system drops the blanks in front of a value it writes.
    while (is_blank(*value))
        ++value;
    const std::string_view section_name = trim(section);
    const std::string_view key_name = trim(key);
    Section* target = nullptr;
    for (Section& s : sections) {
        if (!s.name.empty() && same_name(s.name, section_name)) {
            target = &s;
            break;
        }
    }
    if (!target) {
        sections.push_back(Section{std::string(section_name), {}});
        target = &sections.back();
    }
    Key* slot = nullptr;
    for (Key& k : target->keys) {
        if (same_name(k.name, key_name)) {
            slot = &k;
            break;
        }
    }
    if (!slot) {
        target->keys.push_back(Key{std::string(key_name), {}, false});
        slot = &target->keys.back();
    }
    slot->value = value;
    slot->has_value = true;
    changed = true;
}

// The file is written anew with Windows line ends and a blank line in front
// of every section after the first; when it cannot be written nothing is said.
void IniSettingsStore::save() const
{
    std::string text = utf8_marker ? utf8_marker_bytes : "";
    for (const Section& s : sections) {
        if (!s.name.empty()) {
            if (!text.empty() && text != utf8_marker_bytes)
                text += "\r\n";
            text += "[" + s.name + "]\r\n";
        }
        for (const Key& k : s.keys)
            text += k.has_value ? k.name + "=" + k.value + "\r\n" : k.name + "\r\n";
    }
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}
