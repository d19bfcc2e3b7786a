#pragma once

#include "forms/WindowMemory.h"
#include "mail/MessageAssembly.h"

#include <QDialog>
#include <memory>

class QFormLayout;
class QKeySequence;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
namespace Ui {
class TfrmMessagePreview;
}

// The message one ticked client would receive, as the client's mail program shows it:
// sender, recipient, date, subject, attachments and the body, with Previous and Next through
// the ticked clients. A formatted body shows as its HTML part renders (loading nothing but
// the message's own pictures), with its plain-text part on a tab of its own. It shows what it
// is given; the composition window chooses the client. Laid out in MessagePreview.ui; it
// keeps its size per user. Alt+Left and Alt+Right are Previous and Next.
class TfrmMessagePreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessagePreview(QWidget* parent = nullptr);
    // Destroyed while open, with the composition window, it keeps its size too.
    ~TfrmMessagePreview() override;

    // `message` of the client at `position` (from 1) of `count` ticked clients.
    void showMessage(const mail::MessagePreview& message, int position, int count);
    // No client is ticked: nothing to show.
    void showNothing();
    // The message cannot be made (a picture that cannot be read): `problem` in its place.
    void showProblem(const QString& problem);

    QLabel* lblFrom = nullptr;
    QLabel* lblTo = nullptr;
    QLabel* lblReplyTo = nullptr;  // its row shown only for a message with a Reply-To
    QLabel* lblDate = nullptr;
    QLabel* lblSubject = nullptr;
    QLabel* lblAttachments = nullptr;
    QTabWidget* tabBody = nullptr;         // "Formatted" and "Plain Text"; plain text alone
    QTextBrowser* brwPreview = nullptr;    // a formatted body's HTML part
    QPlainTextEdit* memPreview = nullptr;  // the body, or a formatted body's plain-text part
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QLabel* lblPosition = nullptr;  // "k of n ticked"
    QPushButton* btnClose = nullptr;

protected:
    void done(int result) override;  // every way of closing keeps the size

private:
    void showPlainTextOnly(bool plainOnly);
    void addKey(QPushButton* button, const QKeySequence& key);

    std::unique_ptr<Ui::TfrmMessagePreview> form_;
    QFormLayout* headers_ = nullptr;
    WindowMemory memory_;

signals:
    void previousClicked();
    void nextClicked();
};
