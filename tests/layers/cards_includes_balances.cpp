// Does not compile: the card families see no opening-balance header.
#include "balances/opening_balances.h"
