#pragma once
// The host protocol lives with the bridge, its main sender.
#include "bridge/HVKJSDelegate.h"
