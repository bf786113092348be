#include "mid/Mid.h"
// #include "top/Top.h" is only a comment
#include "support/Helper.h"
#include "mid/Missing.h"
#  include   "top/Top.h"  // an offence, however it is spaced
