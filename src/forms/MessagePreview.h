#pragma once

#include "mail/MessageAssembly.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The message one ticked client would receive, as the client's mail program shows it:
// sender, recipient, date, subject, attachments and the body, with Previous and Next through
// the ticked clients. It shows what it is given; the composition window chooses the client.
class TfrmMessagePreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessagePreview(QWidget* parent = nullptr);

    // `message` of the client at `position` (from 1) of `count` ticked clients.
    void showMessage(const MessagePreview& message, int position, int count);
    // No client is ticked: nothing to show.
    void showNothing();

    QLabel* lblFrom = nullptr;
    QLabel* lblTo = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblSubject = nullptr;
    QLabel* lblAttachments = nullptr;
    QPlainTextEdit* memPreview = nullptr;  // the body
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QLabel* lblPosition = nullptr;  // "k of n ticked"
    QPushButton* btnClose = nullptr;

signals:
    void previousClicked();
    void nextClicked();
};
