// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.hpp"

#include "app/arguments.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/help/help.hpp"
#include "app/results/text_results.hpp"
#include "app/settings/settings.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <ostream>
#include <pthread.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::app {

// Starts the real program inside the test process and drives it through its menu actions and the
// event loop. A Sandbox points the environment at a fresh temporary folder, so it has to be made
// before the Running that is to use it and must outlive it. Running owns the program, triggers
// actions and pumps events after each, while wait_until keeps the loop turning for work that ends
// later. The FIFO helpers feed input from threads of their own, and BoxWatch reads the shared log
// of message boxes from a remembered position.
std::ostream& operator<<(std::ostream& os, HelpPanel panel)
{
    return os << static_cast<int>(panel) << ' ' << help::page_of(panel).fileName().toStdString();
}

} // namespace verodyne::app

namespace verodyne::test {

// The variables belong to the whole process, so the latest Sandbox decides where the program
// looks.
Sandbox::Sandbox()
{
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string and holds
    // the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "verodyne-app-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    dir_ = pattern;
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("VERODYNE_PRN", printer_file().c_str(), 1);
}

Sandbox::~Sandbox()
{
    std::error_code ec;
    // A test may have taken rights away from the config folder, and its contents could not be
    // removed then. The error code keeps a missing folder from throwing out of the destructor.
    std::filesystem::permissions(dir_ / "config", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::string Sandbox::file(const std::string& name, const std::string& bytes) const
{
    std::ofstream f(dir_ / name, std::ios::binary);
    // Written by length, so zero bytes in the input are kept. The stream closes on return, before
    // the caller can use the path.
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path(name);
}

std::pair<std::string, std::string> Sandbox::long_files(int lines) const
{
    std::string a, b;
    for (int i = 0; i < lines; ++i) {
        a += "old line " + std::to_string(i) + "\n";
        b += "new line " + std::to_string(i) + "\n";
    }
    return {file("long-old", a), file("long-new", b)};
}

std::string Sandbox::printed() const
{
    // A printer file that does not exist reads as an empty string.
    std::ifstream f(printer_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Sandbox::stored_record() const
{
    QSettings ini(QString::fromStdString(profile()), QSettings::IniFormat);
    // The record is kept as hex digits; a missing key gives an empty string and so an empty
    // vector.
    const QByteArray bytes = QByteArray::fromHex(ini.value(QStringLiteral("VERODYNE/OPTIONS")).toString().toLatin1());
    return {bytes.begin(), bytes.end()};
}

void Sandbox::store_record(const std::vector<unsigned char>& bytes) const
{
    // Two digits per byte: the bytes 10 and 255 are stored as "0aff".
    store_value(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                    .toHex()
                    .toStdString());
}

// Takes the digits unchecked, so a test can also store a text that is no proper record.
void Sandbox::store_value(const std::string& hex_digits) const
{
    std::filesystem::create_directories(dir_ / "config/verodyne");
    QSettings ini(QString::fromStdString(profile()), QSettings::IniFormat);
    ini.setValue(QStringLiteral("VERODYNE/OPTIONS"), QString::fromStdString(hex_digits));
}

Running::Running(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"verodyne"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // --compare first: the whole line read as the program reads it.
    if (!args.empty() && (args[0] == "--compare" || args[0] == "-C")) {
        const app::Arguments read = app::read_arguments(static_cast<int>(argv.size()), argv.data(), true);
        // Copied into the member because argv is about to point into these strings, and read ends
        // with this block.
        names_ = read.names;
        // Keeps only the program's name; the names found then follow it, and the option itself
        // travels as read.compare.
        argv.resize(1);
        for (const std::string& n : names_)
            argv.push_back(n.c_str());
        program_ = std::make_unique<app::Program>(static_cast<int>(argv.size()), argv.data(), read.compare);
    } else {
        program_ = std::make_unique<app::Program>(static_cast<int>(argv.size()), argv.data());
    }
    pump();
}

Running::~Running()
{
    finish();
}

// Runs the end once: a later call, such as the destructor's, finds no program and returns 0. After
// it, window() and settings() have nothing to refer to.
int Running::finish()
{
    if (!program_)
        return 0;
    const int status = program_->finish();
    program_.reset();
    return status;
}

namespace {

// An action can be reached when it and every menu above it are enabled.
bool reachable(const QAction* action)
{
    if (action == nullptr || !action->isEnabled())
        return false;
    // Climbs through the first menu that holds the action; menu bars and other widgets are passed
    // over.
    for (QObject* o : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(o))
            return reachable(menu->menuAction());
    }
    return true; // a menu of the bar itself
}

} // namespace

bool Running::choose(CommandId id)
{
    QAction* a = window().action(id);
    if (!reachable(a))
        return false;
    a->trigger();
    pump();
    return true;
}

bool Running::enabled(CommandId id) const
{
    return reachable(window().action(id));
}

bool Running::checked(CommandId id) const
{
    return window().action(id)->isChecked();
}

bool Running::idle() const
{
    // Both are asked, as the end of a comparison and the enabling of Compare need not come at the
    // same moment.
    return !window().comparing() && window().action(CommandId::compare)->isEnabled();
}

bool Running::compare_and_wait(int timeout_ms)
{
    if (!choose(CommandId::compare))
        return false;
    const bool done = wait_until([this] { return idle(); }, timeout_ms);
    pump();
    return done;
}

std::vector<std::string> Running::lines() const
{
    std::vector<std::string> r;
    const app::TextResultsModel& m = window().text_results();
    std::string room;
    // Each line is copied into r before the next call uses room again.
    for (std::size_t i = 0; i < m.count(); ++i)
        r.emplace_back(m.line(i, room));
    return r;
}

std::size_t Running::line_count() const
{
    return window().text_results().count();
}

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // handling any event.
    while (!done()) {
        if (t.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    return true;
}

void pump()
{
    // Several rounds, because handling one event can queue another.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void store_hex_mode(const Sandbox& box, int batch, bool show_all)
{
    app::LiveSettings s;
    app::select_only(s, app::Mode::hex);
    s.hexdisp_cnt = batch;
    s.hexshowalldata = show_all ? 1 : 0;
    const auto r = app::to_record(s);
    box.store_record({r.begin(), r.end()});
}

std::thread write_to_fifo(const std::string& fifo, std::string bytes)
{
    // The thread owns copies of both strings, so the caller's may go away while the open still
    // waits.
    return std::thread([fifo, bytes = std::move(bytes)] {
        if (FILE* f = std::fopen(fifo.c_str(), "w")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    });
}

EndlessFifo::EndlessFifo(std::string name) : name_(std::move(name))
{
    if (::mkfifo(name_.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    writer_ = std::thread([this] {
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        // Blocked for this thread only: once the last reader has gone, write returns an error and
        // the loop ends, where the signal would end the process.
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr); // a failed write instead
        const int fd = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string zeros(1 << 16, '\0');
        // The count grows by whole blocks of 65,536 bytes.
        while (fd >= 0 && ::write(fd, zeros.data(), zeros.size()) > 0)
            written_ += zeros.size();
        ::close(fd);
    });
}

EndlessFifo::~EndlessFifo()
{
    // A reader that never came: one that comes and goes at once ends the writer's wait.
    ::close(::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Must follow the brief open above, or a writer still waiting for its first reader would never
    // end. A reader that is still open also holds this up.
    writer_.join();
}

BoxWatch::BoxWatch() : first_(app::message_box::shown().size())
{
}

std::vector<std::pair<std::string, std::string>> BoxWatch::texts_and_titles() const
{
    std::vector<std::pair<std::string, std::string>> r;
    const auto& all = app::message_box::shown();
    for (std::size_t i = first_; i < all.size(); ++i)
        r.emplace_back(all[i].text.toStdString(), all[i].title.toStdString());
    return r;
}

// Relies on the log only growing while the watch lives; the subtraction is unsigned.
std::size_t BoxWatch::count() const
{
    return app::message_box::shown().size() - first_;
}

// Also true when no box was shown, so count() is needed to tell that one was.
bool BoxWatch::all_warnings_with_cancel() const
{
    const auto& all = app::message_box::shown();
    for (std::size_t i = first_; i < all.size(); ++i)
        if (all[i].icon != QMessageBox::Warning || all[i].buttons != QMessageBox::Cancel)
            return false;
    return true;
}

Rect rect_of(const QWidget* w)
{
    const QRect g = w->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

} // namespace verodyne::test
