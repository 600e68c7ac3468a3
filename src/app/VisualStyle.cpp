/*
 * Applies a named look to the whole application: the name without its spaces picks a style sheet
 * among the program's resources, and only once that sheet opens are the Fusion style, a fixed
 * light palette and the sheet applied, in that order.
 */
#include "app/VisualStyle.h"
#include "common/Errors.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace app {

namespace {

QPalette lightPalette()
{
    QPalette p;
    const QColor window(0xF3, 0xF3, 0xF3), text(0x1B, 0x1B, 0x1B), accent(0x00, 0x67, 0xC0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF9, 0xFC));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xFD, 0xFD, 0xFD));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8A, 0x8A));
    // The setColor calls above, with no group, set every colour group; only these three text roles
    // then get a grey of their own when disabled.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0xA0, 0xA0, 0xA0));
    return p;
}

} // namespace

void applyVisualStyle(QApplication& app, const QString& name)
{
    QString fileName = name;
    // E.g. "Windows11 Modern Light" opens ":/styles/Windows11ModernLight.qss"; the error keeps the
    // name as given.
    fileName.remove(u' ');
    QFile sheet(QStringLiteral(":/styles/%1.qss").arg(fileName));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        throw common::Error(QStringLiteral("Le style visuel « %1 » est introuvable.").arg(name));
    const QString css = QString::fromUtf8(sheet.readAll());
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(lightPalette());
    app.setStyleSheet(css);
}

} // namespace app
