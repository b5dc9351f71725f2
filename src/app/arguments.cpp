// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/arguments.hpp"

#include "app/command_line.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace verodyne::app {

// Two readings of the same argv are combined here: Qt's parser decides which options are set,
// while command_line_names picks the names out of the raw bytes. Help is tested first, then
// version, then the parse error, and each returns early with names left empty and compare false.
Arguments read_arguments(int argc, const char* const* argv, bool strict)
{
    // The parser takes the first word as the program's name and skips it, so this fixed word fills
    // the place of argv[0].
    QStringList words{QStringLiteral("verodyne")};
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption compare(QStringList{QStringLiteral("C"), QStringLiteral("compare")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(compare);
    parser.addPositionalArgument(QStringLiteral("OLD"), QString());
    parser.addPositionalArgument(QStringLiteral("NEW"), QString());
    parser.addPositionalArgument(QStringLiteral("MODE"), QString());
    // parse() reports failure by returning false and leaves the process running, unlike process(),
    // which would exit.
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
        a.error = parser.errorText().toStdString();
        return a;
    }
    // The names as bytes, exactly as given: a name need not be text in any encoding.
    a.names = command_line_names(argc, argv);
    a.compare = parser.isSet(compare);
    return a;
}

} // namespace verodyne::app
