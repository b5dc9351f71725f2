// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/main_window.hpp"

#include "app/program.hpp"

#include "app/command_line.hpp"
#include "app/dialogs/about_dialog.hpp"
#include "app/dialogs/checksum_dialog.hpp"
#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/font_choice.hpp"
#include "app/dialogs/merge_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "app/dialogs/text_filters_dialog.hpp"
#include "app/help/help.hpp"
#include "app/help/help_keys.hpp"
#include "app/merge/merge_window.hpp"
#include "app/results/folder_results.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/printouts.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/results/text_results.hpp"
#include "app/settings/profile.hpp"
#include "app/views/folder_page.hpp"
#include "app/views/row_pages.hpp"
#include "app/views/side_by_side_page.hpp"
#include "app/window/file_watch.hpp"
#include "app/window/name_fields.hpp"
#include "app/window/phrase_text.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/result_tasks.hpp"
#include "app/window/save_file.hpp"
#include "app/window/status_panel.hpp"
#include "app/window/title_names.hpp"
#include "engine/folder_compare.hpp"
#include "engine/line_filter.hpp"
#include "engine/load.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace verodyne::app {

namespace {

// How long a checksum may take before its dialog opens to show that it is busy.
constexpr int checksum_busy_delay_ms = 150;

QString to_text(const std::string& name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string to_name(const QString& text)
{
    const QByteArray bytes = QFile::encodeName(text);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The key of the Folder Filters in the profile: the patterns, one a line.
const QLatin1String folder_filters_key("VERODYNE/FOLDER_FILTERS");

QStringList folder_filters()
{
    QSettings store(profile_path(), QSettings::IniFormat);
    QStringList patterns = store.value(folder_filters_key).toStringList();
    patterns.removeAll(QString());
    return patterns;
}

// The Text Filters that are on, as the engine takes them; null for none. The same list
// gives the same filter, and every filter made is kept for the program's life: the pairs
// of Side by Side that were aligned under one align their edits under it.
std::shared_ptr<const engine::LineFilter> text_filters_on()
{
    static std::vector<std::pair<std::vector<std::string>, std::shared_ptr<const engine::LineFilter>>> made;
    std::vector<std::string> patterns;
    for (const TextFilter& f : read_text_filters())
        if (f.on)
            patterns.push_back(f.pattern);
    if (patterns.empty())
        return nullptr;
    for (const auto& [p, filter] : made)
        if (p == patterns)
            return filter;
    auto filter = std::make_shared<engine::LineFilter>(engine::LineFilter::Syntax::extended);
    for (const std::string& p : patterns)
        (void)filter->add(p); // each was taken by the dialog; one that is not is left out
    made.emplace_back(patterns, filter);
    return filter;
}

// The text options of case, white space and filters, as the settings have them.
void take_text_options(const LiveSettings& settings, CompareJob& job)
{
    job.text.ignore_case = settings.own.ignore_case != 0;
    job.text.ignore_all_space = settings.own.ignore_all_space != 0;
    job.text.ignore_space_change = settings.own.ignore_space_change != 0;
    job.text_filters = text_filters_on();
    job.text.text_filters = job.text_filters.get();
}

// A text of a comparison's end as the window shows it: translated where it is one of the
// fixed texts marked for the template, else as it stands (UTF-8).
QString outcome_text(const std::string& text)
{
    return QCoreApplication::translate("verodyne::app", text.c_str());
}

// A text of the report translated, with its values put in.
QString outcome_text(const Phrase& phrase)
{
    return phrase_text(phrase);
}

QString outcome_text(const std::vector<Phrase>& phrases)
{
    QString text;
    for (const Phrase& phrase : phrases)
        text += outcome_text(phrase);
    return text;
}

std::uint64_t folder_count(const CompareOutcome& o, engine::PairStatus s)
{
    return o.folder_counts[static_cast<int>(s)];
}

std::uint64_t folders_differing(const CompareOutcome& o)
{
    using S = engine::PairStatus;
    return folder_count(o, S::differ) + folder_count(o, S::types_differ) + folder_count(o, S::special);
}

// "3 differ, 1 only in Old, 2 only in New" (and what could not be read); "The folders
// are identical" when nothing differs.
QString folder_end_text(const CompareOutcome& o)
{
    using S = engine::PairStatus;
    const bool stopped = o.compare.end == engine::CompareEnd::stopped;
    const std::uint64_t differ = folders_differing(o);
    // What the filters hid is told, so that no entry is left out unseen.
    const auto count = [](std::uint64_t n) { return count_text(n, EnglishCount::digits); };
    QString left_out;
    if (o.folder_left_out > 0)
        left_out = MainWindow::tr("; %1 entry(s) left out by the filters", nullptr, plural_count(o.folder_left_out))
                       .arg(count(o.folder_left_out));
    if (!stopped &&
        differ + folder_count(o, S::only_old) + folder_count(o, S::only_new) + folder_count(o, S::trouble) == 0)
        return MainWindow::tr("The folders are identical") + left_out;
    QString text = MainWindow::tr("%1 differ(s), %2 only in Old, %3 only in New", nullptr, plural_count(differ))
                       .arg(count(differ), count(folder_count(o, S::only_old)), count(folder_count(o, S::only_new)));
    if (const std::uint64_t trouble = folder_count(o, S::trouble); trouble > 0)
        text += MainWindow::tr(", %1 could not be read", nullptr, plural_count(trouble)).arg(count(trouble));
    text += left_out;
    if (stopped)
        text += MainWindow::tr(" (stopped)");
    return text;
}

// A folder comparison's end as verodyne-cli -r's exit status: 0 the folders are the
// same, 1 something differs, 2 trouble (an entry could not be read, or it was stopped).
int folder_exit_status(const CompareOutcome& o)
{
    using S = engine::PairStatus;
    if (o.compare.end != engine::CompareEnd::completed || folder_count(o, S::trouble) > 0)
        return 2;
    return folders_differing(o) + folder_count(o, S::only_old) + folder_count(o, S::only_new) > 0 ? 1 : 0;
}

} // namespace

// The area below the menu bar; every change of its size lays the children out anew.
class MainWindow::ClientArea final : public QWidget {
public:
    ClientArea(MainWindow& window) : QWidget(&window), window_(window) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        window_.lay_out(static_cast<std::int16_t>(event->size().width()),
                        static_cast<std::int16_t>(event->size().height()));
    }

private:
    MainWindow& window_;
};

MainWindow::MainWindow(LiveSettings& settings, const std::string& old_name, const std::string& new_name)
    : settings_(settings)
{
    setWindowTitle(tr("Verodyne"));
    setWindowIcon(program_icon());
    names_[old_side].typed = old_name;
    names_[new_side].typed = new_name;

    client_ = new ClientArea(*this);
    setCentralWidget(client_);
    const QString titles[compared_sides] = {tr("Old File"), tr("New File")};
    const QString entry_names[compared_sides] = {QStringLiteral("old_entry"), QStringLiteral("new_entry")};
    // In this order, so that each entry field lies above its group box.
    for (std::size_t side = 0; side < compared_sides; ++side)
        groups_[side] = new QGroupBox(titles[side], client_);
    for (std::size_t side = 0; side < compared_sides; ++side) {
        QLineEdit* entry = entries_[side] = new QLineEdit(to_text(names_[side].typed), client_);
        // The fields lie apart from their group boxes' titles: named for a screen reader.
        entry->setAccessibleName(titles[side]);
        entry->setObjectName(entry_names[side]);
        // The fields keep their own length limit (32,767 characters), far beyond the
        // longest name that can be opened: a pasted name is never cut to one that names
        // another file, and Compare refuses any name too long to open.
        // A name is taken over when its field is left (or Return is pressed in it).
        connect(entry, &QLineEdit::editingFinished, this, [this, side] { take_name(side, entries_[side]->text()); });
    }
    // Return in a field goes on to the next one; in the last it takes the name and
    // compares.
    for (std::size_t side = 0; side + 1 < compared_sides; ++side)
        connect(entries_[side], &QLineEdit::returnPressed, this,
                [this, side] { entries_[side + 1]->setFocus(Qt::TabFocusReason); });
    connect(entries_[new_side], &QLineEdit::returnPressed, this, [this] {
        take_name(new_side, entries_[new_side]->text());
        if (action(CommandId::compare)->isEnabled())
            run_command(CommandId::compare);
    });
    names_fields_ =
        new NameFields(*this, entries_[old_side], entries_[new_side],
                       [this](bool old_file, const QString& name) { take_name(old_file ? old_side : new_side, name); });
    show_title();

    text_model_ = new TextResultsModel(this);
    text_view_ = new TextResultsView(text_model_, client_);
    hex_model_ = new HexResultsModel(this);
    hex_view_ = new HexResultsView(hex_model_, client_);
    // Until a mode gives it the results area, the container stays out of sight.
    hex_view_->hide();
    text_view_->setGeometry(0, 0, 0, 0);
    hex_view_->setGeometry(0, 0, 0, 0);
    // Side by Side lies over the text list while it is chosen in text mode.
    side_by_side_ = new SideBySideView(client_);
    side_by_side_->hide();
    folder_model_ = new FolderResultsModel(this);
    folder_view_ = new FolderResultsView(folder_model_, client_);
    folder_view_->hide();
    connect(folder_view_, &FolderResultsView::open_pair, this, &MainWindow::open_pair);
    connect(folder_view_, &FolderResultsView::entry_action, this, &MainWindow::folder_entry_action);
    list_page_ = std::make_unique<ListPage>(*text_model_, *text_view_);
    checksum_page_ = std::make_unique<ChecksumPage>(*text_model_, *text_view_);
    side_by_side_page_ = std::make_unique<SideBySidePage>(*side_by_side_);
    hex_page_ = std::make_unique<HexPage>(*hex_model_, *hex_view_);
    folder_page_ = std::make_unique<FolderPage>(*folder_model_, *folder_view_);

    session_ = new CompareSession(*text_model_, *hex_model_, this);
    for (QAbstractItemModel* m :
         {static_cast<QAbstractItemModel*>(text_model_), static_cast<QAbstractItemModel*>(hex_model_)})
        connect(m, &QAbstractItemModel::rowsInserted, this, [this, m] {
            if (!first_new_row_ || static_cast<std::uint64_t>(m->rowCount()) <= *first_new_row_)
                return;
            QAbstractItemView* view = m == text_model_ ? static_cast<QAbstractItemView*>(text_view_)
                                                       : static_cast<QAbstractItemView*>(hex_view_->table());
            view->scrollTo(m->index(static_cast<int>(*first_new_row_), 0), QAbstractItemView::PositionAtTop);
            first_new_row_.reset();
        });
    connect(session_, &CompareSession::finished, this, &MainWindow::compare_finished);
    connect(session_, &CompareSession::aligned, this, [this](std::shared_ptr<engine::AlignedPair> pair) {
        side_by_side_page_->show_pair(std::move(pair), field_names());
        changed_sides_ = 0;
    });
    connect(session_, &CompareSession::folder_records, this, [this](const std::vector<engine::FolderRecord>& records) {
        folder_model_->append(records);
        watch_->add_folders(records);
    });
    folder_timer_.setInterval(200);
    connect(&folder_timer_, &QTimer::timeout, this, &MainWindow::show_folder_progress);
    status_ = new StatusPanel(
        statusBar(), [this](std::uint64_t& done, std::uint64_t& total) { return session_->progress(done, total); });

    commands_ = std::make_unique<CommandActions>(menuBar(), this, [this](CommandId id) { run_command(id); });
    // F8 and Shift+F8 as well, as other compare tools have them.
    action(CommandId::next_change)->setShortcuts({QKeySequence(QStringLiteral("Alt+Down")), QKeySequence(Qt::Key_F8)});
    action(CommandId::previous_change)
        ->setShortcuts({QKeySequence(QStringLiteral("Alt+Up")), QKeySequence(Qt::SHIFT | Qt::Key_F8)});
    tasks_ = new ResultTasks(*this, *status_,
                             {.shown = [this]() -> ResultsPage& { return shown_page(); },
                              .names = [this] { return field_names(); },
                              .idle = [this] { return state_.activity == Activity::idle; },
                              .busy = [this](bool running) { long_task_state(running); },
                              .text = [](const Phrase& phrase) { return outcome_text(phrase); }});
    browser_ = new ResultBrowser(
        *this, [this]() -> ResultsPage& { return shown_page(); }, *hex_page_, *tasks_);
    side_by_side_->set_copy_handler([this] { tasks_->copy(); });
    browser_->copy_from(text_view_);
    browser_->copy_from(hex_view_->table());
    connect(side_by_side_, &SideBySideView::sides_edited, this, &MainWindow::text_edited);
    connect(side_by_side_, &SideBySideView::status_changed, this, [this](const QString& text) {
        if (!session_->comparing() && side_by_side_shown())
            status_->show_text(text);
    });
    watch_ = new FileWatch(this);
    connect(watch_, &FileWatch::changed, this, &MainWindow::file_changed);
    connect(watch_, &FileWatch::folder_changed, this, &MainWindow::folder_changed);
    install_help_keys(*this, [this] { return focus_item(); });
    // Two files dropped together are compared at once.
    connect(names_fields_, &NameFields::both_dropped, this, [this] {
        if (action(CommandId::compare)->isEnabled())
            run_command(CommandId::compare);
    });

    restore_view_font(ResultsView::text, text_view_);
    restore_view_font(ResultsView::hex, hex_view_);
    side_by_side_->setFont(text_view_->font());

    if (normalise_mode(settings_))
        show_results_view();
    hex_view_->set_pairs(settings_.own.hex_pairs != 0);
    text_model_->set_show_whitespace(settings_.own.show_whitespace != 0);
    side_by_side_->set_show_whitespace(settings_.own.show_whitespace != 0);
    text_view_->set_wrap_lines(settings_.own.wrap_lines != 0);
    side_by_side_->set_wrap_lines(settings_.own.wrap_lines != 0);
    show_marks();
    enter(state_);
}

bool MainWindow::side_by_side_shown() const noexcept
{
    return app::shown_page(settings_, state_) == PageKind::side_by_side;
}

ResultsPage& MainWindow::page(PageKind kind) const
{
    switch (kind) {
    case PageKind::list:
        return *list_page_;
    case PageKind::side_by_side:
        return *side_by_side_page_;
    case PageKind::hex:
        return *hex_page_;
    case PageKind::checksum:
        return *checksum_page_;
    case PageKind::folders:
        return *folder_page_;
    }
    return *list_page_;
}

ResultsPage& MainWindow::shown_page() const
{
    return page(app::shown_page(settings_, state_));
}

ResultsPage& MainWindow::mode_page() const
{
    return page(app::mode_page(settings_));
}

PairNames MainWindow::field_names() const
{
    return {names_[old_side].typed, names_[new_side].typed};
}

QWidget* MainWindow::client() const noexcept
{
    return client_;
}

MainWindow::~MainWindow()
{
    // Taking the window down moves the focus out of a name field, which would take the
    // name over into members that are gone by then.
    for (QLineEdit* e : entries_)
        disconnect(e, nullptr, this, nullptr);
    // The workers go before the models they fill and read.
    tasks_->close();
    session_->shutdown();
}

// --- layout ---------------------------------------------------------------------

void MainWindow::place(QWidget* w, const ChildRect& r)
{
    if (w == text_view_)
        text_rect_ = r;
    else if (w == hex_view_)
        hex_rect_ = r;
    const TopLeftRect t = to_top_left(r, client_height_);
    w->setGeometry(t.x, t.y, t.width, t.height);
}

void MainWindow::lay_out(std::int16_t width, std::int16_t height)
{
    client_width_ = width;
    client_height_ = height;
    place(text_view_, text_rect_);
    place(hex_view_, hex_rect_);
    const ClientLayout l = layout_client(width, height);
    place(groups_[old_side], l.old_group);
    place(entries_[old_side], l.old_entry);
    place(groups_[new_side], l.new_group);
    place(entries_[new_side], l.new_entry);
    // The mode's container takes the results area: the hex container in hex mode, the
    // text list in text and in checksum mode (Side by Side lies over it).
    const PageKind mode = app::mode_page(settings_);
    place(mode == PageKind::hex ? static_cast<QWidget*>(hex_view_) : text_view_, l.results);
    // The pages that lie over it are in sight only while they are shown.
    ResultsPage& shown = shown_page();
    const TopLeftRect over = to_top_left(l.results, client_height_);
    for (const PageKind kind :
         {PageKind::list, PageKind::side_by_side, PageKind::hex, PageKind::checksum, PageKind::folders}) {
        ResultsPage& p = page(kind);
        // Tab goes to the results in sight, never to the view kept a pixel small.
        if (QWidget* stop = p.tab_stop(); stop != nullptr && stop != shown.tab_stop())
            stop->setFocusPolicy(Qt::NoFocus);
        if (!p.lies_over())
            continue;
        p.widget()->setGeometry(over.x, over.y, over.width, over.height);
        p.widget()->setVisible(&p == &shown);
    }
    if (QWidget* stop = shown.tab_stop())
        stop->setFocusPolicy(Qt::StrongFocus);
    if (shown.lies_over())
        shown.widget()->raise();
    // A container kept a pixel small, or under a page that lies over it, is out of sight:
    // hidden, so that a screen reader does not find it either (its place stays).
    for (QWidget* w : {static_cast<QWidget*>(text_view_), static_cast<QWidget*>(hex_view_)})
        w->setVisible(w->width() > 1 && w->height() > 1 && !shown.lies_over());
}

void MainWindow::show_results_view()
{
    // Both results views shrink to a pixel; the one of the mode then takes the results
    // area, except in checksum mode, where the next resize gives it to the text list.
    for (QWidget* w : {static_cast<QWidget*>(text_view_), static_cast<QWidget*>(hex_view_)}) {
        place(w, {1, 1, 1, 1});
        w->show();
    }
    if (app::mode_page(settings_) != PageKind::checksum)
        lay_out(client_width_, client_height_);
}

// --- commands -------------------------------------------------------------------

void MainWindow::run_command(CommandId id)
{
    const MenuEntry* e = find_menu_entry(id);
    if (e == nullptr)
        return;
    if (e->toggle()) {
        // Choosing the item has already moved its check mark; the setting follows it.
        e->flag.set(settings_, action(id)->isChecked() ? 1 : 0);
        if (id == CommandId::hex_pairs)
            hex_view_->set_pairs(settings_.own.hex_pairs != 0);
        if (id == CommandId::ascii_show_all)
            folder_view_->show_all(settings_.asciishowalldata != 0);
        if (id == CommandId::show_whitespace) {
            text_model_->set_show_whitespace(settings_.own.show_whitespace != 0);
            side_by_side_->set_show_whitespace(settings_.own.show_whitespace != 0);
        }
        if (id == CommandId::wrap_lines) {
            text_view_->set_wrap_lines(settings_.own.wrap_lines != 0);
            side_by_side_->set_wrap_lines(settings_.own.wrap_lines != 0);
        }
        // An option of the comparison itself: the results shown were made without it.
        using C = CommandId;
        constexpr CommandId options_of_results[] = {C::ignore_leading, C::ignore_trailing, C::ignore_blank_lines,
                                                    C::ascii_show_all, C::hex_show_all,    C::ignore_line_ends,
                                                    C::nearest_match,  C::best_match,      C::ignore_case,
                                                    C::ignore_all_space, C::ignore_space_change};
        if (state_.results && !state_.comparing() && !state_.folders_shown() &&
            std::find(std::begin(options_of_results), std::end(options_of_results), id) != std::end(options_of_results))
            status_->show_text(tr("The results shown were made with other options: press F5 to compare again."));
        return;
    }
    if (e->group != RadioGroup::none) {
        const bool changed = choose(*e, settings_);
        if (changed && e->group == RadioGroup::mode) {
            show_results_view();
            show_page_status();
            enter(state_); // the views of text results follow the mode
        }
        show_marks();
        if (changed && e->group == RadioGroup::view)
            show_chosen_view();
        return;
    }
    // The commands that do more than change a setting.
    using C = CommandId;
    using Run = void (MainWindow::*)();
    static constexpr std::pair<CommandId, Run> runs[] = {
        {C::compare, &MainWindow::compare},
        {C::stop, &MainWindow::stop},
        {C::refresh, &MainWindow::refresh},
        {C::print, &MainWindow::print},
        {C::print_preview, &MainWindow::print_preview},
        {C::exit, &MainWindow::exit},
        {C::old_file, &MainWindow::choose_old_file},
        {C::new_file, &MainWindow::choose_new_file},
        {C::fonts, &MainWindow::choose_font},
        {C::translate_tabs, &MainWindow::open_tabs},
        {C::hex_refresh_rate, &MainWindow::open_refresh_rate},
        {C::about, &MainWindow::open_about},
        {C::help_for_help, &MainWindow::show_help_for_help},
        {C::help_index, &MainWindow::show_help_index},
        {C::save_as, &MainWindow::save_as},
        {C::save, &MainWindow::save_edits},
        {C::find, &MainWindow::open_find},
        {C::find_next, &MainWindow::find_next},
        {C::find_previous, &MainWindow::find_previous},
        {C::next_change, &MainWindow::next_change},
        {C::previous_change, &MainWindow::previous_change},
        {C::go_to, &MainWindow::go_to},
        {C::back_to_folders, &MainWindow::back_to_folders},
        {C::folder_filters, &MainWindow::open_folder_filters},
        {C::text_filters, &MainWindow::open_text_filters},
        {C::merge, &MainWindow::open_merge},
    };
    for (const auto& [command, run] : runs)
        if (command == id)
            (this->*run)();
}

void MainWindow::stop()
{
    if (!tasks_->stop())
        session_->stop();
}

void MainWindow::long_task_state(bool running)
{
    // A task reads the results as they stand: nothing changes them meanwhile (the
    // commands that would are off, and so are Side by Side's edits).
    if (running ? state_.activity != Activity::idle : state_.activity != Activity::long_task)
        return;
    WindowState next = state_;
    next.activity = running ? Activity::long_task : Activity::idle;
    enter(next);
    side_by_side_->set_editable(!running);
}

void MainWindow::exit()
{
    close();
}

void MainWindow::choose_old_file()
{
    choose_file(old_side);
}

void MainWindow::choose_new_file()
{
    choose_file(new_side);
}

void MainWindow::open_tabs()
{
    open_tabs_dialog(this, settings_.tab_cnt);
}

void MainWindow::open_refresh_rate()
{
    open_refresh_rate_dialog(this, settings_.hexdisp_cnt);
}

void MainWindow::open_about()
{
    open_about_dialog(this);
}

void MainWindow::show_help_for_help()
{
    help::show_help(HelpPanel::using_help);
}

void MainWindow::show_help_index()
{
    help::show_help(HelpPanel::index);
}

void MainWindow::open_find()
{
    browser_->open_find();
}

void MainWindow::find_next()
{
    browser_->find(true);
}

void MainWindow::find_previous()
{
    browser_->find(false);
}

void MainWindow::next_change()
{
    browser_->go_to_change(true);
}

void MainWindow::previous_change()
{
    browser_->go_to_change(false);
}

void MainWindow::go_to()
{
    browser_->go_to();
}

void MainWindow::show_chosen_view()
{
    lay_out(client_width_, client_height_);
    ResultsPage& shown = shown_page();
    if (&shown != folder_page_.get())
        shown.take_focus();
    show_page_status();
    // Once something was compared, the view chosen shows the pair in the fields: compared
    // again unless the view holds its results already.
    take_fields();
    if (state_.results && !shown.holds(field_names()) && !state_.comparing() && action(CommandId::compare)->isEnabled())
        run_command(CommandId::compare);
}

void MainWindow::save_as()
{
    QString start = last_chosen_file_;
    if (start.isEmpty())
        start = QDir::currentPath();
    file_dialog::choose_save(this, tr("Save As"), HelpPanel::file_save_as, start, [this](const QString& name) {
        if (QFileInfo::exists(name) && message_box::show(this, QMessageBox::Question, tr("Save As"),
                                                         tr("%1 already exists. Do you want to replace it?").arg(name),
                                                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        tasks_->save(name);
    });
}

void MainWindow::save_edits()
{
    save();
}

bool MainWindow::save()
{
    const std::shared_ptr<engine::AlignedPair>& pair = side_by_side_->pair();
    if (pair == nullptr)
        return true;
    const PairNames& compared = side_by_side_page_->names();
    for (const engine::FileSide side : {engine::FileSide::old_file, engine::FileSide::new_file}) {
        if (!pair->edited(side))
            continue;
        const std::size_t k = side == engine::FileSide::old_file ? old_side : new_side;
        const std::string& name = k == old_side ? compared.first : compared.second;
        // A file written by someone else since it was read is not overwritten unasked.
        if ((changed_sides_ & (1U << k)) != 0 &&
            message_box::show(this, QMessageBox::Warning, tr("Save"),
                              tr("%1 has changed on disk since it was read. Save over it?").arg(to_text(name)),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
        // The program's own write is no change on disk to tell of.
        watch_->clear();
        std::string reason;
        const bool saved = pair->save_side(side, name, reason);
        watch_->watch({compared.first, compared.second});
        if (!saved) {
            message_box::show(this, QMessageBox::Critical, tr("Save Error"),
                              tr("%1 cannot be written: %2").arg(to_text(name), QString::fromLocal8Bit(reason.c_str())),
                              QMessageBox::Ok);
            return false;
        }
        changed_sides_ &= ~(1U << k);
        status_->show_text(tr("%1 is saved.").arg(to_text(name)));
    }
    text_edited();
    return true;
}

bool MainWindow::settle_unsaved(const QString& about)
{
    if (!side_by_side_->edited(engine::FileSide::old_file) && !side_by_side_->edited(engine::FileSide::new_file))
        return true;
    const QStringList edited = [this] {
        QStringList names;
        const PairNames& compared = side_by_side_page_->names();
        if (side_by_side_->edited(engine::FileSide::old_file))
            names << to_text(compared.first);
        if (side_by_side_->edited(engine::FileSide::new_file))
            names << to_text(compared.second);
        return names;
    }();
    switch (message_box::show(this, QMessageBox::Question, about,
                              tr("%1 has changes that are not saved. Save them?").arg(edited.join(tr(" and "))),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        return save();
    case QMessageBox::Cancel:
        return false;
    default:
        side_by_side_->discard_edits();
        return true;
    }
}

void MainWindow::text_edited()
{
    state_.edited =
        side_by_side_->edited(engine::FileSide::old_file) || side_by_side_->edited(engine::FileSide::new_file);
    enter(state_);
    show_title();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!settle_unsaved(tr("Exit"))) {
        event->ignore();
        return;
    }
    // A save of the differences is written whole; any other task is stopped.
    tasks_->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::take_name(std::size_t side, const QString& text)
{
    // Another name puts the edits of the pair shown at stake.
    if (to_name(text) != names_[side].typed && !settle_unsaved(tr("Change the name"))) {
        entries_[side]->setText(to_text(names_[side].typed));
        return;
    }
    if (entries_[side]->text() != text)
        entries_[side]->setText(text);
    names_[side].typed = to_name(text);
    show_title();
}

void MainWindow::take_fields()
{
    // A name left as it was keeps its bytes as given (one that is not UTF-8 included).
    for (std::size_t side = 0; side < compared_sides; ++side) {
        const QString text = entries_[side]->text();
        if (text != to_text(names_[side].typed))
            take_name(side, text);
    }
}

void MainWindow::show_title()
{
    // "old.txt – new.txt — Verodyne" once both names are there; two names that end alike
    // with as much of their paths as tells them apart.
    if (names_[old_side].typed.empty() || names_[new_side].typed.empty()) {
        setWindowTitle(tr("Verodyne"));
        return;
    }
    const auto [old_shown, new_shown] = title_names(names_[old_side].typed, names_[new_side].typed);
    // A side edited and not saved is marked.
    const auto mark = [this](engine::FileSide side) {
        return side_by_side_ != nullptr && side_by_side_->edited(side) ? QStringLiteral("*") : QString();
    };
    setWindowTitle(tr("%1 \u2013 %2 \u2014 Verodyne")
                       .arg(mark(engine::FileSide::old_file) + to_text(old_shown),
                            mark(engine::FileSide::new_file) + to_text(new_shown)));
}

void MainWindow::choose_file(std::size_t side)
{
    // On the file chosen last in either dialog; before any, in the folder of the field's
    // name, else in the working folder.
    QString start = last_chosen_file_;
    if (start.isEmpty()) {
        const QFileInfo current(to_text(names_[side].typed));
        start = !current.filePath().isEmpty() && current.absoluteDir().exists() ? current.absolutePath()
                                                                                : QDir::currentPath();
    }
    const bool old_file = side == old_side;
    file_dialog::choose(this, old_file ? tr("Specify Old File") : tr("Specify New File"),
                        old_file ? HelpPanel::old_file_dialog : HelpPanel::new_file_dialog, start,
                        [this, side](const QString& name) {
                            last_chosen_file_ = name;
                            take_name(side, name);
                        });
}

void MainWindow::choose_font()
{
    // The font of the mode's results: the hex container's in hex mode, the text list's
    // (which Side by Side draws in too) in text and in checksum mode. Only those change.
    const std::optional<ResultsView> key = mode_page().font_key();
    if (!key)
        return;
    QWidget* view = *key == ResultsView::hex ? static_cast<QWidget*>(hex_view_) : text_view_;
    font_dialog::choose(this, view->font(), help::panel_of(CommandId::fonts), [this, key](const QFont& font) {
        const QString kept = font_presentation(font);
        if (const std::optional<QFont> f = font_from_presentation(kept))
            for (const PageKind kind : {PageKind::list, PageKind::side_by_side, PageKind::hex})
                if (page(kind).font_key() == key)
                    page(kind).apply_font(*f);
        store_view_font(*key, kept);
    });
}

std::optional<ControlId> MainWindow::focus_item() const
{
    // The control that holds the focus, by the id its help is known by.
    const QWidget* f = focusWidget();
    if (f == entries_[old_side])
        return ControlId::old_entry;
    if (f == entries_[new_side])
        return ControlId::new_entry;
    for (const PageKind kind : {PageKind::list, PageKind::side_by_side, PageKind::hex})
        if (const std::optional<ControlId> id = page(kind).control_of(f))
            return id;
    return std::nullopt;
}

void MainWindow::show_marks()
{
    for (const MenuEntry& e : menu_table())
        if (e.kind == MenuItemKind::item && e.checkable())
            action(e.id)->setChecked(marked(e, settings_));
}

void MainWindow::refuse_long_name(std::size_t side)
{
    const bool old_file = side == old_side;
    message_box::show(this, QMessageBox::Warning, old_file ? tr("Old File Error") : tr("New File Error"),
                      (old_file ? tr("The Old File name is longer than %1 bytes: no such file can be opened.")
                                : tr("The New File name is longer than %1 bytes: no such file can be opened."))
                          .arg(count_text(max_name_bytes, EnglishCount::digits)),
                      QMessageBox::Cancel);
}

void MainWindow::refuse_long_names_given()
{
    for (std::size_t side = 0; side < compared_sides; ++side) {
        if (names_[side].typed.size() <= max_name_bytes)
            continue;
        take_name(side, QString());
        refuse_long_name(side);
    }
}

void MainWindow::compare()
{
    if (session_->comparing() || !settle_unsaved(tr("Compare")))
        return;
    // What the fields show is compared, also when a name was typed and F5 (or the menu
    // by its keys) came before the field was left.
    take_fields();
    for (std::size_t side = 0; side < compared_sides; ++side) {
        if (names_[side].typed.size() > max_name_bytes) {
            refuse_long_name(side);
            return;
        }
    }
    names_fields_->remember(to_text(names_[old_side].typed), to_text(names_[new_side].typed));
    if (compare_folders())
        return;
    CompareJob job;
    job.mode = selected_mode(settings_);
    // A folder and a file: the file against the one of its name in the folder, where
    // the folder has one (else the folder is refused, as it always was).
    engine::NamedPair pair = engine::resolve_pair(names_[old_side].typed, names_[new_side].typed);
    job.old_name = std::move(pair.old_name);
    job.new_name = std::move(pair.new_name);
    job.text.ignore_leading = settings_.ignore_leading != 0;
    job.text.ignore_trailing = settings_.ignore_trailing != 0;
    job.text.show_all = settings_.asciishowalldata != 0;
    job.text.ignore_blank_lines = settings_.ignore_blank_lines != 0;
    job.text.tab_count = settings_.tab_cnt;
    job.text.ignore_line_ends = settings_.own.ignore_line_ends != 0;
    job.text.nearest_match = settings_.own.nearest_match != 0;
    job.text.best_match = settings_.own.best_match != 0;
    take_text_options(settings_, job);
    job.hex.show_all = settings_.hexshowalldata != 0;
    job.hex.batch_size = settings_.hexdisp_cnt;
    job.slow = settings_.speed_ch == slow_speed_ch;
    job.side_by_side = job.mode == Mode::text && settings_.own.side_by_side != 0;
    const bool checksum = job.mode == Mode::checksum;
    // Side by Side: the pair shown goes (with the files it holds open) as the new one is made.
    if (job.side_by_side) {
        side_by_side_page_->clear();
        side_by_side_->set_tab_width(settings_.tab_cnt > 0 ? settings_.tab_cnt : 8);
    }
    WindowState running = state_;
    running.activity = job.side_by_side ? Activity::aligning : Activity::comparing;
    enter(running);
    results_before_ = job.mode == Mode::hex ? hex_model_->count() : text_model_->count();
    // The first of this comparison's lines or rows is brought into view as it comes,
    // below those of earlier ones.
    first_new_row_ =
        results_before_ > 0 && !job.side_by_side ? std::optional<std::uint64_t>(results_before_) : std::nullopt;
    // Where this comparison's lines begin behind those of earlier ones.
    if (job.mode == Mode::text && !job.side_by_side && results_before_ > 0)
        text_view_->mark_run(static_cast<int>(std::min<std::uint64_t>(results_before_, INT_MAX)),
                             tr("%1 \u2013 %2, %3")
                                 .arg(to_text(names_[old_side].typed), to_text(names_[new_side].typed),
                                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    status_->started(job.mode);
    change_text_.clear();
    watch_->watch({job.old_name, job.new_name});
    session_->start(std::move(job));
    // Small files' sums come at once and open the dialog with them; for large ones the
    // dialog opens a moment later and shows that it is busy.
    if (checksum)
        QTimer::singleShot(checksum_busy_delay_ms, this, [this] {
            if (session_->comparing() && checksum_dialog_ == nullptr)
                open_checksum_dialog();
        });
}

bool MainWindow::compare_folders()
{
    if (!engine::is_folder(names_[old_side].typed) || !engine::is_folder(names_[new_side].typed))
        return false;
    CompareJob job;
    job.mode = selected_mode(settings_);
    job.old_name = names_[old_side].typed;
    job.new_name = names_[new_side].typed;
    job.folders = true;
    for (const QString& pattern : folder_filters())
        job.exclude.push_back(pattern.toStdString());
    take_text_options(settings_, job);
    job.slow = settings_.speed_ch == slow_speed_ch;
    folder_page_->take_folders(field_names());
    folder_page_->clear();
    // The folders are watched from the start; those below them as the walk reaches them.
    watch_->watch_folders({job.old_name, job.new_name}, job.exclude);
    folder_change_text_.clear();
    WindowState walking = state_;
    walking.activity = Activity::walking_folders;
    enter(walking);
    show_folders(true);
    status_->started(job.mode);
    folder_timer_.start();
    session_->start(std::move(job));
    return true;
}

void MainWindow::show_folder_progress()
{
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    if (state_.activity == Activity::walking_folders && session_->folder_progress(entries, bytes))
        status_->show_text(
            tr("%1 entry(s), %2 read", nullptr, plural_count(entries))
                .arg(count_text(entries, EnglishCount::digits),
                     tr("%1 byte(s)", nullptr, plural_count(bytes)).arg(count_text(bytes, EnglishCount::digits))));
}

void MainWindow::show_folders(bool shown)
{
    // A folder result being walked is not kept yet: once it is hidden it is gone.
    const bool kept = state_.folders != FolderResult::none && state_.activity != Activity::walking_folders;
    state_.folders = shown ? FolderResult::shown : kept ? FolderResult::aside : FolderResult::none;
    lay_out(client_width_, client_height_);
    if (shown)
        folder_view_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::open_pair(const std::string& path)
{
    if (session_->comparing() || state_.comparing())
        return;
    // The fields show the pair; the folder result is kept to come back to.
    const PairNames& folders = folder_page_->folders();
    for (std::size_t side = 0; side < compared_sides; ++side) {
        names_[side].typed = engine::joined(side == old_side ? folders.first : folders.second, path);
        entries_[side]->setText(to_text(names_[side].typed));
    }
    show_title();
    show_folders(false);
    run_command(CommandId::compare);
}

void MainWindow::back_to_folders()
{
    if (!state_.folders_to_go_back_to() || session_->comparing())
        return;
    const PairNames& folders = folder_page_->folders();
    names_[old_side].typed = folders.first;
    names_[new_side].typed = folders.second;
    for (std::size_t side = 0; side < compared_sides; ++side)
        entries_[side]->setText(to_text(names_[side].typed));
    show_title();
    show_folders(true);
    enter(state_);
    show_page_status();
    if (!folder_change_text_.isEmpty())
        status_->show_text(folder_change_text_);
}

void MainWindow::open_merge()
{
    auto* dialog = new MergeDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &MergeDialog::merge_asked, this, [dialog] {
        // A window of its own, beside this one, that goes when it is closed.
        auto* merge = new MergeWindow(dialog->names(), dialog->output());
        merge->setAttribute(Qt::WA_DeleteOnClose);
        show_maximised(*merge);
        merge->start();
    });
    dialog->open();
}

void MainWindow::folder_entry_action(const QModelIndex& name, FolderResultsModel::Done done)
{
    if (session_->comparing() || !name.isValid())
        return;
    const QByteArray bytes = name.data(FolderResultsModel::path_role).toByteArray();
    const std::string path(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const PairNames& folders = folder_page_->folders();
    const std::string old_path = engine::joined(folders.first, path);
    const std::string new_path = engine::joined(folders.second, path);
    using Done = FolderResultsModel::Done;
    const bool copy = done == Done::copied_to_new || done == Done::copied_to_old;
    const std::string& from = done == Done::copied_to_old || done == Done::new_deleted ? new_path : old_path;
    const std::string& to = done == Done::copied_to_old ? old_path : new_path;
    const QString question = copy ? tr("Copy %1 to %2, in place of what is there?").arg(to_text(from), to_text(to))
                                  : tr("Move %1 to the trash?").arg(to_text(from));
    if (message_box::show(this, QMessageBox::Question, copy ? tr("Copy") : tr("Move to Trash"), question,
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QString reason;
    if (copy) {
        std::error_code error;
        std::filesystem::copy(
            from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
            error);
        if (error)
            reason = QString::fromLocal8Bit(error.message().c_str());
    } else if (!QFile::moveToTrash(to_text(from))) {
        reason = tr("the desktop's trash cannot take it");
    }
    if (!reason.isEmpty()) {
        message_box::show(this, QMessageBox::Critical, copy ? tr("Copy Error") : tr("Trash Error"),
                          tr("%1: %2").arg(to_text(from), reason), QMessageBox::Ok);
        return;
    }
    // The entry shows what it is now at once; the watch's word of the program's own change
    // is not passed on.
    folder_model_->entry_done(name, done);
    ignore_folder_changes_until_ = QDateTime::currentMSecsSinceEpoch() + 1500;
    folder_view_->show_all(settings_.asciishowalldata != 0);
}

void MainWindow::open_folder_filters()
{
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(
        this, tr("Folder Filters"),
        tr("Names to leave out of folder comparisons, one shell pattern a line (such as *.o):"),
        folder_filters().join(QLatin1Char('\n')), &ok);
    if (!ok)
        return;
    QStringList patterns = text.split(QLatin1Char('\n'));
    for (QString& p : patterns)
        p = p.trimmed();
    patterns.removeAll(QString());
    QSettings store(profile_path(), QSettings::IniFormat);
    store.setValue(folder_filters_key, patterns);
}

void MainWindow::open_text_filters()
{
    TextFiltersDialog* dialog = open_text_filters_dialog(this);
    const std::vector<TextFilter> before = read_text_filters();
    connect(dialog, &QDialog::accepted, this, [this, before] {
        // The filters take part in the comparison: the results shown were made without these.
        if (read_text_filters() != before && state_.results && !state_.comparing() && !state_.folders_shown())
            status_->show_text(tr("The results shown were made with other options: press F5 to compare again."));
    });
}

ChecksumDialog* MainWindow::checksum_dialog() const noexcept
{
    return checksum_dialog_;
}

void MainWindow::open_checksum_dialog(const CompareOutcome* sums)
{
    checksum_dialog_ = new ChecksumDialog(this);
    // Sums that are there already are in it before it is shown: it is mapped once, at
    // its final size, over this window.
    if (sums != nullptr)
        checksum_dialog_->show_sums(sums->compare.old_sum, sums->compare.new_sum);
    connect(checksum_dialog_, &QDialog::finished, this, [this] {
        // Closed before the sums came: the worker has nothing more to do.
        if (session_->comparing())
            session_->stop();
        // The keys go to this window again, however fast the dialog came and went.
        take_focus_back();
    });
    checksum_dialog_->place_over_owner();
    checksum_dialog_->open();
}

void MainWindow::take_focus_back()
{
    if (!isVisible())
        return;
    activateWindow();
    if (QWidget* f = focusWidget(); f != nullptr && !f->hasFocus())
        f->setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::show_page_status()
{
    if (state_.comparing())
        return;
    const PageKind shown = app::shown_page(settings_, state_);
    // Side by Side tells where among its changes the current row is.
    if (shown == PageKind::side_by_side && side_by_side_->pair() != nullptr)
        status_->show_text(side_by_side_->position_text());
    else
        status_->show_text(page_status_[static_cast<std::size_t>(shown)]);
}

void MainWindow::refresh()
{
    if (!settle_unsaved(tr("Refresh")))
        return;
    // The mode's results go; a folder result in sight stays.
    watch_->clear();
    mode_page().clear();
}

void MainWindow::print()
{
    tasks_->print();
}

void MainWindow::print_preview()
{
    tasks_->print_preview();
}

// --- the comparing and idle states ------------------------------------------------

void MainWindow::enter(const WindowState& state)
{
    state_ = state;
    // The fields are enabled before the commands, and disabled after them.
    const bool comparing = state_.comparing();
    if (!comparing)
        for (QLineEdit* e : entries_)
            e->setEnabled(true);
    for (const MenuEntry& e : menu_table())
        if (e.when != Availability::always || e.group == RadioGroup::view)
            action(e.id)->setEnabled(enabled(e, state_, settings_));
    if (comparing)
        for (QLineEdit* e : entries_)
            e->setEnabled(false);
}

void MainWindow::compare_finished(const CompareOutcome& outcome)
{
    const Activity ran = std::exchange(state_.activity, Activity::idle);
    if (outcome.folders) {
        folder_timer_.stop();
        const bool walked =
            outcome.compare.end == engine::CompareEnd::completed || outcome.compare.end == engine::CompareEnd::stopped;
        exit_status_ = walked ? folder_exit_status(outcome) : 2;
        if (walked) {
            WindowState idle = state_;
            idle.results = true;
            folder_view_->show_all(settings_.asciishowalldata != 0);
            enter(idle);
            page_status_[static_cast<std::size_t>(PageKind::folders)] = folder_end_text(outcome);
            status_->finished(page_status_[static_cast<std::size_t>(PageKind::folders)]);
            if (!folder_change_text_.isEmpty())
                status_->show_text(folder_change_text_);
            return;
        }
        watch_->clear_folders();
        state_.folders = FolderResult::none;
        show_folders(false);
    }
    const Mode mode = outcome.compare.mode;
    const std::uint64_t results = mode == Mode::hex ? hex_model_->count() : text_model_->count();
    const OutcomeReport report = report_outcome(outcome, results - std::min(results, results_before_),
                                                names_[old_side].typed, names_[new_side].typed);
    exit_status_ = report.exit_status;
    WindowState idle = state_;
    if (report.compared && mode != Mode::checksum)
        idle.results = true;
    enter(idle);
    // Side by Side tells the changes of a pair that differs (but for line ends only, told
    // as the list tells them).
    const bool aligned = ran == Activity::aligning;
    const QString aligned_text = aligned && outcome.compare.end == engine::CompareEnd::completed &&
                                         outcome.compare.line_ends_only == engine::LineEndsOnly::no
                                     ? side_by_side_page_->end_text()
                                     : QString();
    const QString end_text = !aligned_text.isEmpty() ? aligned_text : outcome_text(report.status);
    const PageKind ran_on = aligned                  ? PageKind::side_by_side
                            : mode == Mode::hex      ? PageKind::hex
                            : mode == Mode::checksum ? PageKind::checksum
                                                     : PageKind::list;
    page_status_[static_cast<std::size_t>(ran_on)] = end_text;
    status_->finished(end_text);
    if (mode == Mode::text && !aligned && report.compared)
        list_page_->took(field_names());
    if (!change_text_.isEmpty())
        status_->show_text(change_text_);
    if (report.sums) {
        if (checksum_dialog_ == nullptr)
            open_checksum_dialog(&outcome);
        else
            checksum_dialog_->show_sums(outcome.compare.old_sum, outcome.compare.new_sum);
    } else if (checksum_dialog_ != nullptr) {
        checksum_dialog_->accept(); // no sums to show: the box that follows says why
    }
    for (const OutcomeBox& box : report.boxes)
        message_box::show(this, box.icon == OutcomeBox::Icon::critical ? QMessageBox::Critical : QMessageBox::Warning,
                          outcome_text(box.title), outcome_text(box.text),
                          box.button == OutcomeBox::Button::ok ? QMessageBox::Ok : QMessageBox::Cancel,
                          box.details_name.empty() ? outcome_text(box.details)
                                                   : to_text(box.details_name) + QString::fromLocal8Bit(box.details));
}

void MainWindow::file_changed(const QString& name, unsigned sides, std::uint64_t length, bool exists)
{
    changed_sides_ |= sides;
    // Hex rows are made from the files whenever they are drawn: none is made any more
    // from a file that is now shorter than it was compared (its lost bytes would read as
    // zeros), and they show blank. A file removed or replaced leaves the compared one
    // open and whole.
    bool blanked = false;
    if (exists) {
        for (std::size_t side = 0; side < compared_sides; ++side)
            if ((sides & (1U << side)) != 0)
                blanked = hex_model_->file_now(side == old_side, length) || blanked;
    }
    change_text_ = blanked
                       ? tr("%1 is shorter on disk than when it was compared: its hex rows are shown blank. Press F5 "
                            "to compare again.")
                             .arg(name)
                       : changed_on_disk(name);
    status_->show_text(change_text_);
}

void MainWindow::folder_changed(const QString& folder)
{
    if (QDateTime::currentMSecsSinceEpoch() < ignore_folder_changes_until_)
        return;
    // Told while the folder result is in sight (at the end of its walk, if it still
    // runs), else when it is shown again.
    folder_change_text_ = changed_on_disk(folder);
    if (state_.folders_shown() && state_.activity != Activity::walking_folders)
        status_->show_text(folder_change_text_);
}

QString MainWindow::changed_on_disk(const QString& name) const
{
    return tr("%1 changed on disk: the results may be out of date. Press F5 to compare again.").arg(name);
}

} // namespace verodyne::app
