// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.hpp"

#include "app/application.hpp"
#include "app/arguments.hpp"

#include "app/command_line.hpp"
#include "app/help/help.hpp"
#include "app/merge/merge_window.hpp"
#include "app/window/main_window.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/settings/profile.hpp"
#include "app/signal_exit.hpp"
#include "verodyne/version.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace verodyne::app {

Program::Program(int argc, const char* const* argv, bool compare_at_once, std::optional<Mode> mode)
    : compare_at_once_(compare_at_once)
{
    read_settings(settings_);
    if (mode)
        select_only(settings_, *mode);
    std::string old_name;
    std::string new_name;
    apply_command_line(argc, argv, old_name, new_name, settings_);
    window_ = std::make_unique<MainWindow>(settings_, old_name, new_name);
    show_maximised(*window_);
    // The help is compiled in, so this holds but where a test takes the pages away.
    if (!help::associate()) {
        help_failed_ = true;
        message_box::show(window_.get(), QMessageBox::Critical, QCoreApplication::translate("verodyne::app::Program", "HELP LOAD ERROR"),
                          QCoreApplication::translate("verodyne::app::Program", "Program Error"), QMessageBox::Ok);
        return;
    }
    window_->activateWindow();
    window_->refuse_long_names_given();
    if (compare_at_once_)
        QTimer::singleShot(0, window_.get(), [w = window_.get()] {
            if (w->action(CommandId::compare)->isEnabled())
                w->run_command(CommandId::compare);
        });
}

Program::~Program()
{
    if (window_)
        finish();
}

int Program::finish()
{
    help::close_window();
    const int status = compare_at_once_ && window_ ? window_->exit_status() : 0;
    window_.reset();
    if (help_failed_)
        return 1;
    QString error;
    if (!write_settings(settings_, error))
        message_box::show(nullptr, QMessageBox::Warning, QCoreApplication::translate("verodyne::app::Program", "Settings Error"),
                          QCoreApplication::translate("verodyne::app::Program", "Your settings could not be kept for the next start: %1.").arg(error),
                          QMessageBox::Ok);
    return status;
}

void show_maximised(QWidget& window)
{
    // Maximised; the size it comes back to (and the size where nothing maximises it) is
    // most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.setGeometry(area.x() + area.width() / 8, area.y() + area.height() / 8, area.width() * 3 / 4,
                           area.height() * 3 / 4);
    }
    window.showMaximized();
}

QIcon program_icon()
{
    return QIcon::fromTheme(QString::fromLatin1(verodyne::app_id), QIcon(QStringLiteral(":/res/verodyne.xpm")));
}

int verodyne_main(int argc, char** argv)
{
    // The window's class on X11 (WM_CLASS) is the application's name: the desktop id, as
    // the entry's StartupWMClass says. (Only the window system sees this name; titles,
    // settings and messages do not use it.)
    QCoreApplication::setApplicationName(QString::fromLatin1(verodyne::app_id));
    QApplication application(argc, argv);
    name_application();
    const Translations translations;
    // Wayland shells match the window to its entry (and so its icon) by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(verodyne::app_id));
    QApplication::setWindowIcon(program_icon());
    // Qt has taken its own options out of argv; what is left is the program's: names, and
    // options that none of the two knows.
    const Arguments arguments = read_arguments(argc, argv, true);
    if (arguments.action == Arguments::Action::error) {
        std::fprintf(stderr, "verodyne: %s\nTry 'verodyne --help' for more information.\n", arguments.error.c_str());
        return 2;
    }
    std::vector<const char*> names{argv[0]};
    for (const std::string& name : arguments.names)
        names.push_back(name.c_str());
    if (arguments.merge)
        return run_merge_window(arguments.names, arguments.output);
    // Taken over before the settings are read and any box is shown: from then on a signal
    // to end is an Exit that writes them. One that came while a box of the start was
    // shown has ended that box's loop, and the program ends without waiting for more.
    const SignalExit on_signal;
    Program program(static_cast<int>(names.size()), names.data(), arguments.compare, arguments.mode);
    if (program.start_failed() || on_signal.received() != 0)
        return program.finish();
    QApplication::exec();
    return program.finish();
}

} // namespace verodyne::app
