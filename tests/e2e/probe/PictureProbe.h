// The picture scenes of host_probe (see PictureProbe.cpp).
#pragma once

#include "hosts/sdl/SdlHost.h"
#include "platform/Machine.h"

// Plays the scenes in the host's open window and prints a line for each; 0 when all are right,
// 77 in a build without X11.
int ProbePicture(zb::SdlHost& host, zb::Machine& machine);
