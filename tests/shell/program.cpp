/*
 * Runs the whole window program inside the test process and reads back what it did. A Sandbox
 * comes first, because it directs the profile and the printer output to a temporary folder through
 * environment variables. run_program then arms a timer and enters the program's main function, so
 * the script runs from within the message loop. The script's helpers choose menu items by number,
 * let events run and query windows through the global handles in shell, so they belong inside a
 * script.
 */
#include "program.hpp"

#include "pm/testing.hpp"
#include "shell/app.hpp"
#include "shell/state.hpp"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace verodyne::test {

Sandbox::Sandbox()
{
    // mkdtemp replaces the X characters in place, so the string holds the real folder name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "verodyne-shell-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    dir_ = pattern;
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("VERODYNE_PRN", printer_file().c_str(), 1);
}

Sandbox::~Sandbox()
{
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the test process.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Binary mode and an explicit length keep zero bytes and line breaks as given. An existing file of
// that name is replaced.
std::string Sandbox::file(const std::string& name, const std::string& bytes) const
{
    std::ofstream f(dir_ / name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path(name);
}

// Gives an empty string when nothing has been printed, as a file that cannot be opened reads as
// empty.
std::string Sandbox::printed() const
{
    std::ifstream f(printer_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Sandbox::stored_record() const
{
    unsigned char buffer[64];
    // Goes in as the room in the buffer and comes back as the number of bytes stored.
    ULONG length = sizeof buffer;
    if (!PrfQueryProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", buffer, &length))
        return {};
    return {buffer, buffer + length};
}

// Writes the bytes unchecked, so a test can also plant a malformed record for the next start-up to
// find.
void Sandbox::store_record(const std::vector<unsigned char>& bytes) const
{
    PrfWriteProfileData(HINI_PROFILE, "VERODYNE", "OPTIONS", bytes.data(), static_cast<ULONG>(bytes.size()));
}

bool Sandbox::profile_exists() const
{
    return std::filesystem::exists(pm::profile_path());
}

int run_program(const std::vector<std::string>& args, const std::function<void()>& script)
{
    std::vector<std::string> words{"verodyne"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not grow or change from here on. The
    // closing null is not counted in argc.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    // A timer of this call's own: should the program end before its loop runs, the
    // script goes with it instead of firing in a later run.
    QTimer timer;
    timer.setSingleShot(true);
    // The close message is posted, not sent, so this handler has returned before the window acts
    // on it. The captured references stay valid because verodyne_main returns only at the end of
    // the run.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        script();
        if (shell::hwndCl != nullptr)
            WinPostMsg(shell::hwndCl, WM_CLOSE, 0, 0);
    });
    timer.start(0);
    return shell::verodyne_main(argc, argv.data());
}

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    return QTest::qWaitFor(done, timeout_ms);
}

void pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The list of shown boxes grows over the whole test process. Its present length marks where this
// watch begins.
BoxWatch::BoxWatch() : first_(pm::testing::shown_message_boxes().size()) {}

std::vector<std::pair<std::string, std::string>> BoxWatch::texts_and_titles() const
{
    std::vector<std::pair<std::string, std::string>> r;
    const auto all = pm::testing::shown_message_boxes();
    for (std::size_t i = first_; i < all.size(); ++i)
        r.emplace_back(all[i].text, all[i].title);
    return r;
}

std::vector<ULONG> BoxWatch::styles() const
{
    std::vector<ULONG> r;
    const auto all = pm::testing::shown_message_boxes();
    for (std::size_t i = first_; i < all.size(); ++i)
        r.push_back(all[i].style);
    return r;
}

std::size_t BoxWatch::count() const
{
    return pm::testing::shown_message_boxes().size() - first_;
}

void open_menu()
{
    choose(321); // Help > Help for help...: opens a menu and changes nothing here
}

HWND menu()
{
    return WinWindowFromID(shell::hwndmain, FID_MENU);
}

// The id goes in the low half of the parameter; TRUE in the high half extends the search to the
// submenus, where these items are.
bool item_checked(SHORT id)
{
    return (WinSendMsg(menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MIA_CHECKED) & MIA_CHECKED) != 0;
}

bool item_disabled(SHORT id)
{
    return (WinSendMsg(menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MIA_DISABLED) & MIA_DISABLED) != 0;
}

void choose(SHORT id)
{
    pm::testing::choose_menu_item(shell::hwndmain, id);
    pump();
}

// Idle takes three signs together: Compare (307) can be chosen, Stop (310) cannot, and the old
// file's entry field accepts input again.
bool idle()
{
    return !item_disabled(307) && item_disabled(310) && WinIsWindowEnabled(shell::hwnd_oldef);
}

std::size_t list_count()
{
    return static_cast<std::size_t>(WinSendMsg(shell::hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
}

std::vector<std::string> list_items()
{
    std::vector<std::string> items;
    const auto count = static_cast<ULONG>(WinSendMsg(shell::hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
    for (ULONG i = 0; i < count; ++i) {
        // The length leaves out the closing zero, so the buffer gets one byte more and is cut back
        // afterwards: 5 characters are fetched into 6 bytes.
        const auto length = static_cast<ULONG>(WinSendMsg(shell::hwnd_lb, LM_QUERYITEMTEXTLENGTH, i, 0));
        std::string text(length + 1, '\0');
        WinSendMsg(shell::hwnd_lb, LM_QUERYITEMTEXT, pm::listbox_text_query(i, length + 1), MPFROMP(text.data()));
        text.resize(length);
        items.push_back(text);
    }
    return items;
}

// Positions are relative to the parent with y counted upwards from its bottom edge, so a larger y
// is higher up.
Rect rect_of(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.cx, swp.cy};
}

} // namespace verodyne::test
