#pragma once
// Shared by the taxon and matrix workbook window tests: running steps while a modal preview
// shows, LibreOffice conversions with an input filter, screenshots on request.

#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace flows {

// Runs the steps as soon as the preview the getter names is showing. A preview the steps
// leave open is cancelled and the test fails; so does one that never shows.
template <typename Form>
void whileShown(const std::function<Form *()> &preview, const std::function<void(Form &)> &steps, bool *ran)
{
    *ran = false;
    QTimer::singleShot(0, [preview, steps, ran] {
        Form *f = preview();
        if (!f || !f->isVisible()) {
            QTest::qFail("the preview is not showing", __FILE__, __LINE__);
            return;
        }
        *ran = true;
        // A screenshot of what the author sees, when asked for (WB_SHOTS=folder).
        if (const QString dir = qEnvironmentVariable("WB_SHOTS"); !dir.isEmpty()) {
            QTest::qWait(100);   // the layout settles as it would on screen
            f->grab().save(dir + QLatin1Char('/') + f->objectName() + QStringLiteral(".png"));
        }
        steps(*f);
        if (f->isVisible()) {
            f->reject();
            QTest::qFail("the preview was left open", __FILE__, __LINE__);
        }
    });
}

// Converts files with LibreOffice headless; inFilter empty for its own detection.
inline bool convert(const QString &profile, const QString &inFilter, const QString &to, const QStringList &files,
                    const QString &outDir, QString *log)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *log = QStringLiteral("LibreOffice (soffice) is not installed: run scripts/setup.sh");
        return false;
    }
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString()};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << to << QStringLiteral("--outdir") << outDir;
    args += files;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, args);
    if (!process.waitForStarted()) {
        *log = QStringLiteral("LibreOffice did not start");
        return false;
    }
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        *log = QStringLiteral("LibreOffice did not finish in 180 s");
        return false;
    }
    *log = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// LibreOffice's CSV filter for UTF-8 text, comma separated, double quotes, every cell kept
// as text where it can be.
inline const QString kCsvFilter = QStringLiteral("Text - txt - csv (StarCalc):44,34,76,1,,0,true,false");

// CSV text of rows: every field quoted.
inline QByteArray csvOf(const QList<QStringList> &rows)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (QString f : row)
            fields << QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    return out;
}

} // namespace flows
