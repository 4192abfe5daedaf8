#pragma once
// The commission register screen; it shares its frame with the margin register.
#include "frmMrgnReg.h"
