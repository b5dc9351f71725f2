// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/result_browser.hpp"

#include "app/views/results_page.hpp"
#include "app/window/find_bar.hpp"
#include "app/window/result_tasks.hpp"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>

namespace verodyne::app {

// Routes find, copy and navigation commands to the page in sight or to the long tasks. The page is
// asked for through shown_ at each use and not stored, so a switch of pages takes effect with the
// next command. The hex page and the tasks are held by reference and must outlive this object,
// which the window owns as its parent.
ResultBrowser::ResultBrowser(QMainWindow& window, std::function<ResultsPage&()> shown, HexPage& hex,
                             ResultTasks& tasks)
    : QObject(&window), window_(window), shown_(std::move(shown)), hex_(hex), tasks_(tasks)
{
}

void ResultBrowser::copy_from(QWidget* widget)
{
    // Item views are made to allow several selected rows; any other widget only gets the key
    // filter.
    if (auto* table = qobject_cast<QAbstractItemView*>(widget))
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    widget->installEventFilter(this);
}

FindBar& ResultBrowser::bar()
{
    if (find_bar_ == nullptr) {
        find_bar_ = new FindBar(&window_, [this](bool forward) { find(forward); });
        window_.addToolBar(Qt::BottomToolBarArea, find_bar_);
        // Focus goes to the page in sight when the bar closes, which may differ from the one shown
        // when it opened.
        connect(find_bar_, &FindBar::closed, this, [this] { shown_().take_focus(); });
    }
    return *find_bar_;
}

void ResultBrowser::open_find()
{
    bar().open();
}

void ResultBrowser::find(bool forward)
{
    FindBar& find_bar = bar();
    const QString needle = find_bar.text();
    // With nothing to look for, the bar opens for typing and no task starts.
    if (needle.isEmpty()) {
        find_bar.open();
        return;
    }
    if (!find_bar.isVisible())
        find_bar.show();
    // The result may arrive after the bar has been destroyed; the QPointer is null by then and the
    // result is dropped.
    tasks_.find(needle, find_bar.match_case(), forward, [bar = QPointer<FindBar>(&find_bar)](const QString& result) {
        if (bar)
            bar->set_result(result);
    });
}

void ResultBrowser::go_to_change(bool forward)
{
    shown_().go_to_change(forward);
}

void ResultBrowser::go_to()
{
    shown_().go_to();
}

void ResultBrowser::go_to_offset(std::uint64_t offset)
{
    hex_.go_to_offset(offset);
}

std::string ResultBrowser::selected_text() const
{
    return shown_().selected_text();
}

void ResultBrowser::copy()
{
    tasks_.copy();
}

bool ResultBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Only the current page's tab stop counts, so a copy key in another watched widget goes on to
    // that widget. Returning true keeps the view's own copy handling from running as well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        watched == shown_().tab_stop()) {
        copy();
        return true;
    }
    return false;
}

} // namespace verodyne::app
