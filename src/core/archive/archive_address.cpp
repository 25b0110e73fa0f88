#include "archive_address.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

QString ArchiveAddress::displayName() const
{
    if (!postgres)
        return QDir::toNativeSeparators(path);
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host.startsWith(QLatin1Char('/')) ? QString() : host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + database;
    if (host.startsWith(QLatin1Char('/')))
        text += QStringLiteral("?host=") + host;
    return text;
}

Result<ArchiveAddress> ParseArchiveAddress(const QString &text)
{
    ArchiveAddress address;
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://"))) {
        if (text.isEmpty())
            return Failure{QStringLiteral("the archive is named by an empty text"), {}, {}};
        address.path = text;
        return address;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return Failure{QStringLiteral("%1 is no PostgreSQL address: %2").arg(text, url.errorString()), {}, {}};
    address.postgres = true;
    address.user = url.userName();
    address.password = url.password();
    address.host = url.host();
    address.port = url.port(-1);
    address.database = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        address.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (address.database.isEmpty() || address.database.contains(QLatin1Char('/')))
        return Failure{QStringLiteral("%1 names no database (postgresql://USER@HOST/DBNAME)").arg(text), {}, {}};
    return address;
}

QString DefaultArchive(const QString &configured)
{
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quendar/archive.sqlite");
}
