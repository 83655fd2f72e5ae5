#include "app/Jorvane.h"

#include "player/PlayerWindow.h"
#include "desktop/EngineWatch.h"
#include "desktop/MprisService.h"
#include "engine/AbstractMp3Play.h"
#include "engine/Mp3Enc.h"
#include "engine/Mp3Play.h"
#include "settings/Mp3Association.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"
#include "tools/DecoderWindow.h"
#include "tools/EncoderWindow.h"
#include "tools/PropertiesWindow.h"
#include "update/VersionCheck.h"
#include "update/UpdateWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QWidget>

namespace {
Jorvane *current = nullptr;

std::function<void()> &terminator() {
    static std::function<void()> t;
    return t;
}
} // namespace

Jorvane::Jorvane(std::unique_ptr<AbstractMp3Play> engine, const QString &commandLine,
                 QObject *parent)
    : QObject(parent), m_commandLine(commandLine) {
    Q_ASSERT(!current);
    auto watch = std::make_unique<EngineWatch>(std::move(engine));
    m_watch = watch.get();
    m_engine = std::move(watch);
    // The windows reach each other through jorvane() from their constructors on.
    current = this;
    m_pref = std::make_unique<PreferencesWindow>();
    m_shade = std::make_unique<StripWindow>();
    m_update = std::make_unique<UpdateWindow>();
    m_player = std::make_unique<PlayerWindow>();
    m_pref->setTarget(m_player.get());
    m_update->setPlayerWindow([this] { return m_player->window(); });
    connectToolWindows();
}

void Jorvane::connectToolWindows() {
    PlayerWindow *player = m_player.get();
    m_encoder = std::make_unique<EncoderWindow>();
    m_decoder = std::make_unique<DecoderWindow>();
    m_tags = std::make_unique<PropertiesWindow>();
    m_encoder->setEngineFactory([] { return std::make_unique<Mp3Enc>(); });
    m_decoder->setEngineFactory([] { return std::make_unique<Mp3Play>(); });
    m_tags->setPlayerEngine(m_engine.get());

    const auto fileMenu = [player](QPoint) {
        player->popup(player->mnuFile());
    };
    const auto toolsMenu = [player](QPoint) {
        player->popup(player->mnuTools2());
    };
    m_encoder->setFileMenuPopup(fileMenu);
    m_encoder->setToolsMenuPopup(toolsMenu);
    m_decoder->setFileMenuPopup(fileMenu);
    m_decoder->setToolsMenuPopup(toolsMenu);
}

void Jorvane::connectSystemServices() {
    PlayerWindow *player = m_player.get();
    m_versionCheck = new VersionCheck(m_update.get(), this);
    player->VersionCheck = [this, player] {
        m_versionCheck->start([player] { return player->txtVersionNumber()->text(); },
                              [player] { return player->window(); });
        return true;
    };
    const auto registerAssociation = [player] {
        ::RegisterMp3Association(PlayerWindow::AppPath2(), player->window()->windowIcon());
    };
    player->RegisterMp3Association = [registerAssociation] {
        registerAssociation();
        return true;
    };
    connect(m_pref.get(), &PreferencesWindow::registerMp3Requested, this, registerAssociation);
    m_mpris = new MprisService(player, m_watch, this);
}

Jorvane::~Jorvane() {
    // Windows go before the engine they drive; the preferences stop reaching the player.
    m_pref->setTarget(nullptr);
    delete m_versionCheck;
    delete m_mpris;
    m_player.reset();
    m_tags.reset();
    m_decoder.reset();
    m_encoder.reset();
    m_update.reset();
    m_shade.reset();
    m_pref.reset();
    m_engine.reset();
    current = nullptr;
}

void Jorvane::start() {
    QWidget *playerWindow = m_player->window();
    m_encoder->setOwner(playerWindow);
    m_decoder->setOwner(playerWindow);
    m_tags->setOwner(playerWindow);
    if (m_ending)
        return;
    m_player->Show();
    if (m_mpris)
        m_mpris->registerOn(QDBusConnection::sessionBus());
}

void Jorvane::end() {
    if (m_ending)
        return;
    m_ending = true;
    for (QWidget *top : QApplication::topLevelWidgets())
        top->hide();
    if (terminator())
        terminator()();
    else
        QCoreApplication::exit(0);
}

void Jorvane::setTerminatorForTesting(std::function<void()> t) {
    terminator() = std::move(t);
}

Jorvane &jorvane() {
    Q_ASSERT(current);
    return *current;
}
