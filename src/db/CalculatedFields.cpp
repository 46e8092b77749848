#include "db/CalculatedFields.h"

namespace db {

void CalculatedFields::newPass()
{
    static quint64 passes = 0; // the program's tables all live in the GUI thread
    m_pass = ++passes;
}

}
