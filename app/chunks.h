// The snapshot chunks of the machine as a whole: its set-up ("MAIN"), the
// 68000 ("68K!"), the sound chip ("SND!") and the RAM ("RAM!"). The chips'
// own chunks live with their chips.
#pragma once

struct SnapshotFile;

bool machine_save_main_chunk(SnapshotFile& file);
bool machine_load_main_chunk(SnapshotFile& file);
bool machine_save_cpu_chunk(SnapshotFile& file);
bool machine_load_cpu_chunk(SnapshotFile& file);
bool machine_save_sound_chunk(SnapshotFile& file);
bool machine_load_sound_chunk(SnapshotFile& file);
bool machine_save_ram_chunk(SnapshotFile& file);
bool machine_load_ram_chunk(SnapshotFile& file);
