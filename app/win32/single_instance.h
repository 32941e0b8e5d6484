// Only one copy of Korvo runs at a time.
#pragma once

// Creates the named mutex "Korvo Atari ST Emulator" and keeps it until the
// process ends. False when it existed already: another copy runs.
bool shell_first_instance();
