/*
 * Tests the online version check and its update offer against a local TCP server that stands in
 * for the version server. init builds a fresh server, offer window, check and player before every
 * test, and cleanup tears them down and clears every hook and the endpoint. The message box and
 * URL opener hooks only record their text into m_messages and m_opened, so the tests assert on
 * what would be shown or opened without showing anything. Replies go out one piece at a time, and
 * sendPiece waits for collectedReplyChanged, so the collected text and the offer can be checked
 * after each piece.
 */
#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"
#include "platform/WindowServices.h"
#include "settings/LinkLabel.h"
#include "tests/support/MessageBoxProbe.h"
#include "tests/support/TestEnvironment.h"
#include "update/OnlineUpdates.h"
#include "update/UpdateWindow.h"
#include "update/VersionCheck.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// The exact bytes the check must send, compared whole. The GET line carries the full address of
// the real server, so the request stays the same even when the endpoint points at 127.0.0.1.
const QByteArray ExpectedRequest =
    "GET http://www.harbex.example/Downloads/version.txt HTTP/1.0\r\n"
    "Accept: */*\r\n"
    "Accept: text/html\r\n"
    "\r\n";
// A minimal successful header block. Rows append the revision text to it, so the last three
// characters of the piece are the revision digits.
const QByteArray Headers = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// A version server on 127.0.0.1 that takes one connection, records the request and
// answers only when told to.
class VersionServer : public QObject {
public:
    // Listens on any free port of the loopback address. qFatal stops the whole run if that fails,
    // because no test could connect.
    VersionServer() {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen on 127.0.0.1");
        // Each new connection replaces m_client, so the server follows the latest client only.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            // Appends every read, so received grows across reads, and a second request would spoil
            // the comparison with ExpectedRequest.
            connect(m_client, &QTcpSocket::readyRead, this,
                    [this] { received += m_client->readAll(); });
            // Set when the check drops the connection on its own. The give-up test waits on it.
            connect(m_client, &QTcpSocket::disconnected, this, [this] { clientLeft = true; });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const { return m_client != nullptr; }
    // Needs a connected client, because m_client is null until the first connection arrives. The
    // tests call it only after the request has come in.
    void send(const QByteArray &piece) {
        m_client->write(piece);
        m_client->flush();
    }
    // disconnectFromHost lets pending writes go out first, so a reply sent just before close still
    // arrives ahead of the end of the stream.
    void close() { m_client->disconnectFromHost(); }

    QByteArray received;
    bool clientLeft = false;

private:
    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
};

// The player's side of the check: its revision field and its window.
struct Player {
    // The running revision. Replies of 046, 045 and 044 are read against it as newer, same and
    // older.
    QString revisionField = QStringLiteral("45");
    QWidget window;
};
} // namespace

// Q_OBJECT in a .cpp file needs the moc output included at the file's end.
class TestUpdate : public QObject {
    Q_OBJECT
private:
    QStringList m_messages;
    QStringList m_opened;
    std::unique_ptr<VersionServer> m_server;
    std::unique_ptr<UpdateWindow> m_offer;
    std::unique_ptr<VersionCheck> m_check;
    std::unique_ptr<Player> m_player;

    // The getters read m_player when the check calls them, so a test can change revisionField
    // before starting. timeoutMs is the check's silence limit; the give-up test passes 300.
    void startCheck(quint16 port, int timeoutMs = 5000) {
        VersionCheck::setEndpointForTesting({QStringLiteral("127.0.0.1"), port, timeoutMs});
        m_check->start([this] { return m_player->revisionField; },
                       [this] { return &m_player->window; });
    }

    void connectAndReadRequest() {
        startCheck(m_server->port());
        // QTRY_COMPARE runs the event loop until the whole request has arrived or the default
        // timeout fails the test.
        QTRY_COMPARE(m_server->received, ExpectedRequest);
    }

