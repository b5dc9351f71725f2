// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the running application is called and the language it speaks, once its
// QApplication exists.

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace verodyne::app {

// The name a screen reader and the window system's lists give the program: "Verodyne".
// QCoreApplication::applicationName stays the desktop id (the window's class and the
// settings' place go by it).
void name_application();

// The program's translations for a locale, installed while this lives: the English one
// (the plural forms of its counts, the texts as they are) beneath the locale's own, and
// Qt's own (qtbase) for its dialogs' buttons. Each is looked for in the install's
// share/verodyne/translations, and in the build folder's translations when the program
// runs from there.
class Translations {
public:
    explicit Translations(const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the locale's own translation of the program was found (English always is).
    [[nodiscard]] bool found() const noexcept { return found_; }

private:
    std::vector<std::unique_ptr<QTranslator>> installed_;
    bool found_ = false;
};

} // namespace verodyne::app
