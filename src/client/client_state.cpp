#include "client/client_state.h"
