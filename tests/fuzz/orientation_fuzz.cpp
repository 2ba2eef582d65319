// Whole round orientations on arbitrary input files: no crash, no hang, no read out of bounds,
// and a run that ends by itself has written its whole signature block last.
#include "orientation/orientation.h"
#include "whole_run_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace topo::fuzz;
    const WholeRun r =
        runOnBytes(data, size, false, [](Bench& b) { topo::computeOrientation(b.session); });
    if (!r.stopped) expectSignedReport(r.report);
    return 0;
}
