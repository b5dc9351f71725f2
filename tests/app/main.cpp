// SPDX-License-Identifier: GPL-3.0-or-later
// One application object serves every run of the program in this test process.

#include "app/application.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/help/help.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The suite reads the program's English texts whatever the user's language; a test
    // that runs it again in another language names that one in VERODYNE_TEST_LANGUAGE.
    const QByteArray language = qgetenv("VERODYNE_TEST_LANGUAGE");
    qputenv("LANGUAGE", language.isEmpty() ? QByteArray("en") : language);
    QApplication app(argc, argv);
    // Its numbers too are written as that language's main locale writes them.
    QLocale::setDefault(language.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                           : QLocale(QString::fromLatin1(language)));
    verodyne::app::name_application();
    // The program's English translation (its plural forms) and the user's, as the program loads them.
    const verodyne::app::Translations translations;
    // No box is ever left waiting for a person: each is answered at once, and recorded.
    verodyne::app::message_box::set_next_answer(QMessageBox::NoButton);
    std::vector<verodyne::app::message_box::Shown> boxes;
    verodyne::app::message_box::record_into(&boxes);
    // Every help request is kept for the tests to look at.
    std::vector<verodyne::app::HelpPanel> help_requests;
    verodyne::app::help::record_requests(&help_requests);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    verodyne::app::help::record_requests(nullptr);
    verodyne::app::message_box::record_into(nullptr);
    return status;
}
