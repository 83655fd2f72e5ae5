#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// Points HOME and the XDG folders at a fresh temporary folder for the life of the
// test process, so that no test reads or writes the real user's settings. The sound
// server (PULSE_SERVER) is left as the test script set it.
class TestEnvironment {
public:
    TestEnvironment();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Like QTEST_MAIN, but isolates the environment before the application exists.
#define JORVANE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv) {                                                              \
        TestEnvironment environment;                                                               \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
