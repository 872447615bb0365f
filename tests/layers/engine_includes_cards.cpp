// Does not compile: the engine sees no card family header.
#include "cards/card_copy.h"
