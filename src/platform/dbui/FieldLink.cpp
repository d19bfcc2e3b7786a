#include "platform/dbui/FieldLink.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QScopeGuard>
#include <utility>

namespace {

constexpr int kDefaultTextLength = 255;

}  // namespace

FieldLink::FieldLink(QObject* parent, std::function<void()> show)
    : QObject(parent), show_(std::move(show)) {}

void FieldLink::bind(db::Query* query, const QString& field) {
    if (query_) disconnect(query_, nullptr, this, nullptr);
    query_ = query;
    field_ = field;
    if (query_) {
        connect(query_, &db::Query::opened, this, &FieldLink::showAgain);
        connect(query_, &db::Query::closed, this, &FieldLink::showAgain);
        connect(query_, &db::Query::stateChanged, this, &FieldLink::showAgain);
        connect(query_, &db::Query::currentChanged, this, &FieldLink::showAgain);
        connect(query_, &db::Query::recordChanged, this, &FieldLink::showAgain);
        connect(query_, &db::Query::recordInserted, this, &FieldLink::showAgain);
        connect(query_, &db::Query::recordRemoved, this, &FieldLink::showAgain);
    }
    showAgain();
}

db::Query* FieldLink::query() const { return query_; }

bool FieldLink::canWrite() const {
    if (!query_ || !query_->isOpen()) return false;
    const db::QueryState state = query_->state();
    return state == db::QueryState::Editing || state == db::QueryState::Inserting ||
           query_->recordNumber() > 0;
}

QVariant FieldLink::value() const {
    if (!canWrite()) return {};
    return query_->value(field_);
}

int FieldLink::maxLength() const {
    if (!query_ || !query_->isOpen()) return kDefaultTextLength;
    const int length = query_->maxLength(field_);
    return length > 0 ? length : kDefaultTextLength;
}

void FieldLink::write(const QVariant& value) {
    if (!canWrite()) {
        showAgain();
        return;
    }
    // The control's own write is over before an error is shown, so that the control then
    // shows the query's value again.
    const bool written = ui::runAsEvent([&] {
        writing_ = true;
        const auto writingDone = qScopeGuard([this] { writing_ = false; });
        query_->setValue(field_, value);
    });
    if (!written) showAgain();
}

void FieldLink::showAgain() {
    if (!writing_ && show_) show_();
}
