/*
 * Joins and compares C strings without allocating: gui_join checks the room before it writes, and
 * both comparisons fold case one byte at a time through same_letter.
 */
#include "gui/page_text.h"

#include <cctype>
#include <cstring>

namespace {

bool same_letter(char a, char b)
{
    // tolower is undefined for a negative char, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

} // namespace

bool gui_join(char* out, std::size_t capacity, const char* first, const char* second)
{
    const std::size_t a = std::strlen(first);
    const std::size_t b = std::strlen(second);
    // Equality fails because the terminator needs a byte: capacity 8 takes 7 characters, not 8.
    if (capacity == 0 || a + b >= capacity)
        return false;
    // The parts may lie in out itself (a folder joined with a name).
    std::memmove(out + a, second, b + 1);
    // Written last, since it could overwrite a second part that starts at out.
    std::memmove(out, first, a);
    return true;
}

const char* gui_file_part(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

bool gui_ends_with(const char* text, const char* ending)
{
    const std::size_t n = std::strlen(text);
    const std::size_t m = std::strlen(ending);
    if (m > n)
        return false;
    for (std::size_t i = 0; i < m; ++i)
        if (!same_letter(text[n - m + i], ending[i]))
            return false;
    return true;
}

bool gui_starts_with(const char* text, const char* prefix, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == 0 || !same_letter(text[i], prefix[i]))
            return false;
    return true;
}
