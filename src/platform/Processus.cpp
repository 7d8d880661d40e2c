#include "platform/Processus.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool Processus::InterdireVidagesMemoire() {
    // The hard limit too: nothing in the process can raise it again.
    const struct rlimit zero { 0, 0 };
    const bool limite = ::setrlimit(RLIMIT_CORE, &zero) == 0;
    const bool protege = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limite && protege;
}
