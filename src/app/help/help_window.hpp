// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: the program's help pages in a browser of their own, with back and
// forward, the contents (the main window's page), the index and a search over every page.

#include "app/commands/ids.hpp"

#include <QTextBrowser>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace verodyne::app {

// A browser that also answers search:WORDS with a page of the help pages holding them.
class HelpBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    void show_panel(HelpPanel panel);
    void search(const QString& words);

    [[nodiscard]] HelpBrowser* browser() const noexcept { return browser_; }
    [[nodiscard]] QLineEdit* search_field() const noexcept { return search_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HelpBrowser* browser_;
    QLineEdit* search_;
};

// The title of a help page (its <title>), and its text without markup.
[[nodiscard]] QString page_title(const QString& html);
[[nodiscard]] QString page_text(const QString& html);
// The search page for `words`: a link to every page holding all of them (any case).
[[nodiscard]] QString search_page(const QString& words);

} // namespace verodyne::app
