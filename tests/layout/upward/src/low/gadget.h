#pragma once
#include "high/widget.h"
#include "low/other.h"
