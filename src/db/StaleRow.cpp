/*
 * Chooses the message for an edit that could not be stored: a row that still exists was changed by
 * another user, otherwise it was deleted.
 */
#include "db/StaleRow.h"

namespace db {

UserText staleRowRefusal(bool stillThere)
{
    return stillThere
               ? UserText("[ERR_DB_RECORD_CAMBIATO]", "Another user changed this record after you started editing it. "
                                                      "Your changes were not saved: cancel and edit the record again.")
               : UserText("[ERR_DB_RECORD_TOLTO]", "Another user deleted this record after you started "
                                                   "editing it. Your changes were not saved.");
}

}
