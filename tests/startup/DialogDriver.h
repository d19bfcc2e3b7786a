#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TDBLoginFRM;

// Answers the database location dialog as an operator would: when it comes up it notes what
// the dialog showed, then runs `act` on it (type, click a button), again on the next poll
// while the dialog stays open. Polls a bounded number of times; stops when destroyed.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(TDBLoginFRM&)> act);

    int shown() const { return shown_; }
    QString pathShown() const { return pathShown_; }  // edDBPath when the dialog came up
    QString titleShown() const { return titleShown_; }

    // Typical operator actions.
    static void pressExit(TDBLoginFRM& dialog);
    static void pressActivate(TDBLoginFRM& dialog);
    static std::function<void(TDBLoginFRM&)> typeAndPress(const QString& text, bool activate);

private:
    void poll(int triesLeft);

    QObject context_;  // pending polls die with it
    std::function<void(TDBLoginFRM&)> act_;
    int shown_ = 0;
    bool open_ = false;
    QString pathShown_;
    QString titleShown_;
};
