#pragma once
#include "report/RowSource.h"

#include <QPointer>

namespace db {
class Dataset;
}

namespace layout {

// What the report's row sources over a dataset share: the dataset's fields
// give the names, and the display texts through each field's display
// format, currency and true/false texts. The dataset is not owned; once it
// is gone the source has no fields and no rows.
class DatasetFieldsSource : public report::RowSource {
public:
    int fieldCount() const override;
    QString fieldName(int field) const override;
    // The field's display text of value(field); empty when no row is current.
    QString displayText(int field) const override;

protected:
    explicit DatasetFieldsSource(db::Dataset* dataset);
    bool active() const;
    // Whether a row is current (after next() or seek() found one).
    virtual bool hasCurrentRow() const = 0;

    QPointer<db::Dataset> m_dataset;
};

} // namespace layout
