#pragma once
#include <QString>
#include <QStringList>

namespace data {

// The text form of the list columns ListeChamp, ListeTaill and ListePosit:
// items separated by commas; an item holding a blank (codes 1 to 32), a
// double quote or a comma is written between double quotes with its inner
// quotes doubled. Reading never fails: any text gives some list.
namespace CommaText {

QString encode(const QStringList& items);
QStringList decode(const QString& text);

} // namespace CommaText

} // namespace data
