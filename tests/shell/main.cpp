// One application object serves every run of the program in this test process.

#include <gtest/gtest.h>

#include "pm/testing.hpp"

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No box is ever left waiting for a person: each takes its scripted answer or its
    // default button, and is recorded.
    pm::testing::script_message_boxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
