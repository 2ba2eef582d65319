// Stand-ins for computations that have not landed yet: each runs its dialogue screen (prompts
// and openings under their step numbers) and returns, so the run goes on to its end.
#include "app/computations.h"
#include "common/dialogue.h"

namespace topo {

void runTraverse(Session& s, bool reduced) {
    dialogueScreen(s, reduced ? kTraverseReducedDialogue : kTraverseDialogue);
}

}  // namespace topo
