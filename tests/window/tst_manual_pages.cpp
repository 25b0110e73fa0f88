// Each program's manual page against the program: every option its --help
// lists, and every exit status its sources return, is in the page, each
// status once. The user guide's table of settings against the keys the
// sources read and the pages name, its options against --help, its exit
// statuses against the sources. And the one release date in every document
// that gives one.
#include "quendar_version.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestManualPages : public QObject
{
    Q_OBJECT

private slots:
    void options_inThePage_data();
    void options_inThePage();
    void exitStatuses_eachOnceInThePage_data();
    void exitStatuses_eachOnceInThePage();
    void releaseDate_sameInEveryDocument();
    void formatted_noWordHyphenated_data() { programs(); }
    void formatted_noWordHyphenated();
    void guideSettings_theKeysTheProgramReads();
    void guideOptions_eachInAHelp();
    void guideExitStatuses_theSourcesOnes();
    void guideDefaultServer_inHelpWhole();

private:
    static void programs();
};

namespace {
QString sourceFile(const QString &path)
{
    QFile file(QDir(QStringLiteral(QUENDAR_SOURCE_DIR)).filePath(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The roff source with its minus signs as a reader sees them and without
// its changes of font.
QString page(const QString &name)
{
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    return sourceFile(QStringLiteral("data/man/%1.1.in").arg(name))
        .replace(QLatin1String("\\-"), QLatin1String("-"))
        .remove(font);
}

// The lines of one section, from its .SH to the next.
QString section(const QString &text, const QString &title)
{
    const qsizetype start = text.indexOf(QLatin1String(".SH ") + title + QLatin1Char('\n'));
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(QLatin1String("\n.SH "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString help(const QString &program)
{
    QProcess process;
    process.start(program, {QStringLiteral("--help")});
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// "-h, --help", "--kiss-tcp <HOST:PORT>": the option names of --help's list.
QStringList helpOptions(const QString &helpText)
{
    static const QRegularExpression option(QStringLiteral("^  (-[^ ].*?)(?:  |$)"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression name(QStringLiteral("(?<![\\w-])--?[\\w][\\w-]*"));
    QStringList names;
    for (auto lines = option.globalMatch(helpText); lines.hasNext();) {
        const QString given = lines.next().captured(1);
        for (auto match = name.globalMatch(given); match.hasNext();)
            names << match.next().captured(0);
    }
    return names;
}
}

void TestManualPages::programs()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");   // its sources
    QTest::addRow("quendar-decoder") << QStringLiteral(QUENDAR_DECODER) << "quendar-decoder" << "src/window";
    QTest::addRow("quendar-decode") << QStringLiteral(QUENDAR_DECODE) << "quendar-decode" << "src/batch";
}

void TestManualPages::options_inThePage_data()
{
    programs();
}

// Each option as a paragraph tag of OPTIONS, and in the synopsis.
void TestManualPages::options_inThePage()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    const QStringList options = helpOptions(help(program));
    QVERIFY2(options.contains(QLatin1String("--help")) && options.contains(QLatin1String("--source")),
             qPrintable(options.join(u' ')));
    const QString text = page(name);
    const QString described = section(text, QStringLiteral("OPTIONS"));
    const QString synopsis = section(text, QStringLiteral("SYNOPSIS"));
    static const QRegularExpression tag(QStringLiteral("\\n\\.TP\\n([^\\n]*)"));
    QString tags;
    for (auto match = tag.globalMatch(described); match.hasNext();)
        tags += match.next().captured(1) + QLatin1Char('\n');
    for (const QString &option : options) {
        const QRegularExpression word(QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(option)));
        QVERIFY2(tags.contains(word), qPrintable(option + QLatin1String(" is not described under OPTIONS")));
        if (option.startsWith(QLatin1String("--")) && !option.startsWith(QLatin1String("--help")))
            QVERIFY2(synopsis.contains(word) || option == QLatin1String("--version"),
                     qPrintable(option + QLatin1String(" is not in the SYNOPSIS")));
    }
}

void TestManualPages::exitStatuses_eachOnceInThePage_data()
{
    programs();
}

void TestManualPages::exitStatuses_eachOnceInThePage()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    // The statuses of both programs are in one header; a program's are those
    // its own sources name.
    static const QRegularExpression constant(QStringLiteral("constexpr int (Exit\\w+) = (\\d+);"));
    QHash<QString, int> values;
    for (auto match = constant.globalMatch(sourceFile(QStringLiteral("src/station/exit_status.h"))); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        values.insert(found.captured(1), found.captured(2).toInt());
    }
    const QDir sources(QDir(QStringLiteral(QUENDAR_SOURCE_DIR)).filePath(folder));
    static const QRegularExpression named(QStringLiteral("\\b(Exit[A-Z]\\w+)\\b"));
    QSet<int> used{0};
    for (const QString &file : sources.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
        for (auto match = named.globalMatch(sourceFile(folder + QLatin1Char('/') + file)); match.hasNext();) {
            if (const QString constantName = match.next().captured(1); values.contains(constantName))
                used.insert(values.value(constantName));
        }
    }
    QVERIFY2(used.size() > 2, qPrintable(folder));

    static const QRegularExpression status(QStringLiteral("\\n\\.TP\\n\\.B (\\d+)\\n"));
    QList<int> listed;
    for (auto match = status.globalMatch(section(page(name), QStringLiteral("EXIT STATUS"))); match.hasNext();)
        listed << match.next().captured(1).toInt();
    for (const int code : used)
        QVERIFY2(listed.count(code) == 1, qPrintable(QStringLiteral("exit status %1 listed %2 times").arg(code).arg(listed.count(code))));
    for (const int code : listed)
        QVERIFY2(used.contains(code), qPrintable(QStringLiteral("exit status %1 is never used").arg(code)));
}

// The About box (tested with the window), the AppStream release, the Debian
// changelog and the manual pages' headers name one day.
void TestManualPages::releaseDate_sameInEveryDocument()
{
    const QDate released = QDate::fromString(QStringLiteral(QUENDAR_RELEASE_DATE), Qt::ISODate);
    QVERIFY(released.isValid());
    const auto built = [](const char *name) {
        QFile file(QDir(QStringLiteral(QUENDAR_BINARY_DIR)).filePath(QLatin1String("data/") + QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString appStream = built("org.quendar.Decoder.metainfo.xml");
    QVERIFY2(appStream.contains(QStringLiteral("<release version=\"%1\" date=\"%2\"/>")
                                    .arg(QLatin1String(QUENDAR_VERSION), released.toString(Qt::ISODate))),
             qPrintable(appStream));
    const QString changelog = built("changelog.Debian");
    const QString stamp = QLocale::c().toString(released, QStringLiteral("ddd, dd MMM yyyy")) + QLatin1String(" 12:00:00 +0000");
    QVERIFY2(changelog.contains(QLatin1String(">  ") + stamp + QLatin1Char('\n')), qPrintable(changelog));
    for (const char *page : {"quendar-decode.1", "quendar-decoder.1"}) {
        const QString header = built(page).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(header.contains(QLatin1String(" 1 ") + released.toString(Qt::ISODate).replace(QLatin1String("-"), QLatin1String("\\-")) + QLatin1Char(' ')),
                 qPrintable(header));
    }
}

// A call sign, a path or an option broken over two lines with a hyphen
// added reads as another one: the formatter hyphenates nothing, at any width.
void TestManualPages::formatted_noWordHyphenated()
{
    QFETCH(QString, name);
    const QString page = QDir(QStringLiteral(QUENDAR_BINARY_DIR)).filePath(QStringLiteral("data/%1.1").arg(name));
    for (int width = 50; width <= 130; width += 5) {
        QProcess groff;
        groff.start(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                                              QStringLiteral("-rLL=%1n").arg(width), page});
        if (!groff.waitForStarted())
            QSKIP("groff is not installed");
        QVERIFY(groff.waitForFinished(10000));
        // Bold and underline as the terminal formatter writes them, by
        // overstriking or by escape sequences: the letters alone remain.
        static const QRegularExpression emphasis(QStringLiteral(".\\x08|\\x1b\\[[0-9;]*m"));
        const QString text = QString::fromUtf8(groff.readAllStandardOutput()).remove(emphasis);
        QVERIFY(text.contains(QLatin1String("EXIT STATUS")));
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // U+2010 is the hyphen the formatter adds; the pages' own are minus signs.
            QVERIFY2(!line.endsWith(QChar(0x2010)), qPrintable(QStringLiteral("%1 columns: %2").arg(width).arg(line)));
        }
    }
}

namespace {
QString guide()
{
    return sourceFile(QStringLiteral("docs/user-guide.md"));
}

// The keys of one file in the guide's table of settings: its rows
// "| conf.ini | `KEY` | default | what |".
QStringList guideKeys(const QString &file)
{
    static const QRegularExpression row(QStringLiteral("^\\| ([\\w.]+) \\| `(\\w+)` \\|"), QRegularExpression::MultilineOption);
    QStringList keys;
    for (auto match = row.globalMatch(guide()); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(1) == file)
            keys << found.captured(2);
    }
    keys.sort();
    return keys;
}

QStringList quoted(const QString &text, const QString &pattern)
{
    QStringList found;
    const QRegularExpression expression(pattern);
    for (auto match = expression.globalMatch(text); match.hasNext();)
        found << match.next().captured(1);
    found.sort();
    found.removeDuplicates();
    return found;
}
}

void TestManualPages::guideSettings_theKeysTheProgramReads()
{
    const QStringList read = quoted(sourceFile(QStringLiteral("src/core/settings/settings_file.cpp")),
                                    QStringLiteral("key == QLatin1String\\(\"(\\w+)\"\\)"));
    QVERIFY(read.contains(QLatin1String("SOURCE")));
    QCOMPARE(guideKeys(QStringLiteral("conf.ini")), read);
    // Each is in the FILES section of a manual page.
    const QString files = section(page(QStringLiteral("quendar-decode")), QStringLiteral("FILES"))
                          + section(page(QStringLiteral("quendar-decoder")), QStringLiteral("FILES"));
    for (const QString &key : read)
        QVERIFY2(files.contains(key), qPrintable(key + QLatin1String(" is in no manual page's FILES")));

    const QString limits = sourceFile(QStringLiteral("src/core/limits/limits_file.cpp"));
    const qsizetype listed = limits.indexOf(QLatin1String("LimitKeys = {"));
    QVERIFY(listed >= 0);
    QStringList limitKeys = quoted(limits.mid(listed, limits.indexOf(QLatin1Char('}'), listed) - listed),
                                   QStringLiteral("\"(\\w+)\""));
    limitKeys += quoted(limits, QStringLiteral("key == QLatin1String\\(\"(\\w+)\"\\)"));
    limitKeys.sort();
    QCOMPARE(limitKeys.size(), 5);
    QCOMPARE(guideKeys(QStringLiteral("limits.ini")), limitKeys);
}

// An option the guide names is one a program knows: a renamed option cannot
// linger in the guide.
void TestManualPages::guideOptions_eachInAHelp()
{
    const QStringList known = helpOptions(help(QStringLiteral(QUENDAR_DECODE)))
                              + helpOptions(help(QStringLiteral(QUENDAR_DECODER)));
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*[a-z](?![\\w-])"));
    // Without the commands of other programs (building, installing).
    static const QRegularExpression otherPrograms(QStringLiteral("```shell\n.*?```"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    QStringList named;
    for (auto match = option.globalMatch(guide().remove(otherPrograms)); match.hasNext();)
        named << match.next().captured(0);
    named.removeDuplicates();
    QVERIFY(named.size() > 15);
    for (const QString &name : named)
        QVERIFY2(known.contains(name), qPrintable(name + QLatin1String(" is named in the guide; no --help lists it")));
}

void TestManualPages::guideExitStatuses_theSourcesOnes()
{
    QSet<int> statuses{0};
    static const QRegularExpression constant(QStringLiteral("constexpr int Exit\\w+ = (\\d+);"));
    for (auto match = constant.globalMatch(sourceFile(QStringLiteral("src/station/exit_status.h"))); match.hasNext();)
        statuses.insert(match.next().captured(1).toInt());
    const QString text = guide();
    const qsizetype start = text.indexOf(QLatin1String("## 15. Exit statuses"));
    QVERIFY(start >= 0);
    const QString table = text.mid(start, text.indexOf(QLatin1String("\n## "), start + 1) - start);
    static const QRegularExpression row(QStringLiteral("^\\| (\\d+) \\|"), QRegularExpression::MultilineOption);
    QSet<int> listed;
    for (auto match = row.globalMatch(table); match.hasNext();)
        listed.insert(match.next().captured(1).toInt());
    QCOMPARE(listed, statuses);
}

// The server a station submits to unless it names another: one address in
// the guide's table and in --help, whole on one line there.
void TestManualPages::guideDefaultServer_inHelpWhole()
{
    static const QRegularExpression row(QStringLiteral("^\\| conf.ini \\| `SUBMIT_URL` \\| `([^`]+)` \\|"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = row.match(guide());
    QVERIFY(found.hasMatch());
    const QString text = help(QStringLiteral(QUENDAR_DECODE));
    QVERIFY2(text.contains(found.captured(1)), qPrintable(text));
}

QTEST_APPLESS_MAIN(TestManualPages)
#include "tst_manual_pages.moc"
