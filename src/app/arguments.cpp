// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/arguments.hpp"

#include "app/command_line.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <initializer_list>
#include <string_view>

namespace verodyne::app {

namespace {

// Why the parser refused the command line, in the form verodyne-cli tells it: the first
// option it does not know as typed ("unknown option '--bogus'", without any "=value"), or
// the first of its own given a value ("option '--compare' takes no value"). A name takes one
// dash or two, as the parser reads it.
std::string refusal(int argc, const char* const* argv, std::initializer_list<const QCommandLineOption*> own,
                    const QCommandLineOption& valued, const QCommandLineParser& parser)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--")
            break;
        if (word.size() < 2 || word[0] != '-')
            continue;
        const std::string_view typed = word.substr(0, word.find('='));
        const std::string_view name = typed.substr(typed.rfind("--", 0) == 0 ? 2 : 1);
        const QString asked = QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
        bool known = false;
        for (const QCommandLineOption* option : own)
            known = known || option->names().contains(asked);
        if (!known)
            return "unknown option '" + std::string(typed) + "'";
        if (valued.names().contains(asked)) {
            if (typed.size() == word.size() && i + 1 >= argc)
                return "option '" + std::string(typed) + "' requires a value";
            if (typed.size() == word.size())
                ++i; // its value
            continue;
        }
        if (typed.size() < word.size())
            return "option '" + std::string(typed) + "' takes no value";
    }
    return parser.errorText().toStdString(); // none of the above: the parser's own words
}

} // namespace

Arguments read_arguments(int argc, const char* const* argv, bool strict)
{
    QStringList words{QStringLiteral("verodyne")};
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption compare(QStringList{QStringLiteral("C"), QStringLiteral("compare")});
    const QCommandLineOption text(QStringLiteral("text"));
    const QCommandLineOption hex(QStringLiteral("hex"));
    const QCommandLineOption checksum(QStringLiteral("checksum"));
    const QCommandLineOption merge(QStringLiteral("merge"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("FILE"));
    for (const QCommandLineOption* o : {&help, &version, &compare, &text, &hex, &checksum, &merge, &output})
        parser.addOption(*o);
    parser.addPositionalArgument(QStringLiteral("OLD"), QString());
    parser.addPositionalArgument(QStringLiteral("NEW"), QString());
    parser.addPositionalArgument(QStringLiteral("MODE"), QString());
    const bool parsed = parser.parse(words);

    Arguments a;
    if (parser.isSet(help)) {
        a.action = Arguments::Action::help;
        return a;
    }
    if (parser.isSet(version)) {
        a.action = Arguments::Action::version;
        return a;
    }
    if (!parsed && strict) {
        a.action = Arguments::Action::error;
        a.error = refusal(argc, argv, {&help, &version, &compare, &text, &hex, &checksum, &merge, &output}, output,
                          parser);
        return a;
    }
    // The names as bytes, exactly as given: a name need not be text in any encoding. The
    // word after -o is its value, not a name.
    a.names = command_line_names(argc, argv, {"-o", "--output", "-output"});
    a.compare = parser.isSet(compare);
    a.merge = parser.isSet(merge);
    if (parser.isSet(output)) {
        const QByteArray value = parser.value(output).toLocal8Bit();
        a.output.assign(value.constData(), static_cast<std::size_t>(value.size()));
    }
    const std::pair<const QCommandLineOption*, Mode> modes[] = {
        {&text, Mode::text}, {&hex, Mode::hex}, {&checksum, Mode::checksum}};
    for (const auto& [option, mode] : modes)
        if (parser.isSet(*option))
            a.mode = mode;
    if (strict && a.merge && a.names.size() != 3) {
        a.action = Arguments::Action::error;
        a.error = "--merge takes three names: MINE OLDER YOURS";
    }
    return a;
}

} // namespace verodyne::app
