// What a lookup combo paints on its own, recorded, for the tests of its face.
#pragma once

#include <vector>

#include "vcl/TestHelpers.h"
#include "vxcontrols/vxdblook.h"

inline std::vector<TCanvasDrawing> PaintFace(TvxDBCustomLookupCombo* combo)
{
    TCanvasRecorder recorder;
    combo->PaintCanvas()->SetListener(&recorder);
    HDC dc = GetDC(combo->Handle());
    combo->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    ReleaseDC(combo->Handle(), dc);
    combo->PaintCanvas()->SetListener(nullptr);
    return recorder.Drawings;
}

// What the combo paints as the copy a grid draws one of its rows with.
inline std::vector<TCanvasDrawing> PaintCopy(TvxDBCustomLookupCombo* combo)
{
    combo->SetControlState(combo->ControlState() + TControlState{csPaintCopy});
    std::vector<TCanvasDrawing> drawn = PaintFace(combo);
    combo->SetControlState(combo->ControlState() - TControlState{csPaintCopy});
    return drawn;
}
