#include "ui/Color.h"
