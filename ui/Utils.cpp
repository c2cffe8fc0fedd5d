// Placeholder until the settings module lands.
#include "ui/Utils.h"
