#pragma once
#include "core/UserText.h"

namespace db {

// Why a row read for editing was not written: another terminal changed it
// meanwhile (`stillThere`), or deleted it.
UserText staleRowRefusal(bool stillThere);

}
