#include "startup/DisableGhosting.h"

void DisableGhosting() {}
