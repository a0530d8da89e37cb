// Functions and data of this subsystem that other modules already use, until their modules
// are built.
#include "core/kv_launch.h"

void RestoreLicenceDocument()
{
}
