#pragma once

#include "platform/ui/MessageBoxes.h"

#include <QList>
#include <QString>
#include <ostream>

// Message boxes answered by script: each test starts with no box shown and no answer queued.
struct Box {
    ui::BoxKind kind;
    QString text;
    bool operator==(const Box& other) const { return kind == other.kind && text == other.text; }
};

inline void PrintTo(const Box& box, std::ostream* os) {
    static const char* const kinds[] = {"Information", "Warning", "Error", "Confirmation",
                                        "OkCancel"};
    *os << kinds[static_cast<int>(box.kind)] << " \"" << box.text.toStdString() << "\"";
}

inline void startScriptedBoxes() {
    ui::MessageBoxes::setScripted(true);
    ui::MessageBoxes::clearShown();
}

inline QList<Box> shownBoxes() {
    QList<Box> boxes;
    for (const ui::ShownBox& shown : ui::MessageBoxes::shown())
        boxes.append({shown.kind, shown.text});
    return boxes;
}

inline Box information(const QString& text) { return {ui::BoxKind::Information, text}; }
inline Box warning(const QString& text) { return {ui::BoxKind::Warning, text}; }
inline Box question(const QString& text) { return {ui::BoxKind::Confirmation, text}; }
