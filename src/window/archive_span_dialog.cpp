#include "archive_span_dialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QTimeZone>

std::optional<ArchiveSpanChoice> QtArchiveSpanDialog::choose(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Open archive"));
    auto *layout = new QFormLayout(&dialog);
    auto *spans = new QComboBox(&dialog);
    spans->setObjectName(QStringLiteral("ArchiveSpan"));
    spans->addItems({QStringLiteral("Last pass"), QStringLiteral("Last 24 hours"), QStringLiteral("Last 7 days"),
                     QStringLiteral("Last 30 days"), QStringLiteral("All"), QStringLiteral("Dates (UTC)")});
    layout->addRow(QStringLiteral("Beacons:"), spans);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto *from = new QDateTimeEdit(QDateTime(now.date().addDays(-1), QTime(0, 0), QTimeZone::utc()), &dialog);
    auto *to = new QDateTimeEdit(QDateTime(now.date().addDays(1), QTime(0, 0), QTimeZone::utc()), &dialog);
    for (QDateTimeEdit *edit : {from, to}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    from->setObjectName(QStringLiteral("ArchiveFrom"));
    to->setObjectName(QStringLiteral("ArchiveTo"));
    layout->addRow(QStringLiteral("From:"), from);
    layout->addRow(QStringLiteral("To:"), to);
    QObject::connect(spans, &QComboBox::currentIndexChanged, &dialog, [from, to](int index) {
        from->setEnabled(index == ArchiveSpanChoice::Dates);
        to->setEnabled(index == ArchiveSpanChoice::Dates);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ArchiveSpanChoice{ArchiveSpanChoice::Span(spans->currentIndex()), from->dateTime(), to->dateTime()};
}
