// Whole classic tacheometries on arbitrary input files: no crash, no hang, no read out of
// bounds; a run that ends by itself leaves both files open for the end of run and has written
// its whole signature block last.
#include "tacheometry/tacheometry.h"
#include "whole_run_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace topo::fuzz;
    const WholeRun r = runOnBytes(
        data, size, false, [](Bench& b) { topo::computeTacheometry(b.session); },
        [](Bench& b) {
            if (!(b.files.isOpen(1) && b.files.isOpen(2))) __builtin_trap();
        });
    if (!r.stopped) expectSignedReport(r.report);
    return 0;
}
