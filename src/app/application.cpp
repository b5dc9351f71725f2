// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.hpp"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>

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

// Where the program's .qm files are: the build folder's when the program runs from it,
// then the install's, beside its bin folder.
QStringList translation_folders()
{
    QStringList folders;
    const QString program = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    const QString build = QDir(QStringLiteral(VERODYNE_BUILD_DIR)).canonicalPath();
    if (!build.isEmpty() && !program.isEmpty() && (program == build || program.startsWith(build + QLatin1Char('/'))))
        folders << QStringLiteral(VERODYNE_BUILD_DIR "/translations");
    folders << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/verodyne/translations"));
    return folders;
}

} // namespace

Translations::Translations(const QLocale& locale)
{
    const auto install = [this](std::unique_ptr<QTranslator> t) {
        QCoreApplication::installTranslator(t.get());
        installed_.push_back(std::move(t));
    };
    const QStringList folders = translation_folders();
    for (const QString& folder : folders) {
        auto english = std::make_unique<QTranslator>();
        if (english->load(QStringLiteral("verodyne_en"), folder)) {
            install(std::move(english));
            break;
        }
    }
    // The locale's languages in the order the user put them (LANGUAGE=de:fr); English is
    // there already.
    for (const QString& folder : folders) {
        auto own = std::make_unique<QTranslator>();
        if (own->load(locale, QStringLiteral("verodyne"), QStringLiteral("_"), folder)) {
            if (!own->language().startsWith(QLatin1String("en"))) {
                install(std::move(own));
                found_ = true;
            }
            break;
        }
    }
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(std::move(qt));
}

Translations::~Translations()
{
    for (const auto& t : installed_)
        QCoreApplication::removeTranslator(t.get());
}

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
