#pragma once

#include "platform/Form.h"

#include <functional>

class LinkLabel;
class QLabel;
class QPushButton;

// The update offer: a small fixed dialog, topmost, centred on the screen, that offers
// the download of the newer version. "Download it Now!" opens the download address in
// the browser (the file is never run by the program), closes the offer and sends the
// player to the notification area; "No .. Maybe later." only closes it. Both say so in
// a message. Each control's object name is the name of its accessor.
// User-interface thread only.
class UpdateWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *DownloadAddress =
        "http://www.harbex.example/Downloads/jorvane1.exe";
    static constexpr const char *WebAddress = "www.harbex.example";

    explicit UpdateWindow(QObject *parent = nullptr);

    // playerWindow gives the player window that "Download it Now!" minimises and hides;
    // it may answer nothing.
    void setPlayerWindow(std::function<QWidget *()> playerWindow);

    // "There is a new version ...": the offer itself.
    QLabel *offerLabel();
    QLabel *thanksLabel();
    // "Click the Link for more information", above webAddressLink.
    QLabel *linkHintLabel();
    // The maker's web address, a link in looks only.
    LinkLabel *webAddressLink();
    QPushButton *downloadButton();
    QPushButton *laterButton();

    // Opens the download address, closes the offer and sends the player to the
    // notification area.
    void downloadUpdate();
    // Only closes the offer, with a message that it will come again.
    void remindLater();

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QWidget *()> m_playerWindow;
    QLabel *m_offerLabel = nullptr;
    QLabel *m_thanksLabel = nullptr;
    QLabel *m_linkHintLabel = nullptr;
    LinkLabel *m_webAddressLink = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_laterButton = nullptr;
};
