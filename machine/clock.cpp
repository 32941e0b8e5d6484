#include "machine/clock.h"

std::int32_t g_last_event = 0;
std::int32_t g_line_counter = 0;
std::int32_t g_frame_counter = 330;
