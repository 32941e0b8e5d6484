/*
 * Defines the scheduler state that sched_offer updates.
 */
#include "machine/clock.h"

// Constant-initialised, so its starting times stand before dynamic initialisers run.
constinit Sched g_sched{};