    // Sends one piece and waits until the check has taken it in.
    void sendPiece(const QByteArray &piece) {
        // The spy exists before the bytes go out, so a fast signal is not missed. wait runs the
        // event loop for up to 5 s.
        QSignalSpy taken(m_check.get(), &VersionCheck::collectedReplyChanged);
        m_server->send(piece);
        QVERIFY(taken.wait(5000));
    }

    // The offer counts as shown only while it is loaded and its window is visible.
    bool offerShown() const { return m_offer->isLoaded() && m_offer->window()->isVisible(); }

private slots:
    // QtTest calls this before every test function and before every data row.
    void init() {
        m_messages.clear();
        m_opened.clear();
        // The second argument is ignored. No modal box appears, so nothing blocks the event loop.
        setMessageBoxHook([this](const QString &text, const QString &) { m_messages << text; });
        setUrlOpenerForTesting([this](const QString &address) { m_opened << address; });
        // The offer is made before the check, because the check is built with a pointer to it.
        m_server = std::make_unique<VersionServer>();
        m_offer = std::make_unique<UpdateWindow>();
        m_check = std::make_unique<VersionCheck>(m_offer.get());
        m_player = std::make_unique<Player>();
    }

    void cleanup() {
        // The check goes first because it holds the offer's pointer. Clearing the hooks and the
        // endpoint keeps one test's settings out of the next.
        m_check.reset();
        m_offer.reset();
        m_server.reset();
        m_player.reset();
        setMessageBoxHook({});
        setUrlOpenerForTesting({});
        VersionCheck::setEndpointForTesting({});
    }

    void theMakersServerIsTheDefault() {
        // A default Endpoint is the real server on port 80.
        const VersionCheck::Endpoint endpoint;
        QCOMPARE(endpoint.host, QStringLiteral("harbex.example"));
        QCOMPARE(endpoint.port, quint16(80));
        QCOMPARE(VersionCheck::request(), ExpectedRequest);
    }

    void requestIsSentOnceAsTheExactBytes() {
        connectAndReadRequest();
        // A short pause gives the check the chance to send anything more. The second comparison
        // then proves the request went out only once, and nothing has been collected because the
        // server sent nothing.
        QTest::qWait(50);
        QCOMPARE(m_server->received, ExpectedRequest);
        QVERIFY(m_check->collectedReply().isEmpty());
    }

