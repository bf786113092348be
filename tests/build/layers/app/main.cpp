#include "top/Top.h"
#include "head/Head.h"
#include "base/Base.h"
#include "loose/Aside.h"  // not the loose folder's: no library owns it
#include "loose/Loose.h"
int main() { return 0; }
