#pragma once

#include "platform/net/MailMessage.h"

#include <QTextBrowser>
#include <vector>

// Shows a message's HTML as a mail program does that loads nothing from elsewhere: a
// picture comes only from the message's own parts (cid: addresses), links are not followed.
// What the message gives no colour takes the palette's, so that it reads as the desktop's
// own text does; colours the message sets are shown as it sets them.
class MessageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit MessageBrowser(QWidget* parent = nullptr);

    void setMessage(const QString& html, const std::vector<net::InlinePicture>& pictures);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::vector<net::InlinePicture> pictures_;
};
