// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.hpp"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>

namespace verodyne::app {

namespace {

// Qt's application object names itself by the application's name, the desktop id; this
// one by its display name.
class ApplicationAccess final : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QGuiApplication::applicationDisplayName();
        return QAccessibleApplication::text(t);
    }
};

QAccessibleInterface* application_access(const QString&, QObject* object)
{
    return object != nullptr && object == QCoreApplication::instance() ? new ApplicationAccess : nullptr;
}

} // namespace

void name_application()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Verodyne"));
    static const bool installed = [] {
        QAccessible::installFactory(application_access);
        return true;
    }();
    (void)installed;
}

} // namespace verodyne::app
