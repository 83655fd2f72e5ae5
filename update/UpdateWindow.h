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
// a message. User-interface thread only.
class UpdateWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *DownloadAddress =
        "http://www.harbex.example/Downloads/jorvane1.exe";
    static constexpr const char *WebAddress = "www.harbex.example";
    // Text colour of Label4 while the mouse is not over it.
    static constexpr quint32 LinkColor = 0xC00000;

    explicit UpdateWindow(QObject *parent = nullptr);

    // playerWindow gives the player window that "Download it Now!" minimises and hides;
    // it may answer nothing.
    void setPlayerWindow(std::function<QWidget *()> playerWindow);

    QLabel *Label1();
    QLabel *Label2();
    QLabel *Label3();
    LinkLabel *Label4();
    QPushButton *Command1();
    QPushButton *Command2();

    void Command1_Click();
    void Command2_Click();

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QWidget *()> m_playerWindow;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    LinkLabel *m_label4 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
};
