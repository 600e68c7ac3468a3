/*
 * ControlsSuspended ties disableControls and enableControls to the lifetime of the object.
 * postPending ends a pending edit or insert, by posting it or by cancelling it.
 */
#include "dictionary/DatasetGuards.h"

#include "db/Dataset.h"

namespace dictionary {

ControlsSuspended::ControlsSuspended(db::Dataset& dataset) : m_dataset(dataset)
{
    m_dataset.disableControls();
}

ControlsSuspended::~ControlsSuspended()
{
    // A destructor must not throw, least of all while an exception is unwinding the scope.
    try {
        m_dataset.enableControls();
    } catch (...) {
        // The grid re-reads the rows on the dataset's next change.
    }
}

void postPending(db::Dataset& dataset)
{
    const auto state = dataset.state();
    if (state != db::Dataset::State::Edit && state != db::Dataset::State::Insert)
        return;
    if (dataset.modified())
        dataset.post();
    else
        dataset.cancel();
}

} // namespace dictionary
