// The chips' state as a test found it, put back when the test is done, so
// that no test finds what an earlier one left in the MFP, the shifter, the
// blitter, the ACIAs or the scheduler.
#pragma once

#include "machine/acia.h"
#include "machine/blitter.h"
#include "machine/clock.h"
#include "machine/mfp.h"
#include "machine/shifter.h"

struct SavedChips {
    Mfp mfp = g_mfp;
    Shifter shifter = g_shifter;
    Blitter blitter = g_blitter;
    Acia acia = g_acia;
    Sched sched = g_sched;

    void put_back() const
    {
        g_mfp = mfp;
        g_shifter = shifter;
        g_blitter = blitter;
        g_acia = acia;
        g_sched = sched;
    }
};
