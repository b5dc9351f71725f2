// SPDX-License-Identifier: GPL-3.0-or-later
// The program's translations: counts read in English as they always have, one and many,
// through the plural forms of the English translation; the menus keep their mnemonics.
// Under LANGUAGE=de the window speaks German, its counts in place for one and for many.
// Counts are written as the locale writes them, in English as they always were.

#include "program.hpp"

#include "app/application.hpp"
#include "app/help/help.hpp"
#include "app/help/help_window.hpp"
#include "app/results/folder_results.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/session/outcome.hpp"
#include "app/window/phrase_text.hpp"
#include "app/window/status_panel.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

TEST(Translations, EnglishCountsReadAsBeforeForOneAndMany)
{
    const struct {
        const char* old_text;
        const char* new_text;
        const char* status;
    } cases[] = {
        {"a\nb\n", "a\nc\n", "1 change: 1 deleted, 1 inserted"},
        {"a\nb\nc\nd\n", "a\nB\nc\n", "2 changes: 2 deleted, 1 inserted"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        Running p({box.file("old", c.old_text), box.file("new", c.new_text)});
        ASSERT_TRUE(p.choose(CommandId::side_by_side));
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(p.window().side_by_side_view()->changes_text().toStdString(), c.status);
    }
}

TEST(Translations, TheEnglishTranslationIsFoundFromTheBuildFolder)
{
    // English has no translation of its own beyond the plural forms: none is "found".
    const app::Translations english{QLocale(QLocale::English, QLocale::UnitedStates)};
    EXPECT_FALSE(english.found());
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    const QAction* exit = p.window().findChild<QAction*>(QStringLiteral("exit"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text().toStdString(), "E&xit");
}

// The locale the window writes numbers in, for the life of the object.
class NumbersIn {
public:
    explicit NumbersIn(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~NumbersIn() { QLocale::setDefault(kept_); }
    NumbersIn(const NumbersIn&) = delete;
    NumbersIn& operator=(const NumbersIn&) = delete;

private:
    QLocale kept_;
};

TEST(Translations, CountsAreWrittenAsTheLocaleWritesThemAndInEnglishAsAlways)
{
    using app::EnglishCount;
    const struct {
        const char* locale;
        std::uint64_t n;
        EnglishCount english;
        const char* text;
    } cases[] = {
        {"C", 1234567, EnglishCount::grouped, "1,234,567"},
        {"C", 1234567, EnglishCount::digits, "1234567"},
        {"en_US", 3114, EnglishCount::grouped, "3,114"},
        {"en_US", 4095, EnglishCount::digits, "4095"},
        // Every English locale as the window always wrote it, not India's grouping.
        {"en_IN", 1234567, EnglishCount::grouped, "1,234,567"},
        {"de_DE", 1234567, EnglishCount::grouped, "1.234.567"},
        {"de_DE", 4095, EnglishCount::digits, "4.095"},
        {"de_DE", 7, EnglishCount::grouped, "7"},
        {"de_DE", UINT64_MAX, EnglishCount::grouped, "18.446.744.073.709.551.615"},
        {"de_CH", 1234567, EnglishCount::digits, "1’234’567"},
    };
    for (const auto& c : cases) {
        const NumbersIn locale(c.locale);
        EXPECT_EQ(app::count_text(c.n, c.english).toStdString(), c.text) << c.locale << " " << c.n;
    }
}

TEST(Translations, ACountPastAnIntChoosesItsFormByItsLastTwoDigits)
{
    const struct {
        std::uint64_t n;
        int chosen_by;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {INT_MAX, INT_MAX},
        {std::uint64_t{INT_MAX} + 1, 1000000048},
        {4294967301, 1000000001}, // ends in 01, and is not one
        {UINT64_MAX, 1000000015},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::plural_count(c.n), c.chosen_by) << c.n;
    EXPECT_EQ(app::phrase_text(app::with_plural(VERODYNE_COUNT_TEXT("%1 row(s) differ"), "%1 row differs",
                                                "%1 rows differ", 4294967301))
                  .toStdString(),
              "4,294,967,301 rows differ");
}

// The status texts of a comparison's end as the window shows them.
std::string shown_status(const app::OutcomeReport& report)
{
    QString text;
    for (const app::Phrase& phrase : report.status)
        text += app::phrase_text(phrase);
    return text.toStdString();
}

app::CompareOutcome ended(engine::Mode mode, engine::CompareEnd end, engine::CompareOutcome c = {})
{
    c.mode = mode;
    c.end = end;
    return app::CompareOutcome{.compare = c};
}

// Each text of a comparison's end that tells a count reads in the window, through the
// English translation's plural forms, as the report words it in English.
TEST(Translations, TheEndOfAComparisonTellsItsCountsInTheReportsEnglish)
{
    using engine::CompareEnd;
    using engine::Mode;
    for (const std::uint64_t n : {0ull, 1ull, 2ull, 12000ull, 4294967301ull}) {
        const struct {
            const char* name;
            app::CompareOutcome outcome;
        } cases[] = {
            {"rows differ", ended(Mode::hex, CompareEnd::completed, {.rows_differing = n})},
            {"lines", ended(Mode::text, CompareEnd::completed, {.deleted = n, .inserted = n + 1})},
            {"stopped, rows", ended(Mode::hex, CompareEnd::stopped)},
            {"stopped, lines", ended(Mode::text, CompareEnd::stopped)},
            {"rows not kept", ended(Mode::hex, CompareEnd::stopped, {.store_error = ENOSPC})},
            {"results full", {.compare = {.mode = Mode::text, .end = CompareEnd::stopped}, .results_full = true}},
        };
        for (const auto& c : cases) {
            const app::OutcomeReport report = report_outcome(c.outcome, n, "old", "new");
            EXPECT_EQ(shown_status(report), app::english(report.status)) << c.name << " " << n;
        }
    }
}

// The key a menu text marks with '&' (lower case), or none.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

// The texts of a menu's items (or the menu bar's menus) that share their key with an
// earlier one, through every submenu.
void clashes(const QList<QAction*>& actions, const QString& where, std::vector<std::string>& out)
{
    std::map<QChar, QString> taken;
    for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QChar key = mnemonic(a->text());
        if (key.isNull()) {
            out.push_back((where + QStringLiteral(": no key for ") + a->text()).toStdString());
        } else if (const auto [it, fresh] = taken.emplace(key, a->text()); !fresh) {
            out.push_back(
                (where + QStringLiteral(": ") + it->second + QStringLiteral(" and ") + a->text()).toStdString());
        }
        if (const QMenu* sub = a->menu())
            clashes(sub->actions(), where + QStringLiteral(" > ") + a->text(), out);
    }
}

// True in the run of the test `name` under LANGUAGE=de, a process of its own started
// here; false in the run that started it, once that one has ended (and its status is
// held to be 0).
bool in_german_run(const char* name)
{
    if (qEnvironmentVariable("VERODYNE_TEST_LANGUAGE") == QLatin1String("de"))
        return true;
    const std::string filter = std::string("--gtest_filter=Translations.") + name;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "no process for the run under LANGUAGE=de";
        return false;
    }
    if (pid == 0) {
        ::setenv("VERODYNE_TEST_LANGUAGE", "de", 1);
        ::execl("/proc/self/exe", "app_tests", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run under LANGUAGE=de: status " << status;
    return false;
}

// Run again in a process of its own under LANGUAGE=de, this test looks at the window as
// a German user starts it: the program's translation and Qt's, chosen by the locale.
TEST(Translations, UnderGermanTheWindowSpeaksGerman)
{
    if (!in_german_run("UnderGermanTheWindowSpeaksGerman"))
        return;
    ASSERT_EQ(qEnvironmentVariable("LANGUAGE"), QStringLiteral("de"));
    EXPECT_TRUE(app::Translations().found());

    {
        const Sandbox box;
        Running p({box.file("old", "a\n"), box.file("new", "b\n")});
        QStringList menus;
        for (const QAction* a : p.window().menuBar()->actions())
            menus << a->text();
        EXPECT_EQ(menus.join(QLatin1Char(' ')).toStdString(), "&Datei &Typ &Ansicht &Optionen &Hilfe");
        const QAction* exit = p.window().findChild<QAction*>(QStringLiteral("exit"));
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->text().toStdString(), "&Beenden");
        std::vector<std::string> clashing;
        clashes(p.window().menuBar()->actions(), QStringLiteral("menu bar"), clashing);
        EXPECT_TRUE(clashing.empty()) << clashing.front();
    }

    // The help pages that are translated are shown in German, the others in English.
    EXPECT_EQ(app::help::page_file(QStringLiteral("contents.html")), QStringLiteral(":/help/de/contents.html"));
    EXPECT_EQ(app::help::page_file(QStringLiteral("keys.html")), QStringLiteral(":/help/de/keys.html"));
    // Every page has its German copy now: a name without one stands for a page added in
    // English and not yet translated.
    EXPECT_EQ(app::help::page_file(QStringLiteral("not-translated.html")),
              QStringLiteral(":/help/not-translated.html"));
    app::help::show_help(app::HelpPanel::contents);
    ASSERT_NE(app::help::window(), nullptr);
    const QString shown = app::help::window()->findChild<QTextBrowser*>()->toHtml();
    EXPECT_TRUE(shown.contains(QStringLiteral("Das Fenster"))) << shown.toStdString();
    app::help::close_window();

    // The verdicts, for one and for many.
    const struct {
        const char* mode; // empty: Side by Side
        std::string old_bytes, new_bytes;
        const char* verdict;
    } cases[] = {
        {"a", "alpha\nbeta\ngamma\n", "alpha\ngamma\nomega\nepsilon\n", "1 gelöscht, 2 eingefügt"},
        {"h", "ab", "ac", "1 Zeile unterscheidet sich"},
        {"h", std::string(16, 'a') + std::string(16, 'b') + "c", std::string(16, 'a') + std::string(16, 'B'),
         "2 Zeilen unterscheiden sich"},
        {"", "a\nb\n", "a\nc\n", "1 Änderung: 1 gelöscht, 1 eingefügt"},
        {"", "a\nb\nc\nd\n", "a\nB\nc\n", "2 Änderungen: 2 gelöscht, 1 eingefügt"},
        {"a", "same\n", "same\n", "Die Dateien sind identisch"},
    };
    for (const auto& c : cases) {
        const bool side_by_side = *c.mode == '\0';
        const Sandbox fresh; // no mode kept from the case before
        std::vector<std::string> args{fresh.file("old", c.old_bytes), fresh.file("new", c.new_bytes)};
        if (!side_by_side)
            args.emplace_back(c.mode);
        Running p(args);
        if (side_by_side) {
            ASSERT_TRUE(p.choose(CommandId::side_by_side));
        }
        ASSERT_TRUE(p.compare_and_wait());
        const QString verdict =
            side_by_side ? p.window().side_by_side_view()->changes_text() : p.window().status().message();
        EXPECT_EQ(verdict.toStdString(), c.verdict) << c.mode << " " << c.old_bytes;
        if (!side_by_side) { // the time it took, with a decimal comma
            const QString took = p.window().status().elapsed();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+,[0-9] s$")).match(took).hasMatch())
                << took.toStdString();
        }
    }

    // Counts in German plural forms, grouped as German groups them.
    using engine::CompareEnd;
    using engine::Mode;
    const struct {
        app::CompareOutcome outcome;
        std::uint64_t shown;
        const char* status;
    } ends[] = {
        {ended(Mode::hex, CompareEnd::completed, {.rows_differing = 3114}), 0, "3.114 Zeilen unterscheiden sich"},
        {ended(Mode::text, CompareEnd::completed, {.deleted = 1234, .inserted = 1}), 0, "1.234 gelöscht, 1 eingefügt"},
        {ended(Mode::text, CompareEnd::stopped), 1, "Angehalten nach 1 Zeile"},
        {ended(Mode::hex, CompareEnd::stopped), 12000, "Angehalten nach 12.000 Zeilen"},
        {{.compare = {.mode = Mode::text, .end = CompareEnd::stopped}, .results_full = true},
         52190,
         "Ergebnisse bei 52.190 Zeilen angehalten: zu wenig Speicher"},
    };
    for (const auto& e : ends)
        EXPECT_EQ(shown_status(report_outcome(e.outcome, e.shown, "old", "new")), e.status);

    // A folder comparison's verdict, with what the filters left out: one and many.
    const struct {
        std::vector<std::string> left_out;
        const char* verdict;
    } folders[] = {
        {{"a.o"}, "2 verschieden, 1 nur in Alt, 0 nur in Neu; 1 Eintrag von den Filtern ausgelassen"},
        {{"a.o", "b.o"}, "2 verschieden, 1 nur in Alt, 0 nur in Neu; 2 Einträge von den Filtern ausgelassen"},
    };
    for (const auto& f : folders) {
        const Sandbox box;
        std::filesystem::create_directories(box.path("old"));
        std::filesystem::create_directories(box.path("new"));
        for (const char* name : {"one.txt", "two.txt"}) {
            box.file(std::string("old/") + name, "x\n");
            box.file(std::string("new/") + name, "y\n");
        }
        box.file("old/gone.txt", std::string(1234, 'g'));
        for (const std::string& name : f.left_out)
            box.file("new/" + name, "o\n");
        {
            QSettings store(QString::fromStdString(box.profile()), QSettings::IniFormat);
            store.setValue(QStringLiteral("VERODYNE/FOLDER_FILTERS"), QStringList{QStringLiteral("*.o")});
        }
        Running p({box.path("old"), box.path("new")});
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(p.window().status().message().toStdString(), f.verdict);
        // Sizes too are grouped as German groups numbers.
        const QAbstractItemModel* m = p.window().folder_view()->model();
        const QModelIndexList gone = m->match(m->index(0, 0), Qt::DisplayRole, QStringLiteral("gone.txt"));
        ASSERT_EQ(gone.size(), 1);
        EXPECT_EQ(m->index(gone[0].row(), 2).data().toString().toStdString(), "1.234");
    }
}

// The keys a German text writes: each key as Qt's German translation names it, which is
// how the menus show their keys ("Strg+Umschalt+S", "Alt+Herunter", "Esc"). Found are
// every modifier with its key ("Ctrl+X"), the English names and other German spellings
// of keys wherever they stand, and the bold words that name a key or a modifier
// ("<b>Umschalt</b>+Klick").
class GermanKeys {
public:
    GermanKeys()
    {
        for (const auto& [written, modifier] : modifier_spellings)
            shown_modifiers_[written] =
                QKeySequence(modifier | Qt::Key_A).toString(QKeySequence::NativeText).chopped(2);
    }
    // The modifiers as the menus show them: Ctrl, Shift, Alt, Meta.
    [[nodiscard]] QString modifiers() const
    {
        return QStringList{shown_modifiers_.at(QStringLiteral("Ctrl")), shown_modifiers_.at(QStringLiteral("Shift")),
                           shown_modifiers_.at(QStringLiteral("Alt")), shown_modifiers_.at(QStringLiteral("Meta"))}
            .join(QLatin1Char(' '));
    }

    // One line for each key of `text` (HTML) written otherwise than the menus show it:
    // "where: what is written (the menus: what they show)".
    void check(const QString& text, const std::string& where, std::vector<std::string>& out) const
    {
        const auto wrong = [&](const QString& written, const QString& shown) {
            out.push_back(where + ": " + written.toStdString() + " (the menus: " + shown.toStdString() + ")");
        };
        const auto shown_key = [](const QString& written) -> QString {
            const QKeySequence key = QKeySequence::fromString(written, QKeySequence::NativeText);
            if (key.count() != 1 || key[0].key() == Qt::Key_unknown)
                return {};
            return key.toString(QKeySequence::NativeText);
        };
        // What a file or the program shows as it is (<code>Del(#0003)</code>) is no key;
        // tags apart, so that "<b>Strg</b>+Klick" is a modifier and a click.
        static const QRegularExpression code(QStringLiteral("<code>.*?</code>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QString html = text;
        html.replace(code, QStringLiteral("\x01"));
        QString plain = html;
        plain.replace(tag, QStringLiteral("\x01"));

        static const QRegularExpression combination(QStringLiteral(
            "(?<![\\w+])((?:(?:Ctrl|Control|Steuerung|Strg|Shift|Umschalt|Alt|Meta)\\+)+[^\\s,;:.()\\x01]+)"));
        for (auto it = combination.globalMatch(plain); it.hasNext();) {
            const QString written = it.next().captured(1);
            const QString shown = shown_key(written);
            if (shown != written)
                wrong(written, shown.isEmpty() ? QStringLiteral("no such key") : shown);
        }
        static const QRegularExpression other_spelling(QStringLiteral(
            "(?<![\\w+])(Escape|Esc-Taste|Eingabetaste|Enter-Taste|Umschalttaste|Strg-Taste|Backspace|Delete|Del|"
            "Insert|Home|End|Page Up|Page Down|PgUp|PgDown|Up|Down|Left|Right|Ctrl|Control|Shift|Space|"
            "Pfeil nach (?:oben|unten|links|rechts))(?![\\w+])"));
        for (auto it = other_spelling.globalMatch(plain); it.hasNext();) {
            const QString written = it.next().captured(1);
            const auto modifier = shown_modifiers_.find(written);
            const QString shown = modifier != shown_modifiers_.end() ? modifier->second : shown_key(written);
            wrong(written, shown.isEmpty() ? QStringLiteral("another name") : shown);
        }
        static const QRegularExpression bold(QStringLiteral("<b>([^<+]+)</b>"));
        for (auto it = bold.globalMatch(html); it.hasNext();) {
            const QString written = it.next().captured(1);
            if (other_spelling.match(written).hasMatch())
                continue; // told above
            const auto modifier = shown_modifiers_.find(written);
            const QString shown = modifier != shown_modifiers_.end() ? modifier->second : shown_key(written);
            if (!shown.isEmpty() && shown != written)
                wrong(written, shown);
        }
    }

private:
    inline static const std::map<QString, Qt::Modifier> modifier_spellings = {
        {QStringLiteral("Ctrl"), Qt::CTRL},      {QStringLiteral("Control"), Qt::CTRL},
        {QStringLiteral("Steuerung"), Qt::CTRL}, {QStringLiteral("Strg"), Qt::CTRL},
        {QStringLiteral("Shift"), Qt::SHIFT},    {QStringLiteral("Umschalt"), Qt::SHIFT},
        {QStringLiteral("Alt"), Qt::ALT},        {QStringLiteral("Meta"), Qt::META},
    };
    std::map<QString, QString> shown_modifiers_;
};

TEST(Translations, GermanTextsWriteEachKeyAsTheMenusShowIt)
{
    if (!in_german_run("GermanTextsWriteEachKeyAsTheMenusShowIt"))
        return;
    const GermanKeys keys;
    ASSERT_EQ(keys.modifiers().toStdString(), "Strg Umschalt Alt Meta")
        << "Qt's German translation, qtbase_de.qm (Debian package qt6-translations-l10n), is not installed";

    // Each kind of key written otherwise is found, and none written as the menus show it.
    {
        std::vector<std::string> found;
        keys.check(QStringLiteral("<b>Ctrl+S</b>, <b>Strg+S</b>, <b>Shift</b>+Klick, <b>Umschalt</b>+Klick, "
                                  "<b>Steuerung</b>+Klick, <b>Escape</b>, <b>Esc</b>, Alt+Down, Alt+Herunter, "
                                  "die Eingabetaste, Home und <b>Ende</b>, (Pfeil nach unten), <b>Datei</b>, "
                                  "Strg+Klick, <b>Return</b>, <b>Bild abwärts</b>, Strg+Umschalt+Z, Page Down, "
                                  "<code>Del(#0003) Home</code>"),
                   "sample", found);
        EXPECT_EQ(found, (std::vector<std::string>{
                             "sample: Ctrl+S (the menus: Strg+S)",
                             "sample: Alt+Down (the menus: Alt+Herunter)",
                             "sample: Strg+Klick (the menus: no such key)",
                             "sample: Shift (the menus: Umschalt)",
                             "sample: Escape (the menus: Esc)",
                             "sample: Eingabetaste (the menus: another name)",
                             "sample: Home (the menus: Pos1)",
                             "sample: Pfeil nach unten (the menus: another name)",
                             "sample: Page Down (the menus: Bild abwärts)",
                             "sample: Steuerung (the menus: Strg)",
                         }));
    }

    std::vector<std::string> found;
    // Every German help page.
    const QString folder = QStringLiteral(":/help/de");
    const QStringList pages = QDir(folder).entryList(QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& name : pages) {
        QFile page(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << name.toStdString();
        keys.check(QString::fromUtf8(page.readAll()), name.toStdString(), found);
    }
    // Every text of the German translation.
    QFile ts(QStringLiteral(VERODYNE_SOURCE_DIR "/translations/verodyne_de.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            (xml.name() == QLatin1String("translation") || xml.name() == QLatin1String("numerusform")))
            if (const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements); !text.isEmpty())
                keys.check(text.toHtmlEscaped(), "verodyne_de.ts \"" + text.toStdString() + "\"", found);
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    std::string all;
    for (const std::string& f : found)
        all += f + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " keys written otherwise than the menus show them:\n" << all;

    // The page of the keys names every key of the menus, as the menus show it.
    const Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    QFile page(QStringLiteral(":/help/de/keys.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString keys_page = QString::fromUtf8(page.readAll());
    std::vector<std::string> missing;
    for (const QAction* a : p.window().findChildren<QAction*>())
        for (const QKeySequence& shortcut : a->shortcuts())
            if (const QString shown = shortcut.toString(QKeySequence::NativeText);
                !keys_page.contains(QStringLiteral("<b>") + shown + QStringLiteral("</b>")))
                missing.push_back(shown.toStdString() + " (" + a->text().toStdString() + ")");
    std::string all_missing;
    for (const std::string& m : missing)
        all_missing += m + "\n";
    EXPECT_TRUE(missing.empty()) << "keys.html does not name:\n" << all_missing;
}

} // namespace
} // namespace verodyne::test
