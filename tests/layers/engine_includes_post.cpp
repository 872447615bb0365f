// Does not compile: the engine sees no post-processing header.
#include "post/rebuild_totals.h"
