#pragma once

// Com lives beside the cell kinds it translates.
#include "CellType.h"
