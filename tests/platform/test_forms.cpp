#include "platform/CommonDialog.h"
#include "platform/Form.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "tests/support/MessageBoxProbe.h"
#include "tests/support/TestEnvironment.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>

namespace {
// A window with one text field whose design text is "design", and a load step that
// counts its runs.
class SampleForm : public Form {
public:
    QLineEdit *Text1() {
        window();
        return m_text1;
    }
    int loads = 0;
    bool refuseClose = false;
    QRect place{0, 0, 100, 50};

protected:
    void createControls(FormWindow *window) override {
        window->setGeometry(place);
        m_text1 = new QLineEdit(QStringLiteral("design"), window);
    }
    void forgetControls() override { m_text1 = nullptr; }
    void onLoad() override { ++loads; }
    void onCloseRequest(bool &cancel) override { cancel = refuseClose; }

private:
    QLineEdit *m_text1 = nullptr;
};
} // namespace

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void firstUseCreatesHiddenAndLoadsOnce() {
        SampleForm form;
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.Text1()->text(), QStringLiteral("design"));
        QVERIFY(form.isLoaded());
        QVERIFY(!form.window()->isVisible());
        form.Text1()->setText(QStringLiteral("changed"));
        QCOMPARE(form.Text1()->text(), QStringLiteral("changed"));
        QCOMPARE(form.loads, 1);
    }

    void closeDestroysControlsAndNextUseStartsAfresh() {
        SampleForm form;
        form.Show();
        form.Text1()->setText(QStringLiteral("changed"));
        QVERIFY(form.window()->close());
        QVERIFY(!form.isLoaded());
        QCOMPARE(form.Text1()->text(), QStringLiteral("design"));
        QCOMPARE(form.loads, 2);
    }

    void cancelledCloseKeepsTheWindow() {
        SampleForm form;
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

    // A window placed partly or wholly off the screen comes up inside its available area,
    // moved no further than needed: its frame touches the given edges of the area, and
    // on an axis with no edge to touch it keeps its place. One larger than the area keeps
    // its top-left corner inside.
    void shownWindowsLieOnTheScreen_data() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("place");
        QTest::addColumn<Qt::Edges>("touching");
        QTest::newRow("inside stays")
            << QRect(area.topLeft() + QPoint(10, 20), QSize(100, 50)) << Qt::Edges();
        QTest::newRow("past the bottom right")
            << QRect(area.bottomRight() - QPoint(40, 10), QSize(100, 50))
            << (Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("above and left") << QRect(area.topLeft() - QPoint(300, 30), QSize(100, 50))
                                        << (Qt::LeftEdge | Qt::TopEdge);
        QTest::newRow("beyond the right only")
            << QRect(area.topRight() + QPoint(500, 60), QSize(100, 50)) << Qt::Edges(Qt::RightEdge);
        QTest::newRow("larger than the screen")
            << QRect(area.topLeft() + QPoint(50, 50), area.size() + QSize(200, 100))
            << (Qt::LeftEdge | Qt::TopEdge);
    }
    void shownWindowsLieOnTheScreen() {
        QFETCH(QRect, place);
        QFETCH(Qt::Edges, touching);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        SampleForm form;
        form.place = place;
        // A second show after a move off the screen brings the window back in as well.
        for (int show = 0; show < 2; ++show) {
            form.Show();
            const QRect frame = form.window()->frameGeometry();
            const QRect client = form.window()->geometry();
            if (frame.width() <= area.width())
                QVERIFY(area.contains(frame));
            if (touching & Qt::LeftEdge)
                QCOMPARE(frame.left(), area.left());
            else if (touching & Qt::RightEdge)
                QCOMPARE(frame.right(), area.right());
            else
                QCOMPARE(client.left(), place.left());
            if (touching & Qt::TopEdge)
                QCOMPARE(frame.top(), area.top());
            else if (touching & Qt::BottomEdge)
                QCOMPARE(frame.bottom(), area.bottom());
            else
                QCOMPARE(client.top(), place.top());
            form.Hide();
            form.window()->setGeometry(place);
        }
    }

    // A message box belongs to its owner's window: centred on it and above it even when
    // the owner stays on top; without a shown owner it is still kept on top.
    void messageBoxesComeUpOverTheirOwner() {
        SampleForm owner;
        owner.place = QRect(40, 60, 400, 300);
        owner.Show();
        MakeTopmost(owner.window());
        const ShownMessageBox box = whileMessageBoxShows([&] {
            showMessageBox(owner.window(), QStringLiteral("Text"), QStringLiteral("Title"));
        });
        QVERIFY(box.shown);
        QCOMPARE(box.owner, owner.window());
        QVERIFY(box.onTop);
        QVERIFY((box.frame.center() - owner.window()->frameGeometry().center()).manhattanLength() <=
                2);
        QCOMPARE(box.text, QStringLiteral("Text"));
        QCOMPARE(box.title, QStringLiteral("Title"));

        owner.Hide();
        const ShownMessageBox alone =
            whileMessageBoxShows([&] { showMessageBox(owner.window(), QStringLiteral("Text")); });
        QVERIFY(alone.shown);
        QVERIFY(alone.owner != owner.window());
        QVERIFY(alone.onTop);
        QCOMPARE(alone.title, applicationTitle());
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
