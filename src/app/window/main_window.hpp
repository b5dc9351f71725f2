// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the Old File and New File names above the results of the current
// mode, the menu of commands, and the compare session that fills the results.

#include "app/commands/commands.hpp"
#include "app/session/compare_session.hpp"
#include "app/window/layout.hpp"
#include "app/window/menu_bar.hpp"
#include "app/window/window_state.hpp"
#include "app/results/folder_results.hpp"
#include "app/views/results_page.hpp"
#include "app/settings/settings.hpp"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QLineEdit;

namespace verodyne::app {

class ChecksumDialog;
class FolderResultsModel;
class FolderResultsView;
class HexResultsModel;
class HexResultsView;
class TextResultsModel;
class TextResultsView;
class SideBySideView;
class StatusPanel;
class NameFields;
class ResultBrowser;
class FileWatch;
class ResultTasks;
class ListPage;
class ChecksumPage;
class HexPage;
class SideBySidePage;
class FolderPage;

// A file name as it was typed: what is opened and what the printouts name (on Linux a
// name in capitals would be another file).
struct FileName {
    std::string typed;
};

// The longest name that can be opened: the system's path limit.
inline constexpr std::size_t max_name_bytes = 4095;

// The sides of a comparison, as the names, fields and watches are indexed: the Old File
// and the New File.
inline constexpr std::size_t old_side = 0;
inline constexpr std::size_t new_side = 1;
inline constexpr std::size_t compared_sides = 2;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(LiveSettings& settings, const std::string& old_name, const std::string& new_name);
    ~MainWindow() override;

    // A name given on the command line that is too long to open is not taken: its field
    // stays empty and a box says why. Once the window is shown.
    void refuse_long_names_given();

    // Runs a command as choosing it from the menu does.
    void run_command(CommandId id);

    [[nodiscard]] QAction* action(CommandId id) const { return commands_->action(id); }
    [[nodiscard]] const FileName& name(std::size_t side) const noexcept { return names_[side]; }
    [[nodiscard]] const FileName& old_name() const noexcept { return names_[old_side]; }
    [[nodiscard]] const FileName& new_name() const noexcept { return names_[new_side]; }
    [[nodiscard]] QLineEdit* entry(std::size_t side) const noexcept { return entries_[side]; }
    [[nodiscard]] QLineEdit* old_entry() const noexcept { return entries_[old_side]; }
    [[nodiscard]] QLineEdit* new_entry() const noexcept { return entries_[new_side]; }
    [[nodiscard]] QGroupBox* old_group() const noexcept { return groups_[old_side]; }
    [[nodiscard]] QGroupBox* new_group() const noexcept { return groups_[new_side]; }
    [[nodiscard]] QWidget* client() const noexcept;
    [[nodiscard]] TextResultsView* text_view() const noexcept { return text_view_; }
    [[nodiscard]] HexResultsView* hex_view() const noexcept { return hex_view_; }
    [[nodiscard]] SideBySideView* side_by_side_view() const noexcept { return side_by_side_; }
    // Whether Side by Side holds the results area (text mode with that view chosen).
    [[nodiscard]] bool side_by_side_shown() const noexcept;
    [[nodiscard]] FolderResultsView* folder_view() const noexcept { return folder_view_; }
    [[nodiscard]] FolderResultsModel& folder_results() const noexcept { return *folder_model_; }
    // Whether the folder result is in sight (else the results of the mode are).
    [[nodiscard]] bool folders_shown() const noexcept { return state_.folders_shown(); }
    // What runs and what is shown.
    [[nodiscard]] const WindowState& state() const noexcept { return state_; }
    // The page in sight in the results area.
    [[nodiscard]] ResultsPage& shown_page() const;
    [[nodiscard]] TextResultsModel& text_results() const noexcept { return *text_model_; }
    [[nodiscard]] HexResultsModel& hex_results() const noexcept { return *hex_model_; }
    [[nodiscard]] CompareSession& session() const noexcept { return *session_; }
    [[nodiscard]] bool comparing() const noexcept { return session_->comparing(); }
    [[nodiscard]] StatusPanel& status() const noexcept { return *status_; }
    [[nodiscard]] NameFields& names() const noexcept { return *names_fields_; }
    [[nodiscard]] ResultBrowser& browser() const noexcept { return *browser_; }
    // The compared files watched on disk while their results are shown.
    [[nodiscard]] FileWatch& file_watch() const noexcept { return *watch_; }
    // Find, Save Differences As, Print and Copy of the results, which run beside the
    // window when they are large.
    [[nodiscard]] ResultTasks& tasks() const noexcept { return *tasks_; }
    // The outcome of the latest comparison as verodyne-cli's exit status: 0 nothing
    // differs, 1 something does, 2 trouble (it could not be made or was stopped); 2
    // before any.
    [[nodiscard]] int exit_status() const noexcept { return exit_status_; }
    // The Checksum dialog while it is open, else null.
    [[nodiscard]] ChecksumDialog* checksum_dialog() const noexcept;

private:
    class ClientArea;

    [[nodiscard]] ResultsPage& page(PageKind kind) const;
    // The page of the mode, under the folder tree when that is in sight.
    [[nodiscard]] ResultsPage& mode_page() const;
    [[nodiscard]] PairNames field_names() const;
    // The window enters `state`: the fields and the commands follow it.
    void enter(const WindowState& state);

