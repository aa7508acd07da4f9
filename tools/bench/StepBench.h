// What the programs' step benchmarks share: a click timed from its input to its painted result, a batch of timed
// steps printed for a parent run, and the run that prints this build's figures beside another build's.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TControl;

// One step's cost: milliseconds from the click to the painted result, and this process's processor time meanwhile.
struct TStepTime {
    double WallMs = 0;
    double CpuMs = 0;
};

// Clicks the control's centre through the input queue (the mouse is moved there first, untimed) and handles every
// message until none is left, the paints included; the time that took. In a trace of the Wine server's requests
// (WINEDEBUG=+server) the step lies between look-ups of the atoms "step bench: click" and "step bench: painted".
TStepTime TimedClick(TControl* control);

// A program started in this process, stepped by its buttons: Steps names a round's steps, Step takes one and throws
// when the program did not show what the step should have shown, Stop ends the program and removes its data.
struct TSteppedProgram {
    std::vector<std::string> Steps;
    std::function<TStepTime(const std::string& step)> Step;
    std::function<void()> Stop;
};

// The benchmark's main. "--batch N [--paints]": start the program (start), take N rounds of its steps and print each
// step's time (with --paints also the windows each step painted, and how often, and the C++ exceptions it threw
// where the build's throws go through the system). Otherwise "[--beside OTHER.exe] [--rounds N] [--batches B]": run
// B batches of this program and of the other build's, alternately, each in a fresh process, and print both builds'
// figures with the cores and the load.
int RunStepBench(const char* name, const std::function<TSteppedProgram()>& start);
