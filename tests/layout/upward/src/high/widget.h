#pragma once
#include "low/gadget.h"