    void lay_out(std::int16_t width, std::int16_t height);
    void show_results_view();
    void place(QWidget* w, const ChildRect& r);

    void compare();
    // Compares the two folders in the fields (or, one of them a folder, the file of the
    // other's name in it); false when the names are not folders.
    bool compare_folders();
    void open_pair(const std::string& path);
    void back_to_folders();
    void open_folder_filters();
    void open_text_filters();
    // Copy to New or Old, or an entry moved to the trash, from the folder tree's menu.
    void folder_entry_action(const QModelIndex& name, FolderResultsModel::Done done);
    // File > Merge...: the three files of a merge asked for, then merged in a window.
    void open_merge();
    void show_folders(bool shown);
    void show_folder_progress();
    void refuse_long_name(std::size_t side);
    // Puts `text` into the field (unless it holds it) and makes it the current name.
    void take_name(std::size_t side, const QString& text);
    // Takes over what both fields show where it is not the current name yet.
    void take_fields();
    void show_title();
    void refresh();
    // The status bar shows what the page in sight said at its latest end.
    void show_page_status();
    void print();
    void print_preview();
    // A long task of the results starts or ends on its worker: the window's state and
    // Side by Side's edits follow.
    void long_task_state(bool running);
    void stop();
    void exit();
    void choose_old_file();
    void choose_new_file();
    void open_tabs();
    void open_refresh_rate();
    void open_about();
    void show_help_for_help();
    void show_help_index();
    void show_marks();
    // The view of the text results was changed: the one chosen takes the results area,
    // and the pair in the fields is compared again unless that view holds it already.
    void show_chosen_view();
    void save_as();
    // File > Save: the edited sides of the pair shown side by side into their files;
    // false when one could not be saved (or the question was answered Cancel).
    bool save();
    void save_edits();
    // Asks what becomes of edits not saved, before they would go: true to go on (saved
    // or discarded), false for Cancel.
    bool settle_unsaved(const QString& about);
    // A side's text was edited: the title, Save and the status follow.
    void text_edited();
    void open_find();
    void find_next();
    void find_previous();
    void next_change();
    void previous_change();
    void go_to();
    [[nodiscard]] std::optional<ControlId> focus_item() const;

    void compare_finished(const CompareOutcome& outcome);
    // A compared file changed on disk while its results are shown.
    void file_changed(const QString& name, unsigned sides, std::uint64_t length, bool exists);
    void closeEvent(QCloseEvent* event) override;
    // Something under a compared folder changed while the folder result is kept.
    void folder_changed(const QString& folder);
    // "<name> changed on disk: ...", of a file or a folder.
    [[nodiscard]] QString changed_on_disk(const QString& name) const;
    // Opens the Checksum dialog, busy until the sums come, or with `sums` in it.
    void open_checksum_dialog(const CompareOutcome* sums = nullptr);
    void take_focus_back();
    void choose_file(std::size_t side);
    void choose_font();

    LiveSettings& settings_;
    std::array<FileName, compared_sides> names_;

    ClientArea* client_ = nullptr;
    std::array<QGroupBox*, compared_sides> groups_{};
    std::array<QLineEdit*, compared_sides> entries_{};
    TextResultsModel* text_model_ = nullptr;
    TextResultsView* text_view_ = nullptr;
    HexResultsModel* hex_model_ = nullptr;
    HexResultsView* hex_view_ = nullptr;
    SideBySideView* side_by_side_ = nullptr;
    CompareSession* session_ = nullptr;
    StatusPanel* status_ = nullptr;
    NameFields* names_fields_ = nullptr;
    ResultBrowser* browser_ = nullptr;
    FileWatch* watch_ = nullptr;
    ResultTasks* tasks_ = nullptr;
    QString change_text_; // what the status says of a file changed during the running comparison
    int exit_status_ = 2;
    std::uint64_t results_before_ = 0; // lines or rows held when the running comparison started
    // The row of the running comparison's first line or row, to be brought into view.
    std::optional<std::uint64_t> first_new_row_;
    std::unique_ptr<CommandActions> commands_;
    QPointer<ChecksumDialog> checksum_dialog_;
    QString last_chosen_file_; // where the next file dialog starts

    // Where the results views are, from the client's lower-left corner: a view that does
    // not hold the results area stays put there while the client's height changes.
    ChildRect text_rect_{0, 0, 0, 0};
    ChildRect hex_rect_{0, 0, 0, 0};
    std::int16_t client_width_ = 0; // the client size of the latest layout
    std::int16_t client_height_ = 0;
    WindowState state_;
    FolderResultsModel* folder_model_ = nullptr;
    FolderResultsView* folder_view_ = nullptr;
    QString folder_change_text_;   // what the status says of a change under them (empty: none)
    qint64 ignore_folder_changes_until_ = 0; // the program's own change of an entry, just made
    // The pages of the results area, one of each kind.
    std::unique_ptr<ListPage> list_page_;
    std::unique_ptr<SideBySidePage> side_by_side_page_;
    std::unique_ptr<HexPage> hex_page_;
    std::unique_ptr<ChecksumPage> checksum_page_;
    std::unique_ptr<FolderPage> folder_page_;
    // The compared files that changed on disk since the pair shown was made, a bit a side.
    unsigned changed_sides_ = 0;
    // What each page's latest comparison ended with, by PageKind.
    std::array<QString, 5> page_status_;
    QTimer folder_timer_;          // the status bar's folder progress
};

} // namespace verodyne::app