    // Each row sends its reply as one piece. Traces: "newer" collects 046, which is 46 and above
    // 45, so the offer shows. "line break" collects "46\n", which trims to 46. "shorter than
    // three" keeps all of "46". With no running revision, 001 is compared against 0. "04a" and the
    // error page's "ml>" are not numbers, so they count as 0.
    void onePiece_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("collected");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer") << Headers + "046"
                               << "45"
                               << "046" << true;
        QTest::newRow("same") << Headers + "045"
                              << "45"
                              << "045" << false;
        QTest::newRow("older") << Headers + "044"
                               << "45"
                               << "044" << false;
        QTest::newRow("ends in a letter") << Headers + "04a"
                                          << "45"
                                          << "04a" << false;
        QTest::newRow("error page")
            << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n<html></html>") << "45"
            << "ml>" << false;
        QTest::newRow("line break after the digits") << Headers + "046\n"
                                                     << "45"
                                                     << "46\n"
                                                     << true;
        QTest::newRow("shorter than three") << QByteArray("46") << "45"
                                            << "46" << true;
        QTest::newRow("no running revision") << Headers + "001"
                                             << ""
                                             << "001" << true;
    }
    void onePiece() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, running);
        QFETCH(QString, collected);
        QFETCH(bool, offered);
        m_player->revisionField = running;
        connectAndReadRequest();
        sendPiece(reply);
        QCOMPARE(m_check->collectedReply(), collected);
        QCOMPARE(offerShown(), offered);
        // The automatic check stays silent whatever the reply.
        QVERIFY(m_messages.isEmpty());
    }

    // The last three characters of each piece are collected, and the whole collection is
    // compared after every piece.
    void severalPieces() {
        connectAndReadRequest();
        sendPiece(Headers);
        // The headers end in "\r\n\r\n", whose last three characters are "\n\r\n". Adding "0"
        // makes the collection trim to 0, which offers nothing. "46" then makes it trim to 046,
        // which is 46.
        QCOMPARE(m_check->collectedReply(), QStringLiteral("\n\r\n"));
        sendPiece("0");
        QVERIFY(!offerShown());
        sendPiece("46");
        QCOMPARE(m_check->collectedReply(), QStringLiteral("\n\r\n046"));
        QVERIFY(offerShown());
    }

    void offerFollowsTheCollectionPieceByPiece() {
        connectAndReadRequest();
        // 12 is below 45.
        sendPiece("12");
        QVERIFY(!offerShown());
        // Only the last three characters of a piece count: "12" + "768" is 12768.
        sendPiece("Revision 768");
        QCOMPARE(m_check->collectedReply(), QStringLiteral("12768"));
        QVERIFY(offerShown());
        // Unloading hides the offer, so the next check shows whether the new collection offers it
        // again.
        m_offer->Unload();
        // 127687 is beyond 16 bits and counts as 0.
        sendPiece("7");
        QVERIFY(!offerShown());
    }

    // Rows fix the parse: surrounding blanks are trimmed, the whole rest must be a signed number
    // that fits in 16 bits, and anything else gives 0. 32767 is kept and 32768 gives 0.
    void revisionNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("padded") << "046" << 46;
        QTest::newRow("largest") << "32767" << 32767;
        QTest::newRow("beyond 16 bits") << "32768" << 0;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("blanks around") << " \r\n46 \n" << 46;
        QTest::newRow("blank inside") << "4 6" << 0;
        QTest::newRow("letter") << "46a" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void revisionNumbers() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(VersionCheck::revisionNumber(text), number);
    }

    // The server's close puts the player's mouse pointer back to the arrow.
    void serverClosingEarlyShowsNothing() {
        // The wait cursor is set first, so its return to the arrow can be seen.
        m_player->window.setCursor(Qt::WaitCursor);
        connectAndReadRequest();
        // Closes before any reply is sent.
        m_server->close();
        QTRY_COMPARE(m_player->window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!m_check->isConnectionOpen());
        QVERIFY(!offerShown());
        QVERIFY(m_messages.isEmpty());
    }

    void refusedConnectionShowsNothing() {
        // The probe picks a free port and is destroyed at the end of its block, so nothing listens
        // there when the check connects.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        startCheck(closedPort);
        QTRY_VERIFY(!m_check->isConnectionOpen());
        QVERIFY(!offerShown());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_check->collectedReply().isEmpty());
    }

    void serverThatNeverClosesIsGivenUp() {
        // A 300 ms limit. The server answers but never closes, so the limit is what ends the
        // connection.
        startCheck(m_server->port(), 300);
        QTRY_COMPARE(m_server->received, ExpectedRequest);
        sendPiece("046");
        // The offer appears from the piece alone, before the connection ends.
        QVERIFY(offerShown());
        // clientLeft turns true only when the check itself drops the connection.
        QTRY_VERIFY(m_server->clientLeft);
        QVERIFY(!m_check->isConnectionOpen());
        QVERIFY(m_messages.isEmpty());
    }

    void updateWindowLayout() {
        QCOMPARE(m_offer->window()->windowTitle(), QStringLiteral("Update Jorvane"));
        QCOMPARE(m_offer->window()->size(), QSize(240, 163));
        QVERIFY(m_offer->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!m_offer->window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!m_offer->window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_offer->downloadButton()->text(), QStringLiteral("Download it Now!"));
        QCOMPARE(m_offer->downloadButton()->geometry(), QRect(8, 72, 105, 25));
        QCOMPARE(m_offer->laterButton()->text(), QStringLiteral("No .. Maybe later."));
        QCOMPARE(m_offer->laterButton()->geometry(), QRect(128, 72, 105, 25));
        QCOMPARE(m_offer->offerLabel()->text(),
                 QStringLiteral("There is a new version of Jorvane 2000 available!  Would you "
                                "like to acquire this update now?"));
        QCOMPARE(m_offer->thanksLabel()->text(), QStringLiteral("Thanks for choosing Jorvane!"));
        QCOMPARE(m_offer->linkHintLabel()->text(),
                 QStringLiteral("Click the Link for more information"));
        QCOMPARE(m_offer->webAddressLink()->text(), QStringLiteral("www.harbex.example"));
        QVERIFY(m_offer->webAddressLink()->font().bold());
    }

    // The link is dark blue at rest and red under the pointer. The point (4,150) in the offer
    // window lies away from the link. A click on the link records no address.
    void linkTurnsRedUnderTheMouse() {
        m_offer->Show();
        LinkLabel *link = m_offer->webAddressLink();
        const QColor rest = link->palette().color(QPalette::WindowText);
        QCOMPARE(rest, QColor(0, 0, 0xC0));
        QTest::mouseMove(link, QPoint(5, 5));
        QTRY_COMPARE(link->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
        QTest::mouseMove(m_offer->window(), QPoint(4, 150));
        QTRY_COMPARE(link->palette().color(QPalette::WindowText), rest);
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
    }

    void downloadOpensTheAddressAndSendsThePlayerToTheTray() {
        m_player->window.show();
        // The offer gets a getter for the player window, which the download step hides and
        // minimizes.
        m_offer->setPlayerWindow([this] { return &m_player->window; });
        m_offer->Show();
        QTest::mouseClick(m_offer->downloadButton(), Qt::LeftButton);
        QCOMPARE(m_opened,
                 QStringList{QStringLiteral("http://www.harbex.example/Downloads/jorvane1.exe")});
        QVERIFY(!m_offer->isLoaded());
        QVERIFY(!m_player->window.isVisible());
        QVERIFY(m_player->window.windowState().testFlag(Qt::WindowMinimized));
        QCOMPARE(m_messages, QStringList{QStringLiteral("Jorvane will now minimize to System "
                                                        "tray, Double-Click in it's icon to "
                                                        "maximize.")});
    }

    void laterOnlyCloses() {
        m_player->window.show();
        m_offer->setPlayerWindow([this] { return &m_player->window; });
        m_offer->Show();
        QTest::mouseClick(m_offer->laterButton(), Qt::LeftButton);
        QVERIFY(!m_offer->isLoaded());
        QVERIFY(m_player->window.isVisible());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_messages, QStringList{QStringLiteral("You'll be reminded again later.")});
    }

    // The check the user asks for tells every outcome: the offer for a higher revision, a
    // message otherwise, naming a server that was never reached as such.
    void requestedCheckTellsTheOutcome_data() {
        // server picks the endpoint: "answers" uses m_server, "refuses" uses a port with no
        // listener, "unknown" uses a name in the reserved .invalid domain, and "silent" uses
        // m_server, which sends nothing until the limit. Only "answers" rows carry a reply.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer") << "answers" << Headers + "046" << true << "";
        QTest::newRow("same") << "answers" << Headers + "045" << false << noUpdatesMessage();
        QTest::newRow("not a number")
            << "answers" << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n<html></html>") << false
            << noUpdatesMessage();
        QTest::newRow("refused") << "refuses" << QByteArray() << false
                                 << serverUnreachableMessage();
        QTest::newRow("unknown name")
            << "unknown" << QByteArray() << false << serverUnreachableMessage();
        QTest::newRow("silent until the limit")
            << "silent" << QByteArray() << false << serverUnreachableMessage();
    }
    void requestedCheckTellsTheOutcome() {
        QFETCH(QString, server);
        QFETCH(QByteArray, reply);
        QFETCH(bool, offered);
        QFETCH(QString, message);
        QString host = QStringLiteral("127.0.0.1");
        quint16 port = m_server->port();
        if (server == QLatin1String("refuses")) {
            // The probe dies at the end of this block, leaving the port closed.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        } else if (server == QLatin1String("unknown")) {
            host = QStringLiteral("no-such-host.invalid");
        }
        constexpr int silenceLimitMs = 300;
        VersionCheck::setEndpointForTesting({host, port, silenceLimitMs});
        m_player->window.show();
        // The call creates a VersionCheck as a child of the offer, which findChild locates.
        checkForUpdatesOnRequest(&m_player->window, m_offer.get(),
                                 [this] { return m_player->revisionField; });
        auto *check = m_offer->findChild<VersionCheck *>();
        QVERIFY(check);
        QSignalSpy finished(check, &VersionCheck::finished);
        // The reply is sent and the stream ended, so the check reads the whole reply. Rows without
        // a reply finish by refusal, by a failed lookup or by the silence limit.
        if (!reply.isEmpty()) {
            QTRY_COMPARE(m_server->received, ExpectedRequest);
            m_server->send(reply);
            m_server->close();
        }
        QVERIFY(finished.wait(5000));
        QCOMPARE(offerShown(), offered);
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
        // Every outcome leaves the connection closed.
        QVERIFY(!check->isConnectionOpen());
    }

    // A second request while the first runs replaces it: one answer, one connection.
    void requestedCheckAnswersOnceWhenAskedTwice() {
        VersionCheck::setEndpointForTesting({QStringLiteral("127.0.0.1"), m_server->port(), 5000});
        const auto revision = [this] {
            return m_player->revisionField;
        };
        // The second call replaces the first. A single child remains, and one "no updates" message
        // follows the one reply.
        checkForUpdatesOnRequest(nullptr, m_offer.get(), revision);
        checkForUpdatesOnRequest(nullptr, m_offer.get(), revision);
        QCOMPARE(m_offer->findChildren<VersionCheck *>().size(), 1);
        QTRY_COMPARE(m_server->received, ExpectedRequest);
        m_server->send(Headers + "045");
        m_server->close();
        QTRY_COMPARE(m_messages, QStringList{noUpdatesMessage()});
    }

    // Its message belongs to the window it was asked from and stays above it.
    void requestedCheckMessageBelongsToItsWindow() {
        // The probe is opened and closed explicitly to get a port with no listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        VersionCheck::setEndpointForTesting({QStringLiteral("127.0.0.1"), closedPort, 5000});
        m_player->window.show();
        // Records the message box shown while the lambda runs: its owner, whether it stays on top,
        // and its text. The revision getter is empty, because a refused connection gives nothing
        // to compare.
        const ShownMessageBox box = whileMessageBoxShows([this] {
            checkForUpdatesOnRequest(&m_player->window, m_offer.get(), {});
            // The wait runs inside the lambda, so the box appears while it is being recorded.
            QSignalSpy finished(m_offer->findChild<VersionCheck *>(), &VersionCheck::finished);
            QVERIFY(finished.wait(5000));
        });
        QVERIFY(box.shown);
        QCOMPARE(box.owner, &m_player->window);
        QVERIFY(box.onTop);
        QCOMPARE(box.text, serverUnreachableMessage());
    }

    void openWebAddressTakesWebAddressesOnly() {
        // Only the https address with a host reaches the opener. A bare path, a file address and
        // an http address with no host are all dropped.
        openWebAddress(nullptr, QStringLiteral("https://www.harbex.example/"));
        openWebAddress(nullptr, QStringLiteral("/usr/bin/true"));
        openWebAddress(nullptr, QStringLiteral("file:///usr/bin/true"));
        openWebAddress(nullptr, QStringLiteral("http://"));
        QCOMPARE(m_opened, QStringList{QStringLiteral("https://www.harbex.example/")});
    }
};

JORVANE_TEST_MAIN(TestUpdate)
#include "test_update.moc"
