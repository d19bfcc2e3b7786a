#include "forms/MessageBrowser.h"

#include <QImage>
#include <QUrl>

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void MessageBrowser::setMessage(const QString& html,
                                const std::vector<net::InlinePicture>& pictures) {
    pictures_ = pictures;
    setHtml(html);
}

QVariant MessageBrowser::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("cid")) return {};
    for (const net::InlinePicture& picture : pictures_)
        if (picture.contentId == name.path()) return QImage(picture.path);
    return {};
}
