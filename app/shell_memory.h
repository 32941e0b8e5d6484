// The emulated memory at start-up and shut-down: the memory block, the
// region lists of MachineMemoryMap and the two maps of the CPU context.
#pragma once

// Allocates the memory block (not cleared) and sets the area addresses;
// false when the host cannot give it.
bool shell_allocate_memory();

// Builds the six lists as the machine starts (RAM up to $0FFFFF, ROM at
// $FC0000-$FEFFFF, the screen window at the bottom of RAM), points the
// supervisor and user maps at them, sets the odometer to 0 and the reset
// hook to io_reset. Before the first cpu_reset.
void shell_build_memory_map();

// After the last execute call.
void shell_free_memory();
