/*
 * Builds a modal dialog afresh on each call. It has an archive row whose Other file button can
 * replace the target, a list of spans, From and To fields that are enabled only for the Dates
 * span, a hidden red problem line, and Open and Cancel. Open first checks typed dates with
 * SpanProblem and keeps the dialog up while they are refused. An accepted dialog yields the span,
 * both dates and the target, and that choice is kept in m_last to preset the next call. Cancel
 * yields nothing.
 */
#include "archive_span_dialog.h"

#include "date_time_field.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>

namespace {
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
}

std::optional<ArchiveSpanChoice> QtArchiveSpanDialog::choose(QWidget *parent, const QString &archive)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Open archive"));
    // Every widget and layout is parented to the stack dialog and is freed with it when choose
    // returns.
    auto *layout = new QFormLayout(&dialog);

    // Which archive: the one both programs use unless another file is chosen.
    QString target = archive;
    auto *archiveRow = new QHBoxLayout;
    auto *archiveName = new QLabel(QDir::toNativeSeparators(target), &dialog);
    archiveName->setObjectName(QStringLiteral("ArchiveName"));
    archiveName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    archiveRow->addWidget(archiveName, 1);
    auto *other = new QPushButton(QStringLiteral("&Other file..."), &dialog);
    other->setObjectName(QStringLiteral("ArchiveOther"));
    archiveRow->addWidget(other);
    layout->addRow(QStringLiteral("Archive:"), archiveRow);
    // The lambda writes to the local target by reference, which is valid because it can only fire
    // while exec below runs.
    QObject::connect(other, &QPushButton::clicked, &dialog, [&dialog, &target, archiveName] {
        // A target containing "://" has no local folder, so the file dialog starts in the home
        // folder instead.
        const QString start = target.contains(QLatin1String("://")) ? QDir::homePath() : QFileInfo(target).absolutePath();
        const QString path = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Archive"), start,
                                                          QStringLiteral("SQLite archives (*.sqlite *.db);;All files (*)"));
        // Cancelling the file dialog leaves the current target unchanged.
        if (path.isEmpty())
            return;
        target = path;
        archiveName->setText(QDir::toNativeSeparators(path));
    });

    auto *spans = new QComboBox(&dialog);
    spans->setObjectName(QStringLiteral("ArchiveSpan"));
    // Item order must match the ArchiveSpanChoice::Span enum (LastPass, Day, Week, Month, All,
    // Dates), because the index is cast straight to it when the choice is built.
    spans->addItems({QStringLiteral("Last pass"), QStringLiteral("Last 24 hours"), QStringLiteral("Last 7 days"),
                     QStringLiteral("Last 30 days"), QStringLiteral("All"), QStringLiteral("Dates (UTC)")});
    auto *spansLabel = new QLabel(QStringLiteral("&Beacons:"), &dialog);
    spansLabel->setBuddy(spans);
    layout->addRow(spansLabel, spans);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto *from = new DateTimeField(DateFormat, &dialog);
    auto *to = new DateTimeField(DateFormat, &dialog);
    from->setObjectName(QStringLiteral("ArchiveFrom"));
    to->setObjectName(QStringLiteral("ArchiveTo"));
    // The defaults cover two whole UTC days, from the start of yesterday to the start of tomorrow,
    // with To exclusive.
    from->setDateTime(QDateTime(now.date().addDays(-1), QTime(0, 0), QTimeZone::utc()));
    to->setDateTime(QDateTime(now.date().addDays(1), QTime(0, 0), QTimeZone::utc()));
    // The last span is always offered again, but its dates replace the defaults only when that
    // span was Dates.
    if (m_last) {
        spans->setCurrentIndex(m_last->span);
        if (m_last->span == ArchiveSpanChoice::Dates) {
            from->setDateTime(m_last->from);
            to->setDateTime(m_last->to);
        }
    }
    const auto datesShown = [spans, from, to] {
        from->setEnabled(spans->currentIndex() == ArchiveSpanChoice::Dates);
        to->setEnabled(spans->currentIndex() == ArchiveSpanChoice::Dates);
    };
    // Run once here so the fields start in the right state, then again on every change of span.
    datesShown();
    QObject::connect(spans, &QComboBox::currentIndexChanged, &dialog, datesShown);
    auto *fromLabel = new QLabel(QStringLiteral("&From:"), &dialog);
    fromLabel->setBuddy(from);
    auto *toLabel = new QLabel(QStringLiteral("&To:"), &dialog);
    toLabel->setBuddy(to);
    layout->addRow(fromLabel, from);
    layout->addRow(toLabel, to);

    // What is wrong with the dates typed, where they are typed.
    auto *problem = new QLabel(&dialog);
    problem->setObjectName(QStringLiteral("ArchiveSpanProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #C00000"));
    problem->hide();
    layout->addRow(problem);
    // Editing either field hides an earlier refusal until Open is pressed again.
    for (DateTimeField *field : {from, to})
        QObject::connect(field, &QLineEdit::textEdited, problem, &QLabel::hide);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    // Open is routed through this check rather than straight to accept, so that refused dates keep
    // the dialog open. An empty text from SpanProblem means the dates are accepted.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, spans, from, to, problem] {
        if (spans->currentIndex() == ArchiveSpanChoice::Dates) {
            if (const QString refused = SpanProblem(*from, *to); !refused.isEmpty()) {
                problem->setText(refused);
                problem->show();
                return;
            }
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Dates are recorded for every span. A field without a valid date gives an invalid QDateTime.
    ArchiveSpanChoice choice{ArchiveSpanChoice::Span(spans->currentIndex()), from->dateTime().value_or(QDateTime()),
                             to->dateTime().value_or(QDateTime()), target};
    // Kept even when the span is not Dates, so the list reopens on it.
    m_last = choice;
    return choice;
}
