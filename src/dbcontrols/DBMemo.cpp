/*
 * Plain-text memo bound through a FieldDataLink. textChanged fires for every change, including
 * setPlainText from showField. m_showing marks the memo's own changes, and userChanged ignores
 * them. Only user edits are cut to maxLength and written with setAsString.
 */
#include "dbcontrols/DBMemo.h"

#include "db/Field.h"
#include "dbcontrols/FieldDataLink.h"

#include <QTextCursor>

namespace dbcontrols {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userChanged);
    showField();
}

void DBMemo::setDataSource(db::DataSource* source) { m_link->setDataSource(source); }
db::DataSource* DBMemo::dataSource() const { return m_link->dataSource(); }
void DBMemo::setDataField(const QString& name) { m_link->setFieldName(name); }
QString DBMemo::dataField() const { return m_link->fieldName(); }

void DBMemo::setFixedMaxLength(int chars)
{
    // Unlike DBEdit, nothing is shown again here; the limit applies from the next user edit.
    m_fixedMaxLength = chars;
}

int DBMemo::maxLength() const
{
    if (m_fixedMaxLength > 0)
        return m_fixedMaxLength;
    db::Field* f = m_link->field();
    // 0 means no limit: there is neither a fixed limit nor a column size.
    return f && f->size() > 0 ? f->size() : 0;
}

void DBMemo::showField()
{
    db::Field* f = m_link->field();
    setEnabled(f != nullptr);
    setReadOnly(f && f->readOnly());
    const QString text = f ? f->asString() : QString();
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void DBMemo::userChanged()
{
    if (m_showing)
        return;
    QString text = toPlainText();
    const int limit = maxLength();
    // With a limit of 10 and a 15-character paste, the first 10 characters stay, the memo shows
    // them, and those 10 are written.
    if (limit > 0 && text.size() > limit) {
        // Keep the first `limit` characters, as the column would, but in
        // sight of the user instead of silently at the next post.
        text.truncate(limit);
        m_showing = true;
        setPlainText(text);
        // setPlainText puts the cursor at the start; moving it to the end follows the text just
        // typed.
        moveCursor(QTextCursor::End);
        m_showing = false;
    }
    m_link->write([&](db::Field& f) { f.setAsString(text); });
}

} // namespace dbcontrols
