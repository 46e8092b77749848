#pragma once
#include "db/HeldRow.h"

#include <QtGlobal>

namespace db {

// When a row's calculated fields are filled. They are not kept with the row
// as first read: a row read in a later pass than the one that filled them is
// filled again. A pass is a rebuild of the rows shown, an edit, or a call of
// newPass() (a grid repaint, a report), so a value that depends on the time
// stays current while the filling need ask for the time only once per pass.
class CalculatedFields {
public:
    CalculatedFields() { newPass(); }

    // No two passes of any tables have the same number.
    quint64 pass() const { return m_pass; }
    void newPass();

    // The row being filled, while it is; null otherwise.
    HeldRow* target() const { return m_filling ? m_target : nullptr; }
    bool isFilling() const { return m_filling; }

    // Fills the row by `run` now; a row whose filling fails is filled again
    // when next read.
    template <class Run>
    void fill(HeldRow& row, Run&& run)
    {
        row.calcPass = m_pass;
        const bool wasFilling = m_filling;
        HeldRow* previous = m_target;
        m_filling = true;
        m_target = &row;
        try {
            run();
        } catch (...) {
            m_filling = wasFilling;
            m_target = previous;
            row.calcPass = 0;
            throw;
        }
        m_filling = wasFilling;
        m_target = previous;
    }

private:
    quint64 m_pass = 0;
    bool m_filling = false;
    HeldRow* m_target = nullptr;
};

}
