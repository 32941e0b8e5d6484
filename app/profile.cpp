#include "app/profile.h"

ProfileTimer g_profile_timer_total = {};
ProfileTimer g_profile_timer_graphics = {};
ProfileTimer g_profile_timer_sound = {};

// Until the timers and the status lines exist nothing is measured or drawn.
void prof_calibrate() {}
void prof_start(ProfileTimer&) {}
void prof_stop(ProfileTimer&) {}
std::int32_t osd_add(const char*, std::int32_t, std::int32_t) { return 0; }
void osd_set_text(std::int32_t, const char*) {}
void osd_remove(std::int32_t) {}
void osd_draw_all(std::uint16_t*, std::int32_t) {}
