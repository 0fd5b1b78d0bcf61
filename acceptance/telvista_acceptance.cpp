#include "app/telvista.h"

// The acceptance test; filled in with its workflow.

void telvista::collect_acceptance_data() {}
