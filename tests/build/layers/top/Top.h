#pragma once
#include "mid/Mid.h"
#include "base/Base.h"
