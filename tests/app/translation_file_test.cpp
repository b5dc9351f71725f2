// SPDX-License-Identifier: GPL-3.0-or-later
// The translation files against the template the build gathers (translations/verodyne.ts
// in the build folder): a translation holds every text of the template, finished, with
// the template's placeholders and a mnemonic where the text has one.

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// What read_ts keeps of one message. The numerus flag decides which of the two text members is
// filled; the other stays empty.
struct Message {
    bool numerus = false;
    // Also set for messages marked vanished or obsolete, so such an entry does not count as a
    // translation.
    bool unfinished = false;
    QString text;          // a message without plural forms
    QStringList forms;     // a message with them
};

// Context and source.
using Key = std::pair<QString, QString>;
using Messages = std::map<Key, Message>;

// The messages of a .ts file's text; `error` tells what could not be read.
Messages read_ts(const QByteArray& bytes, QString& error)
{
    // Reads the file in one pass. The context, key and message below carry over from element to
    // element, so the code relies on the order of a .ts file: the context's name first, then each
    // message with its source before its translation.
    Messages out;
    QXmlStreamReader xml(bytes);
    QString context;
    Key key;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            // A context without a name must not take over the name of the one before.
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starts afresh, so that no flag or text of the message before is carried over.
            message = Message{};
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            // From here on the key is complete, and the translation and its plural forms are
            // stored under it. The reader has already turned "&amp;" into "&", so keys hold the
            // plain text.
            key = {context, xml.readElementText()};
        } else if (name == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            message.unfinished = type == QLatin1String("unfinished") || type == QLatin1String("vanished") ||
                                 type == QLatin1String("obsolete");
            // With child elements inside, readElementText would raise an error. A plural message
            // is therefore left unread here, and the loop comes to its numerusform elements next.
            if (!message.numerus)
                message.text = xml.readElementText();
            // Stored before any plural form is read; the forms are then added to this entry in the
            // map and not to the local message. As this assigns, a repeated key starts again with
            // no forms.
            out[key] = message;
        } else if (name == QLatin1String("numerusform")) {
            out[key].forms << xml.readElementText();
        }
    }
    // The error is written only on failure, so the caller must pass in an empty text. The messages
    // read up to the fault are still returned.
    if (xml.hasError())
        error = xml.errorString();
    return out;
}

// The positional placeholders of a text (%1 to %99, with or without L).
std::set<QString> placeholders(const QString& text)
{
    // Only the number is captured, so %1 and %L1 count as the same placeholder, and %n is not one.
    // As a set, the result ignores order and repeats: "%1 gelöscht, %1 eingefügt" gives {1}, where
    // its source gives {1, 2}.
    static const QRegularExpression marker(QStringLiteral("%L?([1-9][0-9]?)"));
    std::set<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

bool has_count(const QString& text)
{
    return text.contains(QLatin1String("%n")) || text.contains(QLatin1String("%Ln"));
}

// The number of mnemonic marks: single '&'s, not the "&&" of a shown ampersand.
int mnemonics(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('&')) {
            // Steps over the second '&' of a pair, so "&&" adds nothing, while "&Stop" gives 1. A
            // lone '&' at the very end counts as a mark.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                ++i;
            else
                ++n;
        }
    return n;
}

// What is wrong with `translation` against `template_`, for a language with `forms` plural
// forms: one line each, empty when nothing is.
std::vector<std::string> problems(const Messages& template_, const Messages& translation, int forms)
{
    // Goes through the template, so a text that only the translation holds is not reported. The
    // map sorts by context and then source, which fixes the order of the lines: a source starting
    // with "%" comes before one starting with "&".
    std::vector<std::string> out;
    for (const auto& [key, source] : template_) {
        const std::string where = key.first.toStdString() + " \"" + key.second.toStdString() + "\"";
        const auto it = translation.find(key);
        if (it == translation.end()) {
            out.push_back(where + ": missing");
            continue;
        }
        const Message& m = it->second;
        if (m.unfinished) {
            out.push_back(where + ": unfinished");
            // A missing, unfinished or wrongly formed message gets this one line and no more. The
            // checks on the texts below can add several lines for one message.
            continue;
        }
        // A message without plural forms becomes a list of one, so the loop below serves both
        // kinds.
        const QStringList texts = source.numerus ? m.forms : QStringList{m.text};
        // The template decides whether a text has plural forms. The translation must agree, and
        // for a plural text it must have exactly the number of forms of its language.
        if (source.numerus != m.numerus || (source.numerus && m.forms.size() != forms)) {
            out.push_back(where + ": not the language's plural forms");
            continue;
        }
        for (qsizetype f = 0; f < texts.size(); ++f) {
            const QString& t = texts[f];
            if (t.isEmpty()) {
                out.push_back(where + ": empty");
                // An empty text would also fail the checks below, so it is reported once and left.
                continue;
            }
            // Compared with the source text in the key, as the template's own translations may be
            // empty.
            if (placeholders(t) != placeholders(key.second))
                out.push_back(where + ": placeholders differ in \"" + t.toStdString() + "\"");
            // The form for one may spell the count out ("One page"); the others show it.
            if (source.numerus && f > 0 && has_count(key.second) && !has_count(t))
                out.push_back(where + ": no count in \"" + t.toStdString() + "\"");
            // A source with one or more marks asks for exactly one in the translation, and a
            // source without any asks for none. "Anhalten" for "&Stop" has 0 where 1 is wanted.
            if (mnemonics(t) != std::min(mnemonics(key.second), 1))
                out.push_back(where + ": mnemonic in \"" + t.toStdString() + "\"");
        }
    }
    return out;
}

