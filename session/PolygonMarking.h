#pragma once
// Polygon marking as the window's mouse drives it, and the check before a
// polygon is closed.
#include "measurement/ClosingCheck.h"
#include "measurement/Marking.h"
