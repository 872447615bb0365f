// Does not compile: the run sees no report over finished runs.
#include "tieout/tie_out.h"
