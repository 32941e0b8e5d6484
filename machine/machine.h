// The whole machine between the shell and the chips: one step of it (the
// scheduler's events, then the CPU), the frame end that turns a finished
// frame into picture and sound and starts the next one, and the reset.
// The shell drives the frames with these, and hands the host's display and
// sound output to the frame end through MachineFrameHost.
#pragma once

#include <cstdint>

// Samples mixed at the last frame end (what the sound scope draws).
extern std::int32_t g_mixed_samples;
// The field the interlaced line output draws next.
extern std::uint8_t g_interlace_field;

// How a step runs the CPU after the events that are due.
enum class MachineStepMode : std::uint8_t {
    // Up to the next event. An interrupt that the events queued ends the
    // step (the CPU takes it in the next one), and so does the frame end.
    slice,
    // One instruction (the debugger's step). An interrupt that the events
    // queued is taken at once in its place; the frame end runs first when
    // the frame is due, and the instruction after it.
    instruction,
    // One instruction of the debug run. An interrupt that the events queued
    // is taken at once, and the step stops there when its event's flag is
    // set; otherwise the events are served again (the frame end among them)
    // and the instruction runs. The frame end ends the step.
    debug_instruction,
};

enum class MachineStepEnd : std::uint8_t {
    ran,
    interrupt,            // queued (taken, in the instruction modes)
    stopped_at_interrupt, // the debug run's stop
    frame_ended,
    crashed,              // the CPU left every fetch region or halted
};

// One step. end_frame runs the frame end when the frame is due (the shell's
// frame driver, around machine_end_frame); stop_on_event holds a flag per
// EventCode for the debug run's stops.
MachineStepEnd machine_step(MachineStepMode mode, void (*end_frame)(), const std::uint8_t* stop_on_event = nullptr);

// The points of the frame end that the shell's profiling timers and
// display mark: the rendering begins and ends, the frame's sound is ready
// to mix, and the mixing (of a frame that is not silent) begins and ends.
enum class MachineFrameMark : std::uint8_t { picture_begins, picture_ends, sound_ready, mix_begins, mix_ends };

// What the frame end hands to the shell, and asks of it, in its order: the
// marks for the profiling timers, the picture drawn on the host's surface,
// the samples that the sound output takes this frame, and a recorder's
// nominal samples. A hook left null does nothing (no surface: the picture
// is not drawn; no count: the nominal one; no recorder).
struct MachineFrameHost {
    void (*mark)(MachineFrameMark mark) = nullptr;
    // The surface to draw on (pitch in bytes), or null when there is none.
    std::uint16_t* (*lock_picture)(std::int32_t* pitch) = nullptr;
    // The picture is drawn: the shell's overlay, then the surface given back.
    void (*picture_drawn)(std::uint16_t* surface, std::int32_t pitch) = nullptr;
    // The samples the output takes, given the frame's nominal count.
    std::int32_t (*samples_wanted)(std::int32_t nominal) = nullptr;
    bool (*recording)() = nullptr;
    void (*record)(const std::int16_t* samples, std::int32_t count) = nullptr;
};

// The frame end, in this order: the picture rendered from the frame's
// raster events (and the sound scope over it), the DMA sound's frame
// finished, the frame's samples mixed into g_output_samples (for a recorder
// also its nominal count, a second time when the output takes another),
// every event time moved back by one frame, and the next frame begun.
// The samples of the output in g_output_samples: 0 for a silent frame (a
// count outside 1-4,096).
std::int32_t machine_end_frame(const MachineFrameHost& host);

// The frame's nominal sample count: 882 at 50 Hz, 735 at 60 Hz.
std::int32_t machine_frame_samples();

// Resets the machine: the CPU and the chips; cold, as at power-on, also
// clears RAM from address 8 to the end of the 4 MB area and sets the
// keyboard processor's clock from the host's. The event times, the odometer
// and the frame counter stay.
void machine_reset(bool cold);

// The frame's event lists (the raster and sound-chip events) start empty,
// with the frame's video address; at every frame start and at start-up.
void machine_start_event_lists();

// The frame's output as a waveform over the picture (pitch in bytes per
// host line); nothing for fewer than 8 samples.
void sched_draw_sound_scope(std::uint16_t* surface, std::int32_t pitch, std::int32_t count);
