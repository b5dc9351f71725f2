// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/main_window.hpp"

#include "app/program.hpp"

#include "app/dialogs/about_dialog.hpp"
#include "app/dialogs/checksum_dialog.hpp"
#include "app/command_line.hpp"
#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/font_choice.hpp"
#include "app/help/help.hpp"
#include "app/help/help_keys.hpp"
#include "app/results/folder_results.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/settings/profile.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/window/file_watch.hpp"
#include "app/window/name_fields.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/save_file.hpp"
#include "app/window/title_names.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "app/results/printouts.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/window/status_panel.hpp"
#include "app/results/text_results.hpp"
#include "engine/folder_compare.hpp"
#include "engine/load.hpp"

#include <QAction>
#include <QCoreApplication>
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

#include <climits>
#include <cstring>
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

bool is_folder(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

// A text of a comparison's end as the window shows it: translated where it is one of the
// fixed texts marked for the template, else as it stands (UTF-8).
QString outcome_text(const std::string& text)
{
    return QCoreApplication::translate("verodyne::app", text.c_str());
}

// A text of the report translated, with its values put in (in one pass, so that a value
// holding "%1" stays as it is).
QString outcome_text(const Phrase& phrase)
{
    const QString text = QCoreApplication::translate("verodyne::app", phrase.source);
    const auto arg = [&phrase](std::size_t i) { return QString::fromLocal8Bit(phrase.args[i]); };
    switch (phrase.args.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(arg(0));
    default:
        return text.arg(arg(0), arg(1));
    }
}

QString outcome_text(const std::vector<Phrase>& phrases)
{
    QString text;
    for (const Phrase& phrase : phrases)
        text += outcome_text(phrase);
    return text;
}

// "3 differ, 1 only in Old, 2 only in New" (and what could not be read).
QString folder_end_text(const CompareOutcome& o)
{
    const auto n = [&o](engine::PairStatus s) { return o.folder_counts[static_cast<int>(s)]; };
    using S = engine::PairStatus;
    QString text = MainWindow::tr("%1 differ, %2 only in Old, %3 only in New")
                       .arg(n(S::differ) + n(S::types_differ) + n(S::special))
                       .arg(n(S::only_old))
                       .arg(n(S::only_new));
    if (n(S::trouble) > 0)
        text += MainWindow::tr(", %1 could not be read").arg(n(S::trouble));
    if (o.compare.end == engine::CompareEnd::stopped)
        text += MainWindow::tr(" (stopped)");
    return text;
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
    old_name_.typed = old_name;
    new_name_.typed = new_name;

    client_ = new ClientArea(*this);
    setCentralWidget(client_);
    // In this order, so that each entry field lies above its group box.
    old_group_ = new QGroupBox(tr("Old File"), client_);
    new_group_ = new QGroupBox(tr("New File"), client_);
    old_entry_ = new QLineEdit(to_text(old_name), client_);
    new_entry_ = new QLineEdit(to_text(new_name), client_);
    // The fields lie apart from their group boxes' titles: named for a screen reader.
    old_entry_->setAccessibleName(tr("Old File"));
    new_entry_->setAccessibleName(tr("New File"));
    old_entry_->setObjectName(QStringLiteral("old_entry"));
    new_entry_->setObjectName(QStringLiteral("new_entry"));
    // The fields keep their own length limit (32,767 characters), far beyond the longest
    // name that can be opened: a pasted name is never cut to one that names another
    // file, and Compare refuses any name too long to open.
    // A name is taken over when its field is left (or Return is pressed in it).
    connect(old_entry_, &QLineEdit::editingFinished, this, [this] { take_name(true, old_entry_->text()); });
    connect(new_entry_, &QLineEdit::editingFinished, this, [this] { take_name(false, new_entry_->text()); });
    // Return in the Old File field goes on to the New File field; in the New File field
    // it takes the name and compares.
    connect(old_entry_, &QLineEdit::returnPressed, this, [this] { new_entry_->setFocus(Qt::TabFocusReason); });
    connect(new_entry_, &QLineEdit::returnPressed, this, [this] {
        take_name(false, new_entry_->text());
        if (action(CommandId::compare)->isEnabled())
            run_command(CommandId::compare);
    });
    names_ = new NameFields(*this, old_entry_, new_entry_,
                            [this](bool old_file, const QString& name) { take_name(old_file, name); });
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

    session_ = new CompareSession(*text_model_, *hex_model_, this);
    connect(session_, &CompareSession::finished, this, &MainWindow::compare_finished);
    connect(session_, &CompareSession::aligned, this, [this](std::shared_ptr<const engine::AlignedPair> pair) {
        side_by_side_names_ = {old_name_.typed, new_name_.typed};
        side_by_side_->set_pair(std::move(pair));
    });
    connect(session_, &CompareSession::folder_records, this,
            [this](const std::vector<engine::FolderRecord>& records) {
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
    browser_ = new ResultBrowser(*this, {text_model_, text_view_, hex_model_, hex_view_, side_by_side_},
                                 [this] { return settings_.do_hex_compare != 0; }, [this] { return side_by_side_shown(); });
    connect(side_by_side_, &SideBySideView::status_changed, this, [this](const QString& text) {
        if (!session_->comparing())
            status_->show_text(text);
    });
    watch_ = new FileWatch(this);
    connect(watch_, &FileWatch::changed, this, &MainWindow::file_changed);
    connect(watch_, &FileWatch::folder_changed, this, &MainWindow::folder_changed);
    unified_save_ = new UnifiedSave(this);
    connect(unified_save_, &UnifiedSave::started, this, [this](const QString& name) {
        save_told_ = true;
        status_before_save_ = status_->message();
        if (!session_->comparing())
            status_->show_text(tr("Saving the differences to %1\u2026").arg(name));
    });
    connect(unified_save_, &UnifiedSave::finished, this, &MainWindow::unified_saved);
    install_help_keys(*this, [this] { return focus_item(); });
    // Two files dropped together are compared at once.
    connect(names_, &NameFields::both_dropped, this, [this] {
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
    show_marks();
}

bool MainWindow::side_by_side_shown() const noexcept
{
    return settings_.own.side_by_side != 0 && settings_.do_hex_compare == 0 && settings_.do_checksum_compare == 0 &&
           !folders_shown_;
}

QWidget* MainWindow::client() const noexcept
{
    return client_;
}

MainWindow::~MainWindow()
{
    // Taking the window down moves the focus out of a name field, which would take the
    // name over into members that are gone by then.
    for (QLineEdit* e : {old_entry_, new_entry_})
        disconnect(e, nullptr, this, nullptr);
    // The worker goes before the models it fills.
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
    place(old_group_, l.old_group);
    place(old_entry_, l.old_entry);
    place(new_group_, l.new_group);
    place(new_entry_, l.new_entry);
    const bool hex = settings_.do_hex_compare != 0;
    place(hex ? static_cast<QWidget*>(hex_view_) : text_view_, l.results);
    // Side by Side, when chosen, lies over the text list.
    const bool side_by_side = side_by_side_shown();
    const TopLeftRect s = to_top_left(l.results, client_height_);
    side_by_side_->setGeometry(s.x, s.y, s.width, s.height);
    side_by_side_->setVisible(side_by_side);
    if (side_by_side)
        side_by_side_->raise();
    // Tab goes to the results in sight, never to the view kept a pixel small.
    text_view_->setFocusPolicy(hex || folders_shown_ || side_by_side ? Qt::NoFocus : Qt::StrongFocus);
    hex_view_->table()->setFocusPolicy(hex && !folders_shown_ ? Qt::StrongFocus : Qt::NoFocus);
    // The folder result, when it is in sight, lies over the mode's view.
    const TopLeftRect f = to_top_left(l.results, client_height_);
    folder_view_->setGeometry(f.x, f.y, f.width, f.height);
    folder_view_->setVisible(folders_shown_);
    if (folders_shown_)
        folder_view_->raise();
}

void MainWindow::show_results_view()
{
    // Both results views shrink to a pixel; the one of the mode then takes the results
    // area, except in checksum mode, where the next resize gives it to the text list.
    for (QWidget* w : {static_cast<QWidget*>(text_view_), static_cast<QWidget*>(hex_view_)}) {
        place(w, {1, 1, 1, 1});
        w->show();
    }
    if (settings_.do_checksum_compare == 0)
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
        return;
    }
    if (e->group != RadioGroup::none) {
        const bool changed = choose(*e, settings_);
        if (changed && e->group == RadioGroup::mode)
            show_results_view();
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
        {C::find, &MainWindow::open_find},
        {C::find_next, &MainWindow::find_next},
        {C::find_previous, &MainWindow::find_previous},
        {C::next_change, &MainWindow::next_change},
        {C::previous_change, &MainWindow::previous_change},
        {C::go_to, &MainWindow::go_to},
        {C::back_to_folders, &MainWindow::back_to_folders},
        {C::folder_filters, &MainWindow::open_folder_filters},
    };
    for (const auto& [command, run] : runs)
        if (command == id)
            (this->*run)();
}

void MainWindow::stop()
{
    session_->stop();
}

void MainWindow::exit()
{
    close();
}

void MainWindow::choose_old_file()
{
    choose_file(true);
}

void MainWindow::choose_new_file()
{
    choose_file(false);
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
    if (side_by_side_shown())
        side_by_side_->setFocus(Qt::OtherFocusReason);
    else if (settings_.do_hex_compare == 0 && settings_.do_checksum_compare == 0 && !folders_shown_)
        text_view_->setFocus(Qt::OtherFocusReason);
    // Once something was compared, the view chosen shows the pair in the fields: compared
    // again unless the view holds its results already.
    take_fields();
    const std::pair<std::string, std::string> names{old_name_.typed, new_name_.typed};
    const bool holds = side_by_side_shown() ? side_by_side_->pair() != nullptr && side_by_side_names_ == names
                                            : list_names_ == names;
    if (results_ready_ && !holds && !session_->comparing() && settings_.do_hex_compare == 0 &&
        settings_.do_checksum_compare == 0 && !folders_shown_ && action(CommandId::compare)->isEnabled())
        run_command(CommandId::compare);
}

void MainWindow::save_as()
{
    // What the list shows: the hex rows in hex mode, else the text lines.
    const bool hex = settings_.do_hex_compare != 0;
    // A folder result: one line an entry, as it prints.
    const bool folders = folders_shown_;
    // Side by Side: the differences as a unified diff, which patch applies to the Old File.
    const std::shared_ptr<const engine::AlignedPair> pair =
        side_by_side_shown() ? side_by_side_->pair() : std::shared_ptr<const engine::AlignedPair>();
    if (pair && refuse_second_save())
        return;
    QString start = last_chosen_file_;
    if (start.isEmpty())
        start = QDir::currentPath();
    file_dialog::choose_save(
        this, tr("Save As"), HelpPanel::file_save_as, start, [this, hex, folders, pair](const QString& name) {
            if (QFileInfo::exists(name) &&
                message_box::show(this, QMessageBox::Question, tr("Save As"),
                                  tr("%1 already exists. Do you want to replace it?").arg(name),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
            if (pair) {
                if (!refuse_second_save())
                    unified_save_->start(name, pair, side_by_side_names_.first, side_by_side_names_.second);
                return;
            }
            QString reason;
            std::string text;
            if (folders)
                for (const std::string& line : folder_model_->lines())
                    text.append(line).push_back('\n');
            else
                text = hex ? hex_rows_text(*hex_model_, 0, hex_model_->count())
                           : text_rows_text(*text_model_, 0, text_model_->count());
            if (!save_file(name, text, reason))
                message_box::show(this, QMessageBox::Critical, tr("Save Error"),
                                  tr("%1 cannot be written: %2").arg(name, reason), QMessageBox::Ok);
        });
}

bool MainWindow::refuse_second_save()
{
    if (!unified_save_->saving())
        return false;
    message_box::show(this, QMessageBox::Warning, tr("Save As"),
                      tr("The differences are still being saved to %1. Choose Save As again once that is done.")
                          .arg(unified_save_->saving_name()),
                      QMessageBox::Ok);
    return true;
}

void MainWindow::unified_saved(const QString& name, bool saved, const QString& reason)
{
    // A save that ran beside the window tells its end where it told its start.
    if (std::exchange(save_told_, false) && !session_->comparing())
        status_->show_text(saved ? tr("The differences are saved to %1.").arg(name) : status_before_save_);
    if (!saved)
        message_box::show(this, QMessageBox::Critical, tr("Save Error"),
                          tr("%1 cannot be written: %2").arg(name, reason), QMessageBox::Ok);
}

void MainWindow::take_name(bool old_file, const QString& text)
{
    QLineEdit* entry = old_file ? old_entry_ : new_entry_;
    if (entry->text() != text)
        entry->setText(text);
    (old_file ? old_name_ : new_name_).typed = to_name(text);
    show_title();
}

void MainWindow::take_fields()
{
    // A name left as it was keeps its bytes as given (one that is not UTF-8 included).
    for (const bool old_file : {true, false}) {
        const QString text = (old_file ? old_entry_ : new_entry_)->text();
        if (text != to_text((old_file ? old_name_ : new_name_).typed))
            take_name(old_file, text);
    }
}

void MainWindow::show_title()
{
    // "old.txt – new.txt — Verodyne" once both names are there; two names that end alike
    // with as much of their paths as tells them apart.
    if (old_name_.typed.empty() || new_name_.typed.empty()) {
        setWindowTitle(tr("Verodyne"));
        return;
    }
    const auto [old_shown, new_shown] = title_names(old_name_.typed, new_name_.typed);
    setWindowTitle(tr("%1 \u2013 %2 \u2014 Verodyne").arg(to_text(old_shown), to_text(new_shown)));
}

void MainWindow::choose_file(bool old_file)
{
    // On the file chosen last in either dialog; before any, in the folder of the field's
    // name, else in the working folder.
    QString start = last_chosen_file_;
    if (start.isEmpty()) {
        const QFileInfo current(to_text((old_file ? old_name_ : new_name_).typed));
        start = !current.filePath().isEmpty() && current.absoluteDir().exists() ? current.absolutePath()
                                                                                : QDir::currentPath();
    }
    file_dialog::choose(this, old_file ? tr("Specify Old File") : tr("Specify New File"),
                        old_file ? HelpPanel::old_file_dialog : HelpPanel::new_file_dialog, start,
                        [this, old_file](const QString& name) {
                            last_chosen_file_ = name;
                            take_name(old_file, name);
                        });
}

void MainWindow::choose_font()
{
    // The results view of the current mode: the hex container in hex mode, the text list
    // in text and in checksum mode. Only that view changes.
    // Side by Side draws in the text list's font.
    const bool hex = settings_.do_hex_compare != 0;
    QWidget* view = hex ? static_cast<QWidget*>(hex_view_) : text_view_;
    font_dialog::choose(this, view->font(), help::panel_of(CommandId::fonts), [this, hex, view](const QFont& font) {
        const QString kept = font_presentation(font);
        if (const std::optional<QFont> f = font_from_presentation(kept)) {
            view->setFont(*f);
            if (!hex)
                side_by_side_->setFont(*f);
        }
        store_view_font(hex ? ResultsView::hex : ResultsView::text, kept);
    });
}

std::optional<ControlId> MainWindow::focus_item() const
{
    // The control that holds the focus, by the id its help is known by.
    const QWidget* f = focusWidget();
    if (f == old_entry_)
        return ControlId::old_entry;
    if (f == new_entry_)
        return ControlId::new_entry;
    if (f == text_view_)
        return ControlId::text_results;
    if (f != nullptr && side_by_side_->isAncestorOf(f))
        return ControlId::side_by_side;
    if (f != nullptr && (f == hex_view_ || hex_view_->isAncestorOf(f)))
        return ControlId::hex_results;
    return std::nullopt;
}

void MainWindow::show_marks()
{
    for (const MenuEntry& e : menu_table())
        if (e.kind == MenuItemKind::item && e.checkable())
            action(e.id)->setChecked(marked(e, settings_));
}

void MainWindow::refuse_long_name(bool old_file)
{
    message_box::show(this, QMessageBox::Warning, old_file ? tr("Old File Error") : tr("New File Error"),
                      (old_file ? tr("The Old File name is longer than %1 bytes: no such file can be opened.")
                                : tr("The New File name is longer than %1 bytes: no such file can be opened."))
                          .arg(max_name_bytes),
                      QMessageBox::Cancel);
}

void MainWindow::refuse_long_names_given()
{
    for (const bool old_file : {true, false}) {
        if ((old_file ? old_name_ : new_name_).typed.size() <= max_name_bytes)
            continue;
        take_name(old_file, QString());
        refuse_long_name(old_file);
    }
}

void MainWindow::compare()
{
    if (session_->comparing())
        return;
    // What the fields show is compared, also when a name was typed and F5 (or the menu
    // by its keys) came before the field was left.
    take_fields();
    for (const auto* name : {&old_name_, &new_name_}) {
        if (name->typed.size() > max_name_bytes) {
            refuse_long_name(name == &old_name_);
            return;
        }
    }
    names_->remember(to_text(old_name_.typed), to_text(new_name_.typed));
    if (compare_folders())
        return;
    CompareJob job;
    job.mode = selected_mode(settings_);
    // A folder and a file: the file against the one of its name in the folder, where
    // the folder has one (else the folder is refused, as it always was).
    engine::NamedPair pair = engine::resolve_pair(old_name_.typed, new_name_.typed);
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
    job.hex.show_all = settings_.hexshowalldata != 0;
    job.hex.batch_size = settings_.hexdisp_cnt;
    job.slow = settings_.speed_ch == slow_speed_ch;
    job.side_by_side = job.mode == Mode::text && settings_.own.side_by_side != 0;
    const bool checksum = job.mode == Mode::checksum;
    // Side by Side: the pair shown goes (with the files it holds open) as the new one is made.
    running_side_by_side_ = job.side_by_side;
    if (running_side_by_side_) {
        side_by_side_->set_pair(nullptr);
        side_by_side_names_ = {};
        side_by_side_->set_tab_width(settings_.tab_cnt > 0 ? settings_.tab_cnt : 8);
    }
    apply_comparing_state();
    results_before_ = job.mode == Mode::hex ? hex_model_->count() : text_model_->count();
    // Where this comparison's lines begin behind those of earlier ones.
    if (job.mode == Mode::text && !running_side_by_side_ && results_before_ > 0)
        text_view_->mark_run(static_cast<int>(std::min<std::uint64_t>(results_before_, INT_MAX)),
                             tr("%1 \u2013 %2, %3")
                                 .arg(to_text(old_name_.typed), to_text(new_name_.typed),
                                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    status_->started(job.mode);
    change_text_.clear();
    watch_->watch(job.old_name, job.new_name);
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
    if (!is_folder(old_name_.typed) || !is_folder(new_name_.typed))
        return false;
    CompareJob job;
    job.mode = selected_mode(settings_);
    job.old_name = old_name_.typed;
    job.new_name = new_name_.typed;
    job.folders = true;
    for (const QString& pattern : folder_filters())
        job.exclude.push_back(pattern.toStdString());
    job.slow = settings_.speed_ch == slow_speed_ch;
    folder_old_ = old_name_;
    folder_new_ = new_name_;
    folder_model_->clear_records();
    folders_kept_ = false;
    folder_running_ = true;
    // The folders are watched from the start; those below them as the walk reaches them.
    watch_->watch_folders(job.old_name, job.new_name, job.exclude);
    folder_change_text_.clear();
    show_folders(true);
    apply_comparing_state();
    status_->started(job.mode);
    folder_timer_.start();
    session_->start(std::move(job));
    return true;
}

void MainWindow::show_folder_progress()
{
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    if (folder_running_ && session_->folder_progress(entries, bytes))
        status_->show_text(tr("%1 entries, %2 bytes read")
                               .arg(QLocale::c().toString(static_cast<qulonglong>(entries)),
                                    QLocale::c().toString(static_cast<qulonglong>(bytes))));
}

void MainWindow::show_folders(bool shown)
{
    folders_shown_ = shown;
    lay_out(client_width_, client_height_);
    if (shown)
        folder_view_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::open_pair(const std::string& path)
{
    if (session_->comparing())
        return;
    // The fields show the pair; the folder result is kept to come back to.
    for (const bool old_file : {true, false}) {
        FileName& name = old_file ? old_name_ : new_name_;
        name.typed = engine::joined((old_file ? folder_old_ : folder_new_).typed, path);
        (old_file ? old_entry_ : new_entry_)->setText(to_text(name.typed));
    }
    show_title();
    show_folders(false);
    run_command(CommandId::compare);
}

void MainWindow::back_to_folders()
{
    if (!folders_kept_ || session_->comparing())
        return;
    old_name_ = folder_old_;
    new_name_ = folder_new_;
    old_entry_->setText(to_text(old_name_.typed));
    new_entry_->setText(to_text(new_name_.typed));
    show_title();
    show_folders(true);
    apply_availability(false);
    if (!folder_change_text_.isEmpty())
        status_->show_text(folder_change_text_);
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

void MainWindow::refresh()
{
    watch_->clear();
    if (settings_.do_hex_compare != 0) {
        hex_model_->clear();
    } else if (side_by_side_shown()) {
        side_by_side_->set_pair(nullptr);
        side_by_side_names_ = {};
    } else {
        text_model_->clear();
        list_names_ = {};
    }
}

void MainWindow::print()
{
    Phrase error;
    bool ok = true;
    if (folders_shown_)
        ok = print_folders(*folder_model_, folder_old_.typed, folder_new_.typed, error);
    else if (settings_.do_hex_compare != 0)
        ok = print_hex(*hex_model_, old_name_.typed, new_name_.typed, error);
    else if (side_by_side_shown())
        ok = side_by_side_->pair() == nullptr ||
             print_unified(*side_by_side_->pair(), side_by_side_names_.first, side_by_side_names_.second, error);
    else if (settings_.do_checksum_compare == 0)
        ok = print_lb(*text_model_, old_name_.typed, new_name_.typed, error);
    if (!ok)
        message_box::show(this, QMessageBox::Critical, tr("Print Error"), outcome_text(error),
                          QMessageBox::Ok);
}

// --- the comparing and idle states ------------------------------------------------

void MainWindow::apply_comparing_state()
{
    apply_availability(true);
    old_entry_->setEnabled(false);
    new_entry_->setEnabled(false);
}

void MainWindow::apply_idle_state()
{
    old_entry_->setEnabled(true);
    new_entry_->setEnabled(true);
    apply_availability(false);
}

void MainWindow::apply_availability(bool comparing)
{
    for (const MenuEntry& e : menu_table())
        if (e.when != Availability::always)
            action(e.id)->setEnabled(available(e, comparing, results_ready_, folders_kept_ && !folders_shown_));
}

void MainWindow::compare_finished(const CompareOutcome& outcome)
{
    if (outcome.folders) {
        folder_running_ = false;
        folder_timer_.stop();
        const bool walked = outcome.compare.end == engine::CompareEnd::completed ||
                            outcome.compare.end == engine::CompareEnd::stopped;
        folders_kept_ = walked;
        if (walked) {
            results_ready_ = true;
            folder_view_->show_all(settings_.asciishowalldata != 0);
            apply_idle_state();
            status_->finished(folder_end_text(outcome));
            if (!folder_change_text_.isEmpty())
                status_->show_text(folder_change_text_);
            return;
        }
        watch_->clear_folders();
        show_folders(false);
    }
    const Mode mode = outcome.compare.mode;
    const std::uint64_t results = mode == Mode::hex ? hex_model_->count() : text_model_->count();
    const OutcomeReport report = report_outcome(outcome, results - std::min(results, results_before_),
                                                old_name_.typed, new_name_.typed);
    exit_status_ = report.exit_status;
    if (report.compared && mode != Mode::checksum)
        results_ready_ = true;
    apply_idle_state();
    // Side by Side tells the changes of a pair that differs.
    const bool aligned = std::exchange(running_side_by_side_, false);
    if (aligned && side_by_side_->pair() != nullptr && side_by_side_->pair()->changes() > 0 &&
        outcome.compare.end == engine::CompareEnd::completed)
        status_->finished(side_by_side_->changes_text());
    else
        status_->finished(outcome_text(report.status));
    if (mode == Mode::text && !aligned && report.compared)
        list_names_ = {old_name_.typed, new_name_.typed};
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

void MainWindow::file_changed(const QString& name, bool old_side, bool new_side, std::uint64_t length, bool exists)
{
    // Hex rows are made from the files whenever they are drawn: none is made any more
    // from a file that is now shorter than it was compared (its lost bytes would read as
    // zeros), and they show blank. A file removed or replaced leaves the compared one
    // open and whole.
    bool blanked = false;
    if (exists) {
        if (old_side)
            blanked = hex_model_->file_now(true, length) || blanked;
        if (new_side)
            blanked = hex_model_->file_now(false, length) || blanked;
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
    // Told while the folder result is in sight (at the end of its walk, if it still
    // runs), else when it is shown again.
    folder_change_text_ = changed_on_disk(folder);
    if (folders_shown_ && !folder_running_)
        status_->show_text(folder_change_text_);
}

QString MainWindow::changed_on_disk(const QString& name) const
{
    return tr("%1 changed on disk: the results may be out of date. Press F5 to compare again.").arg(name);
}

} // namespace verodyne::app
