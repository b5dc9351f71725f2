#include "app/program.hpp"

#include "app/command_line.hpp"
#include "app/main_window.hpp"
#include "app/message_box.hpp"
#include "app/profile.hpp"

#include <QApplication>

namespace verodyne::app {

Program::Program(int argc, const char* const* argv)
{
    read_settings(settings_);
    std::string old_name;
    std::string new_name;
    apply_command_line(argc, argv, old_name, new_name, settings_);
    window_ = std::make_unique<MainWindow>(settings_, old_name, new_name);
    window_->showMaximized();
    window_->activateWindow();
}

Program::~Program()
{
    if (window_)
        finish();
}

int Program::finish()
{
    window_.reset();
    QString error;
    if (!write_settings(settings_, error))
        message_box::show(nullptr, QMessageBox::Warning, QStringLiteral("Settings Error"),
                          QStringLiteral("Your settings could not be kept for the next start: %1.").arg(error),
                          QMessageBox::Ok);
    return 0;
}

int verodyne_main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv; what is left is the program's.
    Program program(argc, argv);
    QApplication::exec();
    return program.finish();
}

} // namespace verodyne::app
