#pragma once
// The camera under its older name: the capture device answers the
// authorisation and presence questions too.

#include "device/CaptureDevice.h"

namespace qvb::dev {

using Camera = CaptureDevice;

}  // namespace qvb::dev
