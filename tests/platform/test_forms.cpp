#include "platform/CommonDialog.h"
#include "platform/Form.h"
#include "platform/SkinPicture.h"
#include "tests/support/TestEnvironment.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace {
// A window with one text field whose design text is "design", and a load step that
// counts its runs.
class frmSample : public Form {
public:
    QLineEdit *Text1() {
        window();
        return m_text1;
    }
    int loads = 0;
    bool refuseClose = false;

protected:
    void createControls(FormWindow *window) override {
        window->resize(100, 50);
        m_text1 = new QLineEdit(QStringLiteral("design"), window);
    }
    void forgetControls() override { m_text1 = nullptr; }
    void Form_Load() override { ++loads; }
    void Form_Unload(bool &cancel) override { cancel = refuseClose; }

private:
    QLineEdit *m_text1 = nullptr;
};
} // namespace

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void firstUseCreatesHiddenAndLoadsOnce() {
        frmSample form;
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.Text1()->text(), QStringLiteral("design"));
        QVERIFY(form.isLoaded());
        QVERIFY(!form.window()->isVisible());
        form.Text1()->setText(QStringLiteral("changed"));
        QCOMPARE(form.Text1()->text(), QStringLiteral("changed"));
        QCOMPARE(form.loads, 1);
    }

    void closeDestroysControlsAndNextUseStartsAfresh() {
        frmSample form;
        form.Show();
        form.Text1()->setText(QStringLiteral("changed"));
        QVERIFY(form.window()->close());
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.Text1()->text(), QStringLiteral("design"));
        QCOMPARE(form.loads, 2);
    }

    void cancelledCloseKeepsTheWindow() {
        frmSample form;
        form.Show();
        form.refuseClose = true;
        QVERIFY(!form.window()->close());
        QVERIFY(form.isLoaded());
        QCOMPARE(form.loads, 1);
    }

    // A picture hidden by its own press handler still gets the release, and a picture
    // that is not shown lets the press through to the one beneath.
    void pressedPicturePattern() {
        QWidget parent;
        parent.resize(40, 40);
        auto *pressed = new SkinPicture(QStringLiteral("PlaySel"), &parent);
        auto *normal = new SkinPicture(QStringLiteral("Play1"), &parent);
        pressed->setGeometry(0, 0, 20, 20);
        normal->setGeometry(0, 0, 20, 20);
        pressed->setShown(false);
        QStringList log;
        connect(normal, &SkinPicture::mousePressed, [&] {
            log << "down";
            normal->setShown(false);
            pressed->setShown(true);
        });
        connect(normal, &SkinPicture::mouseReleased, [&] {
            log << "up";
            pressed->setShown(false);
            normal->setShown(true);
        });
        connect(pressed, &SkinPicture::mousePressed, [&] { log << "pressed-picture down"; });
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mousePress(parent.windowHandle(), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!normal->isShown());
        QVERIFY(pressed->isShown());
        QTest::mouseRelease(parent.windowHandle(), Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(log, QStringList({"down", "up"}));
        QVERIFY(normal->isShown());
        QVERIFY(!pressed->isShown());
    }

    void dialogFiltersMatchAnyCase() {
        QCOMPARE(CommonDialog::qtFilter(QStringLiteral("WAV Files|*.WAV|ALL Files|*.*")),
                 QStringLiteral("WAV Files (*.WAV *.wav);;ALL Files (*.*)"));
    }

    void cancelledDialogKeepsFileName() {
        CommonDialog dialog;
        dialog.setFileName(QStringLiteral("/music/a.mp3"));
        CommonDialog::setScriptForTesting(
            [](const CommonDialog &, CommonDialog::Mode) { return std::optional<QString>(); });
        QVERIFY(!dialog.ShowOpen(nullptr));
        QCOMPARE(dialog.fileName(), QStringLiteral("/music/a.mp3"));
        CommonDialog::setScriptForTesting([](const CommonDialog &, CommonDialog::Mode) {
            return std::optional<QString>(QStringLiteral("/music/b.mp3"));
        });
        QVERIFY(dialog.ShowOpen(nullptr));
        QCOMPARE(dialog.fileName(), QStringLiteral("/music/b.mp3"));
        CommonDialog::setScriptForTesting({});
    }
};

JORVANE_TEST_MAIN(TestForms)
#include "test_forms.moc"