Messages read_file(const QString& path)
{
    QFile file(path);
    // Not an ASSERT, which can't be used in a function that returns a value. After a failure the
    // test goes on with whatever was read.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString error;
    Messages m = read_ts(file.readAll(), error);
    EXPECT_TRUE(error.isEmpty()) << path.toStdString() << ": " << error.toStdString();
    return m;
}

QByteArray ts(const char* messages)
{
    // Puts the messages into a single context, whose name starts each expected problem line below.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">\n"
                      "<context>\n<name>verodyne::app</name>\n") +
           messages + "</context>\n</TS>\n";
}

TEST(TranslationFiles, EachFaultOfATranslationIsFound)
{
    // One message for each kind of check: a mnemonic, numbered placeholders and a count with
    // plural forms. All are unfinished, which does no harm, since problems looks at that flag only
    // in the translation.
    const char* source = "<message><source>&amp;Stop</source><translation type=\"unfinished\"></translation></message>"
                         "<message><source>%1 deleted, %2 inserted</source><translation type=\"unfinished\"></translation></message>"
                         "<message numerus=\"yes\"><source>%Ln page(s)</source><translation type=\"unfinished\"></translation></message>";
    const struct {
        const char* name;
        const char* messages;
        // In the order problems gives them, sorted by source and not by their place in the XML.
        std::vector<std::string> expected;
    } cases[] = {
        {"complete",
         "<message><source>&amp;Stop</source><translation>An&amp;halten</translation></message>"
         "<message><source>%1 deleted, %2 inserted</source><translation>%1 gelöscht, %2 eingefügt</translation></message>"
         "<message numerus=\"yes\"><source>%Ln page(s)</source><translation><numerusform>Eine Seite</numerusform>"
         "<numerusform>%Ln Seiten</numerusform></translation></message>",
         {}},
        {"unfinished and missing",
         "<message><source>&amp;Stop</source><translation type=\"unfinished\">An&amp;halten</translation></message>"
         "<message numerus=\"yes\"><source>%Ln page(s)</source><translation><numerusform>Eine Seite</numerusform>"
         "<numerusform>%Ln Seiten</numerusform></translation></message>",
         {"verodyne::app \"%1 deleted, %2 inserted\": missing", "verodyne::app \"&Stop\": unfinished"}},
        {"a placeholder, a count and a mnemonic lost",
         "<message><source>&amp;Stop</source><translation>Anhalten</translation></message>"
         "<message><source>%1 deleted, %2 inserted</source><translation>%1 gelöscht, %1 eingefügt</translation></message>"
         "<message numerus=\"yes\"><source>%Ln page(s)</source><translation><numerusform>Eine Seite</numerusform>"
         "<numerusform>Seiten</numerusform></translation></message>",
         {"verodyne::app \"%1 deleted, %2 inserted\": placeholders differ in \"%1 gelöscht, %1 eingefügt\"",
          "verodyne::app \"%Ln page(s)\": no count in \"Seiten\"", "verodyne::app \"&Stop\": mnemonic in \"Anhalten\""}},
        {"one plural form",
         "<message><source>&amp;Stop</source><translation>An&amp;halten</translation></message>"
         "<message><source>%1 deleted, %2 inserted</source><translation>%1 gelöscht, %2 eingefügt</translation></message>"
         "<message numerus=\"yes\"><source>%Ln page(s)</source><translation><numerusform>%Ln Seiten</numerusform>"
         "</translation></message>",
         {"verodyne::app \"%Ln page(s)\": not the language's plural forms"}},
    };
    QString error;
    const Messages template_ = read_ts(ts(source), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(template_.size(), 3u);
    for (const auto& c : cases) {
        const Messages translation = read_ts(ts(c.messages), error);
        ASSERT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        // The whole lists are compared, so a problem too many fails the case as well as one too
        // few. The 2 is the number of forms in the samples' language, German.
        EXPECT_EQ(problems(template_, translation, 2), c.expected) << c.name;
    }
}

// Every language but English, which holds only the plural forms of the counts, is
// complete; German has a form for one and one for many.
TEST(TranslationFiles, EveryTextOfTheTemplateIsTranslated)
{
    const Messages template_ = read_file(QStringLiteral(VERODYNE_TRANSLATION_TEMPLATE));
    // An empty or cut-off template would have nothing to miss, and the test would pass without
    // checking a thing.
    ASSERT_GT(template_.size(), 100u);
    const struct {
        const char* language;
        // Must match the number of numerusform elements that each plural message of the language
        // holds.
        int forms;
    } languages[] = {{"de", 2}};
    for (const auto& l : languages) {
        const QString path = QStringLiteral(VERODYNE_SOURCE_DIR "/translations/verodyne_%1.ts").arg(QLatin1String(l.language));
        const std::vector<std::string> found = problems(template_, read_file(path), l.forms);
        // All problems are joined into one failure message, so a single run shows everything left
        // to translate.
        std::string all;
        for (const std::string& p : found)
            all += p + "\n";
        EXPECT_TRUE(found.empty()) << path.toStdString() << ":\n" << all;
    }
}

} // namespace
