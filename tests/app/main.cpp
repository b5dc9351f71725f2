// One application object serves every run of the program in this test process.

#include "app/dialogs/message_box.hpp"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No box is ever left waiting for a person: each is answered at once, and recorded.
    verodyne::app::message_box::set_next_answer(QMessageBox::NoButton);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
