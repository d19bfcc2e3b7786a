#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>

namespace ui {
namespace {

struct Script {
    bool scripted = false;
    QQueue<Answer> answers;
    QList<ShownBox> shown;
    std::function<Answer(const ShownBox&)> unanswered;
};

Script& script() {
    static Script s;
    return s;
}

bool isQuestion(BoxKind kind) { return kind == BoxKind::Confirmation || kind == BoxKind::OkCancel; }

Answer defaultAnswer(BoxKind kind) {
    return kind == BoxKind::Confirmation ? Answer::Yes : Answer::Ok;
}

Answer scriptedAnswer(const ShownBox& box) {
    const BoxKind kind = box.kind;
    auto& answers = script().answers;
    if (answers.isEmpty()) {
        if (isQuestion(kind) && script().unanswered) {
            return script().unanswered(box);
        }
        return defaultAnswer(kind);
    }
    if (!isQuestion(kind)) {
        if (answers.head() == Answer::Ok) {
            answers.dequeue();
        }
        return Answer::Ok;
    }
    return answers.dequeue();
}

// The program's texts break lines with a bare carriage return; Qt's labels want "\n".
QString displayText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::Icon iconFor(BoxKind kind) {
    switch (kind) {
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Confirmation:
    case BoxKind::OkCancel: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer runBox(BoxKind kind, const QString& title, const QString& text, QWidget* parent) {
    QMessageBox box(iconFor(kind), title, displayText(text), QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    switch (kind) {
    case BoxKind::Confirmation:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case BoxKind::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Closing the box another way counts as its escape button.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return isQuestion(kind) ? Answer::Cancel : Answer::Ok;
    }
}

}  // namespace

QString MessageBoxes::titleFor(BoxKind kind) {
    const char* title = nullptr;
    switch (kind) {
    case BoxKind::Information: title = QT_TRANSLATE_NOOP("MessageBoxes", "Information"); break;
    case BoxKind::Warning: title = QT_TRANSLATE_NOOP("MessageBoxes", "Warning"); break;
    case BoxKind::Error: title = QT_TRANSLATE_NOOP("MessageBoxes", "Error"); break;
    case BoxKind::Confirmation:
    case BoxKind::OkCancel: title = QT_TRANSLATE_NOOP("MessageBoxes", "Confirm"); break;
    }
    return title ? QCoreApplication::translate("MessageBoxes", title) : QString();
}

Answer MessageBoxes::show(BoxKind kind, const QString& text, QWidget* parent) {
    return showTitled(kind, titleFor(kind), text, parent);
}

Answer MessageBoxes::showTitled(BoxKind kind, const QString& title, const QString& text,
                                QWidget* parent) {
    if (script().scripted) {
        const ShownBox box{kind, title, text};
        script().shown.append(box);
        return scriptedAnswer(box);
    }
    return runBox(kind, title, text, parent);
}

void MessageBoxes::setScripted(bool scripted) { script().scripted = scripted; }
bool MessageBoxes::scripted() { return script().scripted; }
void MessageBoxes::queueAnswer(Answer answer) { script().answers.enqueue(answer); }
void MessageBoxes::queueAnswerFirst(Answer answer) { script().answers.prepend(answer); }

void MessageBoxes::setUnansweredHandler(std::function<Answer(const ShownBox&)> handler) {
    script().unanswered = std::move(handler);
}
int MessageBoxes::queuedAnswers() { return static_cast<int>(script().answers.size()); }
QList<ShownBox> MessageBoxes::shown() { return script().shown; }

void MessageBoxes::clearShown() {
    script().shown.clear();
    script().answers.clear();
}

void showInformation(const QString& text) { MessageBoxes::show(BoxKind::Information, text); }
void showWarning(const QString& text) { MessageBoxes::show(BoxKind::Warning, text); }
void showError(const QString& text) { MessageBoxes::show(BoxKind::Error, text); }

bool confirm(const QString& text) {
    return MessageBoxes::show(BoxKind::Confirmation, text) == Answer::Yes;
}

}  // namespace ui
