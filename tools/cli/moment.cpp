#include "cli/moment.h"

#include <QDateTime>
#include <QString>

namespace quillon::cli {

std::optional<double> ReadMoment(std::string_view text) {
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QDateTime moment = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!moment.isValid()) return std::nullopt;
    // Without a zone, ISO 8601 means local time; here it means UTC.
    if (moment.timeSpec() == Qt::LocalTime) moment.setTimeSpec(Qt::UTC);
    return double(moment.toMSecsSinceEpoch()) / 1000;
}

}  // namespace quillon::cli
