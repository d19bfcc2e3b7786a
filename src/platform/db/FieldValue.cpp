#include "platform/db/FieldValue.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTexts.h"

#include <QByteArray>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace db {
namespace {

// Currency is held as a whole number of ten-thousandths: 12.5 is stored as 125000.
constexpr double kCurrencyScale = 10000.0;
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString fieldName(const jet::Column& column) { return QString::fromStdString(column.name); }

[[noreturn]] void refuse(const QString& message) { throw DbError(message.toStdString()); }

qint64 parseInteger(const QString& text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok) refuse(QString::fromLatin1(kNotAnInteger).arg(text));
    return number;
}

double parseReal(const QVariant& variant, const jet::Column& column) {
    bool ok = false;
    const double number = variant.toDouble(&ok);
    // The texts "inf" and "nan" convert without an error, so ok alone would let them through.
    if (!ok || !std::isfinite(number)) {
        refuse(QStringLiteral("'%1' is not a valid number for field '%2'")
                   .arg(variant.toString(), fieldName(column)));
    }
    return number;
}

qint64 wholeFromVariant(const QVariant& variant, const jet::Column& column) {
    switch (variant.typeId()) {
    case QMetaType::Bool: return variant.toBool() ? -1 : 0;
    case QMetaType::QString: return parseInteger(variant.toString());
    case QMetaType::Double:
    case QMetaType::Float: return std::llround(parseReal(variant, column));
    default: break;
    }
    bool ok = false;
    const qint64 number = variant.toLongLong(&ok);
    if (!ok) refuse(QString::fromLatin1(kNotAnInteger).arg(variant.toString()));
    return number;
}

void checkRange(qint64 number, qint64 low, qint64 high, const jet::Column& column) {
    if (number < low || number > high) {
        refuse(
            QString::fromLatin1(kOutOfRange).arg(number).arg(fieldName(column)).arg(low).arg(high));
    }
}

// Takes each kind of input through text, so that one parser decides what a date is. A QDateTime
// loses its milliseconds on the way, as the format stops at seconds.
jet::Value dateFromVariant(const QVariant& variant, const jet::Column& column) {
    const QString text = variant.typeId() == QMetaType::QDateTime
                             ? variant.toDateTime().toString(kDateTimeFormat)
                         : variant.typeId() == QMetaType::QDate
                             ? variant.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                             : variant.toString().trimmed();
    double oleDate = 0;
    if (!jet::parseDateTime(text.toStdString(), oleDate)) {
        refuse(QStringLiteral("'%1' is not a valid date for field '%2'")
                   .arg(variant.toString(), fieldName(column)));
    }
    return jet::Value(oleDate);
}

}  // namespace

QVariant toVariant(const jet::Value& value, const jet::Column& column) {
    if (value.isNull()) return {};
    if (value.isBool()) return value.asBool();
    if (value.isInt()) {
        if (column.type() == jet::ColumnType::Currency)
            return double(value.asInt()) / kCurrencyScale;
        return qint64(value.asInt());
    }
    if (value.isDouble()) {
        if (column.type() == jet::ColumnType::DateTime) {
            // The text from formatDateTime must keep to kDateTimeFormat, or the result is an
            // invalid QDateTime.
            return QDateTime::fromString(
                QString::fromStdString(jet::formatDateTime(value.asDouble())), kDateTimeFormat);
        }
        return value.asDouble();
    }
    if (value.isText()) return QString::fromUtf8(value.asText());
    const jet::Bytes& bytes = value.asBytes();
    // This constructor copies the bytes, so the result does not depend on the engine value's
    // lifetime.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QString toText(const jet::Value& value, const jet::Column& column) {
    if (value.isNull()) return {};
    if (value.isBool()) return value.asBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isInt()) {
        if (column.type() == jet::ColumnType::Currency)
            return QString::fromStdString(jet::formatCurrency(value.asInt()));
        return QString::number(value.asInt());
    }
    if (value.isDouble()) {
        if (column.type() == jet::ColumnType::DateTime)
            return QString::fromStdString(jet::formatDateTime(value.asDouble()));
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3.
        return QString::number(value.asDouble(), 'g', 15);
    }
    return toVariant(value, column).toString();
}

qint64 toInteger(const jet::Value& value, const jet::Column& column) {
    if (value.isNull()) return 0;
    if (value.isBool()) return value.asBool() ? -1 : 0;
    if (value.isInt()) {
        // Scales first and then rounds: 125000 is 12.5 and gives 13.
        if (column.type() == jet::ColumnType::Currency)
            return std::llround(double(value.asInt()) / kCurrencyScale);
        return value.asInt();
    }
    if (value.isDouble()) return std::llround(value.asDouble());
    if (value.isText()) return parseInteger(QString::fromUtf8(value.asText()));
    refuse(QStringLiteral("The field '%1' cannot be read as an integer").arg(fieldName(column)));
}

jet::Value fromVariant(const QVariant& variant, const jet::Column& column) {
    if (!variant.isValid() || variant.isNull()) return {};
    switch (column.type()) {
    case jet::ColumnType::Text:
    case jet::ColumnType::Memo:
    case jet::ColumnType::GUID:
    // These types take the variant's text as it is, with no check here on its content.
    case jet::ColumnType::Numeric: return jet::Value(variant.toString().toStdString());
    case jet::ColumnType::Boolean:
        // Text is read as a number, so "0" is false and "-1" true, while the word "True" is
        // refused.
        return jet::Value(variant.typeId() == QMetaType::QString
                              ? parseInteger(variant.toString()) != 0
                              : variant.toBool());
    case jet::ColumnType::Byte: {
        const qint64 number = wholeFromVariant(variant, column);
        // The range is checked here because the engine value is 64 bits wide whatever the column
        // can hold.
        checkRange(number, 0, 255, column);
        return jet::Value(std::int64_t(number));
    }
    case jet::ColumnType::Integer: {
        const qint64 number = wholeFromVariant(variant, column);
        checkRange(number, std::numeric_limits<std::int16_t>::min(),
                   std::numeric_limits<std::int16_t>::max(), column);
        return jet::Value(std::int64_t(number));
    }
    case jet::ColumnType::Long: {
        const qint64 number = wholeFromVariant(variant, column);
        checkRange(number, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), column);
        return jet::Value(std::int64_t(number));
    }
    case jet::ColumnType::Currency:
        // Rounds to the nearest ten-thousandth: 1.23456 becomes 12345.6 and is stored as 12346.
        return jet::Value(std::int64_t(std::llround(parseReal(variant, column) * kCurrencyScale)));
    case jet::ColumnType::Single:
    case jet::ColumnType::Double: return jet::Value(parseReal(variant, column));
    case jet::ColumnType::DateTime: return dateFromVariant(variant, column);
    default: {
        const QByteArray bytes = variant.toByteArray();
        return jet::Value(jet::Bytes(bytes.begin(), bytes.end()));
    }
    }
}

int maxTextLength(const jet::Column& column) {
    // The column's length counts two for each character, so a length of 100 allows 50 characters.
    return column.type() == jet::ColumnType::Text ? column.length / 2 : 0;
}

}  // namespace db
