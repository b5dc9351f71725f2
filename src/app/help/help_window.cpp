// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/help_window.hpp"

#include "app/help/help.hpp"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace verodyne::app {

namespace {

// Builds the help window with its browser, and makes the pages that browser shows. Panel buttons,
// F1 and the search field all end in setSource, so the history covers panels and searches alike.
// setSource leads to HelpBrowser::loadResource, which builds a result page for a search: address,
// reads the translated file of a help page that has one, and leaves the rest to QTextBrowser. A
// search reads and renders the pages afresh and keeps no index between calls. A file that cannot
// be opened reads as an empty string, so it counts as a page without title or text.
QString read_page(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString page_title(const QString& html)
{
    // Compiled once and kept. The lazy group stops at the first closing tag, and the dot also
    // matches line breaks, so a title spread over several lines is found; simplified then joins it
    // with single spaces.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? m.captured(1).simplified() : QString();
}

QString page_text(const QString& html)
{
    // Rendering the markup keeps tag and attribute names out of the search and turns entities into
    // the characters a reader would type.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

QString search_page(const QString& words)
{
    // A page must hold all the words: for "tab width" it needs both, in any order, and parts of
    // longer words count too.
    const QStringList wanted = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString list;
    int found = 0;
    for (HelpPanel panel : help::panels()) {
        // The link carries the English address while the text searched is that of the translated
        // file; loadResource makes the same choice when the link is followed.
        const QString page = help::page_of(panel).toString();
        const QString html = read_page(help::page_file(help::page_of(panel).fileName()));
        const QString text = page_text(html);
        const bool all = std::all_of(wanted.begin(), wanted.end(),
                                     [&](const QString& w) { return text.contains(w, Qt::CaseInsensitive); });
        // all_of is true for an empty list, so without the second test a search for nothing would
        // list every page.
        if (!all || wanted.isEmpty())
            continue;
        // Both values go in with one arg call, so a percent sign and digit inside a title stay as
        // they are.
        list += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(page, page_title(html).toHtmlEscaped());
        ++found;
    }
    QString page = HelpWindow::tr("<html><head><title>Search</title></head><body><h1>Search: %1</h1>\n")
                       .arg(words.toHtmlEscaped());
    if (found == 0)
        page += HelpWindow::tr("<p>No page holds %1. Try fewer or shorter words, or look in the "
                                       "<a href=\"%2\">index</a>.</p>")
                    .arg(wanted.size() > 1 ? HelpWindow::tr("all of these words") : HelpWindow::tr("this word"),
                         help::page_of(HelpPanel::index).toString());
    else
        page += HelpWindow::tr("<p>%1 found:</p><ul>\n%2</ul>")
                    .arg(HelpWindow::tr("%Ln page(s)", nullptr, found), list);
    return page + QStringLiteral("</body></html>");
}

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Links with a scheme other than file or qrc open through the desktop; links between help
    // pages stay here.
    setOpenExternalLinks(true);
    setSearchPaths({QStringLiteral(":/help")});
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::HtmlResource && name.scheme() == QLatin1String("search"))
        return search_page(QUrlQuery(name).queryItemValue(QStringLiteral("words"), QUrl::FullyDecoded));
    // A page in the user's language where there is one; its links lead to the English
    // names, which come here again.
    if (type == QTextDocument::HtmlResource && name.scheme() == QLatin1String("qrc") &&
        name.path() == QStringLiteral("/help/") + name.fileName()) {
        const QString file = help::page_file(name.fileName());
        // Without a translation page_file answers :/help/index.html, which is the address's path
        // with a colon in front; the base class then loads it.
        if (file != QLatin1Char(':') + name.path())
            return read_page(file);
    }
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow() : browser_(new HelpBrowser(this)), search_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("help_window"));
    setWindowTitle(tr("Verodyne"));
    // An open help window does not keep the program running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* tools = new QToolBar(this);
    QAction* back = tools->addAction(tr("Back"), browser_, &QTextBrowser::backward);
    QAction* forward = tools->addAction(tr("Forward"), browser_, &QTextBrowser::forward);
    back->setObjectName(QStringLiteral("back"));
    forward->setObjectName(QStringLiteral("forward"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // Nothing has been visited yet; from here on the browser's signals switch the two actions as
    // its history changes.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    tools->addAction(tr("Contents"), this, [this] { show_panel(HelpPanel::contents); })
        ->setObjectName(QStringLiteral("contents"));
    tools->addAction(tr("Index"), this, [this] { show_panel(HelpPanel::index); })
        ->setObjectName(QStringLiteral("index"));
    tools->addSeparator();
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Search the help"));
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(260);
    tools->addWidget(search_);
    connect(search_, &QLineEdit::returnPressed, this, [this] { search(search_->text()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(browser_);
    resize(640, 520);
}

void HelpWindow::show_panel(HelpPanel panel)
{
    browser_->setSource(help::page_of(panel));
}

void HelpWindow::search(const QString& words)
{
    // Blank input leaves the current page in place and adds nothing to the history.
    if (words.trimmed().isEmpty())
        return;
    QUrl url(QStringLiteral("search:"));
    QUrlQuery query;
    // Runs of spaces shrink to one, so the same words typed with different spacing give the same
    // address.
    query.addQueryItem(QStringLiteral("words"), words.simplified());
    url.setQuery(query);
    // The type is named because loadResource answers search: for HTML requests alone.
    browser_->setSource(url, QTextDocument::HtmlResource);
}

// Gets the keys that the focused child left unhandled. F1 here explains the help itself, and
// Escape hides the window without deleting it.
void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        show_panel(HelpPanel::using_help);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace verodyne::app
