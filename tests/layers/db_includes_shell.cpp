// Does not compile: the database layer sees no shell header.
#include "shell/settings.h"
