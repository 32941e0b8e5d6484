/*
 * Makes own file names usable on both hosts, changing separators alone.
 */
#include "app/paths.h"

std::string shell_own_path(const char* name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}
