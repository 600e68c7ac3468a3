#pragma once

namespace db {
class Dataset;
}

namespace dictionary {

// Suspends the grid's display of a dataset for a scope; it is resumed once
// when the scope ends, also by an exception, so the grid never stays blank.
class ControlsSuspended {
public:
    explicit ControlsSuspended(db::Dataset& dataset);
    ~ControlsSuspended();
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    db::Dataset& m_dataset;
};

// Stores what was typed in the row being edited or inserted; a row inserted
// and left untouched is dropped rather than stored empty. Throws when the
// database refuses the row, which then stays pending.
void postPending(db::Dataset& dataset);

} // namespace dictionary
